/*
 * Builds an assign controller on an editor session with one control, "Cutoff Knob", and records
 * what it reports. Results reach the listener, and macro mappings reach the mapped list once a
 * test calls mapMacrosThroughFake.
 */
#pragma once

#include "edit/MidiAssignController.h"
#include "edit/MidiMappingEditorFixture.h"

#include <utility>
#include <vector>

namespace tulo::test
{
struct FakeMacroSlots : MidiAssignController::MacroSlots
{
    bool isAcceptableTarget (const juce::String& instanceId, const juce::String& paramKey) const override
    {
        // "test/cutoff" and "app/swing" pass; "app/bank" and empty parts do not.
        return instanceId.isNotEmpty() && paramKey.isNotEmpty() && (instanceId != "app" || paramKey == "swing");
    }
    int slotHoldingTarget (const juce::String&, const juce::String&) const override { return holding; }
    int holding = 0;
};

struct HeardListener : MidiAssignController::Listener
{
    void midiAssignStateChanged() override { ++stateChanges; }
    void midiAssignResult (const juce::String& text, bool success) override { results.push_back ({ text, success }); }
    juce::String lastText() const { return results.empty() ? juce::String() : results.back().first; }
    int stateChanges = 0;
    std::vector<std::pair<juce::String, bool>> results;
};

/** The assign controller over the editor, with a listener and a macro slot fake. */
struct AssignFixture
{
    AssignFixture()
    {
        session.open ("My Keys", 1);
        session.addControl ("cutoff", "Cutoff Knob");
        assign.addListener (&heard);
    }

    // The listener is declared after the controller and so is destroyed first; it has to be
    // removed before that.
    ~AssignFixture() { assign.removeListener (&heard); }

    ControlAddress cutoff() const { return ControlAddress::makeNamed ("test", "cutoff"); }

    void mapMacrosThroughFake (bool succeeds = true)
    {
        assign.setMacroMapper (&slots, [this, succeeds] (int macro, const juce::String& instanceId, const juce::String& paramKey)
                               {
                                   // Recorded before the answer is given, so a mapping told to
                                   // fail is listed too.
                                   mapped.push_back ({ macro, instanceId + "/" + paramKey });
                                   return succeeds; });
    }

    // The order matters: the session needs the folder, and the controller refers to parts of the
    // session.
    MapsFolder maps;
    EditorSession session { maps.folder };
    MidiAssignController assign { session.learn, session.editor, session.registry };
    HeardListener heard;
    FakeMacroSlots slots;
    std::vector<std::pair<int, juce::String>> mapped;
};
} // namespace tulo::test
