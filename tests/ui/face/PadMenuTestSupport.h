/*
 * Gives pad menu tests a real project tree, pads and edit history, with a fake in place of the
 * actions a menu entry triggers. A test prepares a pad with a sound or an instrument, looks up
 * entries in a menu through the static helpers, and reads from the fake which action ran on which
 * pad.
 */
#pragma once

#include "edit/EditHistory.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/face/PadContextMenu.h"
#include "ui/lcd/IPadContextActions.h"

#include <gtest/gtest.h>

namespace tulo::test
{
/** Records every call by name and pad; answers the queries from its fields. */
struct FakePadActions : IPadContextActions
{
    void loadSound (int pad) override { log ("loadSound", pad); }
    // Reports success for whichever pad is passed, so a caller takes the path that follows a
    // completed deletion.
    bool deleteSound (int pad) override
    {
        log ("deleteSound", pad);
        return true;
    }
    void normalizeSound (int pad) override { log ("normalizeSound", pad); }
    void reverseSound (int pad) override { log ("reverseSound", pad); }
    void resamplePad (int pad) override { log ("resamplePad", pad); }
    void editWaveform (int pad) override { log ("editWaveform", pad); }
    void toggleMute (int pad) override { log ("toggleMute", pad); }
    void toggleSolo (int pad) override { log ("toggleSolo", pad); }
    // The queries ignore the pad and are not logged, so the call list holds commands alone and one
    // field answers for all pads.
    bool isPadMuted (int) override { return muted; }
    bool isPadSoloed (int) override { return soloed; }
    void renamePad (int pad) override { log ("renamePad", pad); }
    void assignMidi (int pad) override { log ("assignMidi", pad); }
    void editMidiNote (int pad) override { log ("editMidiNote", pad); }
    void loadInstrument (int pad) override { log ("loadInstrument", pad); }
    void openInstrument (int pad) override { log ("openInstrument", pad); }
    void clearInstrument (int pad) override { log ("clearInstrument", pad); }
    bool isInstrumentReady (int) override { return instrumentReady; }
    // The status text counts only while the instrument is not ready; once it is, the answer is
    // empty whatever the field holds.
    juce::String instrumentStatusText (int) override { return instrumentReady ? juce::String() : status; }

    // Entries read like "loadSound 3", in call order.
    void log (const char* name, int pad) { calls.add (juce::String (name) + " " + juce::String (pad)); }

    juce::StringArray calls;
    bool muted = false, soloed = false, instrumentReady = false;
    juce::String status = "loading";
};

struct MenuFixture
{
    // Dereferences the lookup without a check, so the index must name an existing pad.
    PadParameters& pad (int index) { return *pads.getPadParametersByIndex (index); }

    void giveSound (int index) { pad (index).assignSampleId ("kick" + juce::String (index) + ".wav"); }

    // Puts a minimal instrument node with one named plugin under the pad, without hosting a real
    // plugin. The undo manager passed is null, so this preparation adds no undo step.
    void giveInstrument (int index)
    {
        juce::ValueTree instrument (ids::padInstrument);
        juce::ValueTree plugin (ids::hostedPlugin);
        plugin.setProperty (ids::pluginName, "Synth", nullptr);
        // The plugin joins the instrument before the instrument joins the pad, so a listener on
        // the pad's tree sees a complete instrument arrive in one change.
        instrument.appendChild (plugin, nullptr);
        // A ValueTree is a handle to shared data, so appending through this local variable changes
        // the pad's own tree.
        auto node = pad (index).getTree();
        node.appendChild (instrument, nullptr);
    }

    /** The top-level or submenu item of that text; null when the menu has none. */
    static const juce::PopupMenu::Item* find (const juce::PopupMenu& menu, const juce::String& text)
    {
        // Searches submenus too and returns the first match, so a text used twice yields the
        // earlier entry. The pointer refers into the menu, which must outlive it.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    // The title must belong to an entry that has a submenu. The reference stays owned by the
    // parent menu.
    static const juce::PopupMenu& submenu (const juce::PopupMenu& menu, const juce::String& title)
    {
        const auto* item = find (menu, title);
        EXPECT_NE (item, nullptr) << title;
        EXPECT_NE (item->subMenu, nullptr) << title;
        return *item->subMenu;
    }

    // A missing entry fails the test and then counts as disabled, so the test can carry on.
    static bool enabled (const juce::PopupMenu& menu, const juce::String& text)
    {
        const auto* item = find (menu, text);
        EXPECT_NE (item, nullptr) << text;
        return item != nullptr && item->isEnabled;
    }

    // Looks at one level only; pass a submenu to see the ticks inside it. Two ticked entries give
    // "A,B", none gives an empty string.
    static juce::String ticked (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                texts.add (it.getItem().text);
        return texts.joinIntoString (",");
    }

    int steps() const { return history.getUndoManager().getUndoDescriptions().size(); }

    // The order of these members matters: the pads are built on the project, and the menu on the
    // pads and actions. Destruction runs in reverse, so the menu goes before what it refers to.
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    FakePadActions actions;
    EditHistory history;
    PadContextMenu menu { pads, actions };
};
} // namespace tulo::test
