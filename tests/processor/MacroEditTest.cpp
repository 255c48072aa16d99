/*
 * Checks edits to the 64 macros that a host sees as parameters: mapping, clearing, setting a
 * default and resetting. Requests enter through mapMacro or applyHostSlotMappings on the
 * processor, and the results are read back from the live bridge and, in places, from the slots
 * stored in the project state, since the two have to agree. Accepted edits are also looked up in
 * the undo history, while refused ones must leave the mappings as they were. The last test runs
 * the command directly, so that it can fail half way.
 */
#include "processor/FakeControls.h"
#include "processor/HostParamBridge.h"
#include "processor/HostParamState.h"
#include "processor/HostSlotMappingCommand.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
using Edit = PluginProcessor::MacroEdit;

// Registers pitch and volume for 32 pads, because mapMacro refuses a target that has no registered
// control. Ids count pads from 0 and display names from 1, so pad.3 is shown as Pad 4.
struct MacroFixture : ProcessorFixture
{
    MacroFixture()
    {
        for (int pad = 0; pad < 32; ++pad)
        {
            controls.add ("pad." + juce::String (pad), "pitch", "Pad " + juce::String (pad + 1) + " Pitch");
            controls.add ("pad." + juce::String (pad), "volume", "Pad " + juce::String (pad + 1) + " Volume");
        }
    }

    tulo::HostParamBridge& bridge() { return p().getHostParamBridge(); }
    // Reads the target from the project state instead of the bridge. Macros count from 1 and slots
    // from 0, so macro 9 is slots[8]; an unmapped macro gives "/", because both halves are empty.
    juce::String storedTarget (int macro)
    {
        const auto slots = tulo::HostParamState::restore (p().getProjectState().getChildWithName (tulo::ids::hostParams));
        return slots[(size_t) macro - 1].instanceId + "/" + slots[(size_t) macro - 1].paramKey;
    }
    bool canUndo() { return p().getEditHistory().getUndoManager().canUndo(); }

    FakeControls controls { p().getControlRegistry() };
};

// Given a slot alone, the change has an empty target, which is the form a clear takes.
tulo::HostSlotChange change (int slot, const juce::String& instanceId = {}, const juce::String& key = {}, float value = 0.0f)
{
    tulo::HostSlotChange c;
    c.slot = slot;
    c.newInstanceId = instanceId;
    c.newParamKey = key;
    c.newValue = value;
    return c;
}

TEST (MacroEdit, MappingATargetAnotherMacroHoldsIsOneStepUndoneAsOne)
{
    MacroFixture f;
    ASSERT_TRUE (f.p().mapMacro (9, "pad.3", "pitch"));
    // Macro 9 holds this target already, so one request both maps macro 5 and empties macro 9.
    ASSERT_TRUE (f.p().mapMacro (5, "pad.3", "pitch"));
    EXPECT_EQ (f.p().getEditHistory().getUndoManager().getUndoDescription(), "Map Macro");
    EXPECT_EQ (f.bridge().mappingTextForSlot (5), "pad.3/pitch");
    EXPECT_EQ (f.bridge().mappingTextForSlot (9), "");
    EXPECT_EQ (f.storedTarget (5), "pad.3/pitch");
    EXPECT_EQ (f.storedTarget (9), "/");

    ASSERT_TRUE (f.p().getEditHistory().undo());
    EXPECT_EQ (f.bridge().mappingTextForSlot (9), "pad.3/pitch");
    EXPECT_EQ (f.bridge().mappingTextForSlot (5), "pad.4/pitch") << "its default again";
    EXPECT_EQ (f.storedTarget (9), "pad.3/pitch");
    // Host parameter indices run one ahead of macro numbers, so macro 9 is parameter 10.
    EXPECT_EQ (f.bridge().parameter (10).getName (100), "M9: Pad 4 Pitch");
}

TEST (MacroEdit, RequestsThatChangeNothingOrAreMalformedAreRefused)
{
    MacroFixture f;
    ASSERT_EQ (f.bridge().mappingTextForSlot (2), "pad.1/pitch") << "the default map";

    EXPECT_FALSE (f.p().mapMacro (2, "pad.1", "pitch")) << "already there, control registered";
    EXPECT_FALSE (f.p().mapMacro (0, "pad.1", "volume"));
    EXPECT_FALSE (f.p().mapMacro (65, "pad.1", "volume"));
    // Two changes to one slot in the same request are refused, even though each target is
    // registered.
    EXPECT_FALSE (f.p().applyHostSlotMappings ({ change (3, "pad.2", "pitch"), change (3, "pad.2", "volume") }, Edit::map));
    EXPECT_FALSE (f.p().applyHostSlotMappings ({ change (4, "pad.2", "pitch"), change (70, "pad.2", "volume") }, Edit::map));
    EXPECT_FALSE (f.p().applyHostSlotMappings ({}, Edit::map));
    EXPECT_FALSE (f.canUndo());
    EXPECT_EQ (f.bridge().mappingTextForSlot (4), "pad.3/pitch") << "the valid half of a refused request did nothing";
    EXPECT_EQ (f.bridge().mappingTextForSlot (2), "pad.1/pitch");
}

TEST (MacroEdit, ResetMacrosAtTheDefaultsIsNothingAndAfterAClearOneStep)
{
    MacroFixture f;
    const auto defaults = tulo::HostParamBridge::defaultSlotMappings();
    const auto reset = [&f, &defaults]
    {
        // Builds a change for every macro, including those already at their default; the request
        // counts as an edit only if at least one of them differs.
        std::vector<tulo::HostSlotChange> all;
        for (int macro = 1; macro <= 64; ++macro)
            all.push_back (change (macro, defaults[(size_t) macro - 1].instanceId, defaults[(size_t) macro - 1].paramKey, defaults[(size_t) macro - 1].value));
        return f.p().applyHostSlotMappings (all, Edit::resetAll);
    };
    EXPECT_FALSE (reset()) << "a new instance holds every default already";

    // Pad 6's pitch is the default target of macro 7, so the sync carries 0.3 into slot index 6.
    f.controls.entries[{ "pad.6", "pitch" }].value = 0.3f;
    f.bridge().sync();
    ASSERT_TRUE (f.p().applyHostSlotMappings ({ change (7) }, Edit::clear));
    EXPECT_EQ (f.bridge().snapshotSlots()[6].value, 0.3f) << "a cleared macro keeps its value";
    // Empties the history of the clear, so that the description read below can only come from the
    // reset.
    f.p().getEditHistory().clear();
    ASSERT_TRUE (reset());
    EXPECT_EQ (f.p().getEditHistory().getUndoManager().getUndoDescription(), "Reset Macros");
    EXPECT_EQ (f.bridge().mappingTextForSlot (7), "pad.6/pitch");
}

TEST (MacroEdit, OnlyADefaultTakesATargetWithNoControlYet)
{
    MacroFixture f;
    EXPECT_FALSE (f.p().mapMacro (4, "fx.77", "mix"));
    EXPECT_TRUE (f.p().applyHostSlotMappings ({ change (4, "fx.77", "mix", 0.5f) }, Edit::setDefault));
    EXPECT_EQ (f.bridge().slotState (4), 2);
    EXPECT_EQ (f.bridge().parameter (5).getValue(), 0.5f);
    // Setting a default is not open to everything: this target is still turned down.
    EXPECT_FALSE (f.p().applyHostSlotMappings ({ change (4, "app", "runStop") }, Edit::setDefault));
}
} // namespace

namespace
{
TEST (MacroEdit, ACommandThatFailsPartWayPutsTheFirstChangesBack)
{
    MacroFixture f;
    ASSERT_EQ (f.bridge().mappingTextForSlot (1), "pad.0/pitch");
    // The old target names what macro 1 holds now, pad.0/pitch, which is also what must be there
    // again after the failure.
    auto first = change (1, "pad.5", "volume", 0.4f);
    first.oldInstanceId = "pad.0";
    first.oldParamKey = "pitch";
    auto second = change (2, "app", "runStop"); // refused by the bridge
    tulo::HostSlotMappingCommand command (f.p(), { first, second });
    EXPECT_FALSE (command.perform());
    EXPECT_EQ (f.bridge().mappingTextForSlot (1), "pad.0/pitch");
    EXPECT_EQ (f.storedTarget (1), "pad.0/pitch");
    EXPECT_EQ (f.bridge().parameter (2).getName (100), "M1: Pad 1 Pitch");
}
} // namespace
