/*
 * Tests the editor that turns mapping actions into undo steps, together with the mapping store,
 * the MIDI learn controller and real files in a temporary maps folder. Single binding and route
 * edits go through the editor's change hook, which the fixture uses to save the device's file, and
 * so do their undo and redo. Loading, clearing and resetting a whole device bypass that hook, and
 * the tests check the hook's call count and the file's text to keep the two paths apart. A refused
 * edit must leave the undo history empty.
 */
#include "edit/MidiMappingEditor.h"

#include "edit/MidiMappingEditorFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

// A device name with a built-in mapping. The tests recognise that mapping by its controllers 13
// and 21 on channel 1.
const juce::String builtIn = "Tulo Example Controller";

// Asks the store for the file name, so the tests follow the store's own naming of devices.
juce::File fileOf (const MapsFolder& maps, const juce::String& device)
{
    return maps.folder.getChildFile (MidiMappingStore::fileNameForDevice (device));
}

TEST (MidiMappingEditor, LoadingNeedsAnOpenDeviceWithAMapping)
{
    MapsFolder maps;
    EditorSession s (maps.folder);
    EXPECT_FALSE (s.editor.loadMapForDevice (builtIn)) << "not open";
    s.open ("Plain", 1);
    EXPECT_FALSE (s.editor.loadMapForDevice ("Plain")) << "no saved and no built-in mapping";
    EXPECT_FALSE (s.canUndo());

    s.open (builtIn, 2);
    ASSERT_TRUE (s.editor.loadMapForDevice (builtIn));
    EXPECT_EQ (s.undoNames(), juce::StringArray ("Load MIDI Mapping"));
    EXPECT_TRUE (s.cc (2, 1, 21).isPresent());
    EXPECT_EQ (s.changes, 0) << "a whole-device step never saves";
    // The built-in mapping goes into the live tables without a file being written for it.
    EXPECT_FALSE (fileOf (maps, builtIn).exists());
    ASSERT_TRUE (s.history.undo());
    EXPECT_FALSE (s.cc (2, 1, 21).isPresent());
}

TEST (MidiMappingEditor, ClearKeepsTheFileAndUndoRestoresEveryPort)
{
    MapsFolder maps;
    EditorSession s (maps.folder);
    s.open ("Twin", 2);
    // The same device name on two ports. Only port 2 is bound by hand; the load below carries the
    // saved mapping to port 5 as well, which the checks after the undo rely on.
    s.open ("Twin", 5);
    const auto level = s.addControl ("level");
    s.bindCc (2, 1, 30, level);
    ASSERT_TRUE (s.store.saveForDevice ("Twin"));
    ASSERT_TRUE (s.editor.loadMapForDevice ("Twin"));
    const auto saved = fileOf (maps, "Twin").loadFileAsString();

    ASSERT_TRUE (s.editor.clearMappingForDevice ("Twin"));
    EXPECT_EQ (s.undoNames()[0], "Clear MIDI Mapping");
    EXPECT_FALSE (s.cc (2, 1, 30).isPresent());
    EXPECT_FALSE (s.cc (5, 1, 30).isPresent());
    // Clearing touches the live tables only. Comparing the whole text would also catch a file
    // rewritten with no bindings.
    EXPECT_EQ (fileOf (maps, "Twin").loadFileAsString(), saved);

    ASSERT_TRUE (s.history.undo());
    EXPECT_TRUE (s.cc (2, 1, 30).isPresent());
    EXPECT_TRUE (s.cc (5, 1, 30).isPresent());
}

TEST (MidiMappingEditor, ResetNeedsABuiltInMapping)
{
    MapsFolder maps;
    EditorSession s (maps.folder);
    s.open ("Plain", 1);
    s.bindCc (1, 1, 30, s.addControl ("level"));
    ASSERT_TRUE (s.store.saveForDevice ("Plain"));
    // The refusal has to come before the saved file is removed, since no step would exist to bring
    // it back.
    EXPECT_FALSE (s.editor.resetToFactoryForDevice ("Plain"));
    EXPECT_TRUE (fileOf (maps, "Plain").existsAsFile());
    EXPECT_FALSE (s.canUndo());
}

/** The user's own mapping of a device with a built-in one survives a reset that is undone: in
    the live tables, on disk, and so in the next run of the program. */
TEST (MidiMappingEditor, UndoingAResetPutsTheSavedFileBackForTheNextRun)
{
    // Declared outside the inner scope so that the folder outlives the first session and the
    // second one can read what was left on disk.
    MapsFolder maps;
    juce::String saved;
    {
        EditorSession s (maps.folder);
        s.open (builtIn, 3);
        s.bindCc (3, 1, 30, s.addControl ("level"));
        ASSERT_TRUE (s.store.saveForDevice (builtIn));
        // The user's mapping has controller 30 and the built-in one controller 13, so the two
        // checks on these numbers tell which mapping is live.
        saved = fileOf (maps, builtIn).loadFileAsString();

        ASSERT_TRUE (s.editor.resetToFactoryForDevice (builtIn));
        EXPECT_EQ (s.undoNames(), juce::StringArray ("Reset MIDI Mapping")) << "one step";
        EXPECT_FALSE (fileOf (maps, builtIn).exists());
        EXPECT_TRUE (s.cc (3, 1, 13).isPresent());

        ASSERT_TRUE (s.history.undo());
        EXPECT_TRUE (s.cc (3, 1, 30).isPresent());
        // The file returns with the same text as before, so the reset step must keep what it
        // removed until it is undone.
        EXPECT_EQ (fileOf (maps, builtIn).loadFileAsString(), saved);

        ASSERT_TRUE (s.history.redo());
        EXPECT_FALSE (fileOf (maps, builtIn).exists()) << "redo resets the file again";
        EXPECT_TRUE (s.cc (3, 1, 13).isPresent());
        ASSERT_TRUE (s.history.undo());
        // The hook was not called, so the file's return is the work of the reset step itself.
        EXPECT_EQ (s.changes, 0) << "a whole-device step never saves over the file";
    }

    MappingSession next (maps.folder);
    next.open (builtIn, 3);
    // This session has a registry of its own, so the control is added again before the mapping
    // that targets it is applied.
    next.addControl ("level");
    ASSERT_TRUE (next.store.applyToDevice (builtIn));
    EXPECT_TRUE (next.cc (3, 1, 30).isPresent()) << "the user's mapping, not the built-in one";
    EXPECT_FALSE (next.cc (3, 1, 13).isPresent());
}

TEST (MidiMappingEditor, BindingEditsAreRefusedWhenNothingWouldChange)
{
    MapsFolder maps;
    EditorSession s (maps.folder);
    s.open ("Keys", 1);
    // Bound behind the editor's back, which leaves no undo step. The mode and relative values are
    // both 0, as the first refused edit repeats them.
    s.bindCc (1, 1, 30, s.addControl ("level"), BindingEntry::softTakeover);

    EXPECT_FALSE (s.editor.setBinding (1, 1, 1, 30, 0, 0, BindingEntry::softTakeover)) << "unchanged";
    EXPECT_FALSE (s.editor.setBinding (1, 1, 1, 31, 2, 0, 0)) << "an empty slot";
    // Controller numbers end at 127, and the next line tries a message class of 5. Both are
    // refused before any step is recorded.
    EXPECT_FALSE (s.editor.setBinding (1, 1, 1, 128, 2, 0, 0));
    EXPECT_FALSE (s.editor.setBinding (1, 5, 1, 30, 2, 0, 0));
    EXPECT_FALSE (s.editor.clearBinding (1, 1, 1, 31));
    EXPECT_FALSE (s.canUndo());

    // Changes three values in one step: mode 0 to 2, relative 0 to 2, and the soft takeover flag
    // off.
    ASSERT_TRUE (s.editor.setBinding (1, 1, 1, 30, 2, 2, 0));
    EXPECT_EQ (s.undoNames()[0], "Edit MIDI Binding");
    EXPECT_EQ (s.cc (1, 1, 30).mode, 2);
    const auto saved = s.store.loadForDevice ("Keys");
    ASSERT_TRUE (saved.has_value()) << "the edit was saved at once";
    ASSERT_EQ (saved->bindings.size(), 1u);
    EXPECT_EQ (saved->bindings[0].mode, 2);
    EXPECT_EQ (saved->bindings[0].relative, 2);

    ASSERT_TRUE (s.editor.clearBinding (1, 1, 1, 30));
    EXPECT_EQ (s.undoNames()[0], "Clear MIDI Binding");
    // The file still exists after the clear, but with an empty list of bindings.
    EXPECT_TRUE (s.store.loadForDevice ("Keys")->bindings.empty());
}

TEST (MidiMappingEditor, ALearntMessageLeavesItsTargetWithOnlyThatBinding)
{
    MapsFolder maps;
    EditorSession s (maps.folder);
    s.open ("Keys", 1);
    const auto level = s.addControl ("level");
    const auto target = ControlAddress::makeNamed ("test", "level");
    // The target already has controller 1, so learning controller 7 has an older binding to
    // remove.
    s.bindCc (1, 1, 1, level);

    ASSERT_TRUE (s.learn.beginLearn (target));
    s.learnMessage (1, MessageClass::controlChange, 7);
    EXPECT_TRUE (s.cc (1, 1, 7).isPresent());
    EXPECT_FALSE (s.cc (1, 1, 1).isPresent());
    // Newest step first: the new slot is bound, then the target's old slot is cleared as a step of
    // its own.
    EXPECT_EQ (s.undoNames(), juce::StringArray ("Clear MIDI Binding", "Learn MIDI Mapping"));
    const auto saved = s.store.loadForDevice ("Keys");
    ASSERT_TRUE (saved.has_value());
    ASSERT_EQ (saved->bindings.size(), 1u);
    EXPECT_EQ (saved->bindings[0].number, 7);

    // The first undo puts controller 1 back and the second takes controller 7 away, so it needs
    // both to return to the start.
    ASSERT_TRUE (s.history.undo());
    ASSERT_TRUE (s.history.undo());
    EXPECT_TRUE (s.cc (1, 1, 1).isPresent());
    EXPECT_FALSE (s.cc (1, 1, 7).isPresent());
    EXPECT_EQ (s.store.loadForDevice ("Keys")->bindings[0].number, 1) << "the file follows undo";
}

TEST (MidiMappingEditor, UndoAndRedoOfARoutingEditRewriteTheFile)
{
    MapsFolder maps;
    EditorSession s (maps.folder);
    s.open ("Keys", 4);
    // Port 8 lies just past the last port, 7, and the next line offers no edits at all. Neither
    // may leave a step.
    EXPECT_FALSE (s.editor.setRoute (8, { { 0, 2, 1, 255, 0 } }));
    EXPECT_FALSE (s.editor.setRoute (4, {}));

    // The edit itself names port 0. The port given to setRoute wins, so the change must land on
    // port 4.
    ASSERT_TRUE (s.editor.setRoute (4, { { 0, 2, static_cast<std::uint8_t> (RouteKind::padTrigger), 255, ThruMask::notes } }));
    EXPECT_EQ (s.undoNames()[0], "Edit MIDI Routing");
    EXPECT_EQ (s.router.snapshot().route (4, 2).kind(), RouteKind::padTrigger) << "the edit lands on the given port";
    // Gives -1 when nothing is saved, which keeps a missing file apart from a saved mapping
    // without routes.
    const auto routes = [&]
    {
        const auto saved = s.store.loadForDevice ("Keys");
        return saved.has_value() ? (int) saved->routes.size() : -1;
    };
    EXPECT_EQ (routes(), 1);

    // With the file gone, the count of 0 after the undo can only come from a new save; a skipped
    // save would give -1.
    ASSERT_TRUE (fileOf (maps, "Keys").deleteFile());
    ASSERT_TRUE (s.history.undo());
    EXPECT_EQ (routes(), 0) << "undo saved the file again";
    ASSERT_TRUE (s.history.redo());
    EXPECT_EQ (routes(), 1);
}

TEST (MidiMappingEditor, LearnListenersMayRemoveThemselvesWhileCalled)
{
    MapsFolder maps;
    EditorSession s (maps.folder);
    s.open ("Keys", 1);
    s.addControl ("level");
    std::vector<std::pair<int, bool>> calls;
    int first = 0, third = 0;
    // The listener captures the variable by reference because its own identity is known only once
    // addAssignListener has returned.
    first = s.editor.addAssignListener ([&] (const MidiLearnController::LearnCommit&, bool ok)
                                        {
                                            calls.push_back ({ 1, ok });
                                            s.editor.removeAssignListener (first); });
    s.editor.addAssignListener ([&] (const MidiLearnController::LearnCommit&, bool ok)
                                {
                                    calls.push_back ({ 2, ok });
                                    // Removes a listener that is still waiting for its turn in the
                                    // same round. On the second commit that identity is already
                                    // gone, and removing it again must do no harm.
                                    s.editor.removeAssignListener (third); });
    third = s.editor.addAssignListener ([&] (const MidiLearnController::LearnCommit&, bool ok)
                                        { calls.push_back ({ 3, ok }); });
    EXPECT_EQ (third, first + 2);

    ASSERT_TRUE (s.learn.beginLearn (ControlAddress::makeNamed ("test", "level")));
    s.learnMessage (1, MessageClass::controlChange, 7);
    MidiLearnController::LearnCommit unknown;
    unknown.message.port = 1;
    unknown.message.messageClass = 1;
    unknown.message.number = 9;
    unknown.target = ControlAddress::makeNamed ("test", "gone");
    // Handed straight to the editor, past the learn controller, with a target that was not
    // registered. Listeners are still told, with false.
    s.editor.commitLearn (unknown);

    // First commit: listener 1 removes itself, listener 2 still runs although the list has
    // changed, and listener 3 is gone before its turn. Second commit: listener 2 alone is left.
    EXPECT_EQ (calls, (std::vector<std::pair<int, bool>> { { 1, true }, { 2, true }, { 2, false } }));
    EXPECT_FALSE (s.cc (1, 1, 9).isPresent()) << "a commit for an unknown control changes nothing";
    EXPECT_EQ (s.undoNames().size(), 1);
}

TEST (MidiMappingEditor, DestroyedEditorDetachesFromLearnAndItsStepsStaySafe)
{
    MapsFolder maps;
    // The plain session is used because EditorSession owns its editor and history together, while
    // here the editor must go first.
    MappingSession s (maps.folder);
    s.open ("Keys", 1);
    s.addControl ("level");
    EditHistory history;
    MidiLearnController learn (s.router, s.registry);
    int saves = 0;
    {
        MidiMappingEditor editor (history, s.router, s.store, s.registry, learn);
        editor.onMappingChanged = [&saves] (int)
        { ++saves; };
        ASSERT_TRUE (editor.setRoute (1, { { 0, 3, 0, 255, 0 } }));
        EXPECT_EQ (saves, 1);
    }
    // The editor's destructor has to clear the callback it put into the learn controller, or the
    // next learnt message would call a dead object.
    EXPECT_FALSE (learn.onCommit);
    // The history and router outlive the editor, so the route step can still be undone; its link
    // back to the editor must be cut by then.
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (saves, 1) << "the hook no longer reaches the editor";
}
} // namespace
