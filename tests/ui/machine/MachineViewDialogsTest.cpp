/*
 * Checks the dialogs that the machine view lays over itself, from the call that opens one to the
 * change it leaves in the project. A test opens a dialog through the master control, a pad drop,
 * the mixer desk binder or the view, answers it by key, click or direct call, then reads the
 * result from the pad, the undo history or the saved file. The tests that rename share one name
 * dialog, so what it commits depends on who opened it last. Undo steps are counted because an
 * answer that changes nothing must leave the history as it was. The last fixture repeats the
 * opening on a real screen to check keyboard focus.
 */
#include "ui/machine/MachineView.h"

#include "edit/EditHistory.h"
#include "engine/SampleNames.h"
#include "midi/MidiOutputPort.h"
#include "project/document/DocumentTestSupport.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "ui/dialogs/ConfirmDialog.h"
#include "ui/dialogs/CopySwapPadDialog.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/PadMidiDialog.h"
#include "ui/dialogs/RenamePadDialog.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/PadComponent.h"
#include "ui/face/PadGridComponent.h"
#include "ui/machine/MachineDialogs.h"
#include "ui/machine/MixerDeskBinder.h"
#include "ui/plugins/PluginBrowserComponent.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** The real processor over a project document and the machine view as the editor builds it. */
struct MachineViewDialogs : ::testing::Test, DocumentFixture
{
    MachineViewDialogs()
    {
        // Jobs run inline instead of on the document's own thread, so a checkpoint can be looked
        // up straight after the call that asked for it.
        doc().setRunJobsInline (true);
        // The three pads sit in three different banks and hold different sample ids, so a copy or
        // swap between them shows in the id alone.
        giveSample (0, "test:a1", 0.25f);
        giveSample (12, "test:b5", 0.5f);
        giveSample (18, "test:c3", 0.75f);
        view = std::make_unique<MachineView> (p());
        view->setSize (1200, 800);
    }

    ~MachineViewDialogs() override
    {
        // The view goes first, while the processor it was built on still exists. The pump then
        // delivers messages that are still queued before the document is torn down.
        view.reset();
        pumpFor (10);
    }

    EditHistory& history() { return p().getEditHistory(); }
    // Counts the transactions that can still be undone, so an undo lowers the number and a dialog
    // closed without a change leaves it alone.
    int undoSteps() { return history().getUndoManager().getUndoDescriptions().size(); }
    juce::String undoLabel() { return history().getUndoManager().getUndoDescription(); }
    juce::StringArray checkpoints()
    {
        juce::StringArray labels;
        for (const auto& row : doc().listCheckpoints())
            labels.add (row.label);
        return labels;
    }
    MasterControlComponent& master() { return *view->getMasterControl(); }
    RenamePadDialog& nameDialog() { return view->getDialogs().getRenamePadDialog(); }
    juce::TextEditor& nameField() { return nameDialog().getNameField(); }
    /** Replaces the name field's text as typed keys do. */
    void typeName (const juce::String& text)
    {
        // Typing replaces the selection. Without this the new text would be added to the name the
        // dialog offers.
        nameField().selectAll();
        typeInto (nameField(), text);
    }
    // The grid has eight pad components for all banks, so the target's component is found by the
    // remainder while the callback gets the absolute numbers. For dropPad (0, 18) it is component
    // 2 that reports pad 18, whichever bank the face shows.
    void dropPad (int fromPad, int toPad) { view->getFaceplate()->getBottom().getPadGrid().getPad (toPad % 8)->onPadDropped (fromPad, toPad); }

    std::unique_ptr<MachineView> view;
};

// Pads are numbered from 0 with eight to a bank: 12 is 8 + 4, the fifth pad of bank B, and 18 is
// 16 + 2, the third of bank C.
constexpr int a1 = 0;
constexpr int b5 = 12;
constexpr int c3 = 18;
} // namespace

//==============================================================================
TEST_F (MachineViewDialogs, TheDialogsAreHiddenChildrenCoveringTheViewAtEveryLayout)
{
    std::vector<juce::Component*> dialogs { &view->getDialogs().getRenamePadDialog(), &view->getDialogs().getPadMidiDialog(), &view->getDialogs().getConfirmDialog(), &view->getDialogs().getCopySwapPadDialog() };
    for (auto* dialog : dialogs)
    {
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getParentComponent(), view.get());
        EXPECT_FALSE (dialog->isVisible());
    }
    EXPECT_FALSE (view->isOverlayShowing());
    // A higher child index is drawn further in front, so the dialogs cover the plug-in browser
    // when both are showing.
    EXPECT_LT (view->getIndexOfChildComponent (view->getPluginBrowser()), view->getIndexOfChildComponent (dialogs.front())) << "made after the plug-in browser";

    // One wide and one tall size, so that both shapes of layout must stretch the dialogs over the
    // whole view, with no scaling transform left on them.
    for (const auto size : { juce::Point<int> (1200, 800), juce::Point<int> (700, 1000) })
    {
        view->setSize (size.x, size.y);
        for (auto* dialog : dialogs)
        {
            EXPECT_EQ (dialog->getBounds(), view->getLocalBounds());
            EXPECT_TRUE (dialog->getTransform().isIdentity());
        }
    }

    // Each one counts as the view's overlay while it shows.
    master().renamePad (b5);
    // Each dialog is dismissed before the next one opens. Otherwise the overlay check could pass
    // because of the one before.
    EXPECT_TRUE (view->isOverlayShowing());
    nameDialog().dismiss();
    master().editMidiNote (b5);
    EXPECT_TRUE (view->isOverlayShowing());
    view->getDialogs().getPadMidiDialog().dismiss();
    dropPad (a1, c3);
    EXPECT_TRUE (view->isOverlayShowing());
    view->getDialogs().getCopySwapPadDialog().dismiss();
    EXPECT_FALSE (view->isOverlayShowing());
    EXPECT_FALSE (view->getDialogs().getConfirmDialog().isVisible()) << "the view never shows its confirm dialog";
}

//==============================================================================
TEST_F (MachineViewDialogs, RenamingAPadFromItsMenuIsOneStepAndOnlyForANewName)
{
    master().renamePad (b5);
    ASSERT_TRUE (nameDialog().isVisible());
    EXPECT_EQ (nameDialog().getTitle().getText(), "Rename Pad B5");
    // Taken from the helper instead of written out, so the check holds however a sample's display
    // name is formed.
    const auto sampleName = samplenames::padDisplayName (pad (b5));
    EXPECT_EQ (nameField().getText(), sampleName) << "a pad without a name of its own offers its sample's";

    // Return on the untouched text closes the dialog like a commit, but writes nothing: the
    // sample's name must not become the pad's own name by accident.
    pressIn (nameField(), returnKey); // unchanged
    EXPECT_FALSE (nameDialog().isVisible());
    EXPECT_EQ (undoSteps(), 0);

    master().renamePad (b5);
    // The spaces around the name are trimmed on commit, so the pad stores "Big Kick".
    typeName ("  Big Kick ");
    nameDialog().getRenameButton().triggerClick();
    // triggerClick posts the click as a message, so nothing has happened until the message loop
    // has run.
    pumpFor (30);
    EXPECT_FALSE (nameDialog().isVisible());
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (undoLabel(), "Rename Pad");
    EXPECT_EQ (pad (b5).getPadName(), "Big Kick");

    master().renamePad (b5);
    EXPECT_EQ (nameField().getText(), "Big Kick");
    typeName ("   ");
    // Three spaces trim to an empty name. The dialog closes all the same, and the step count stays
    // at the 1 left by "Big Kick".
    nameDialog().commit();
    EXPECT_EQ (undoSteps(), 1) << "a blank name is not committed";
    EXPECT_FALSE (view->isOverlayShowing());

    master().renamePad (40);
    EXPECT_FALSE (nameDialog().isVisible()) << "no pad 40";
}

TEST_F (MachineViewDialogs, TheFacesEnterAndTempoKeysAnswerTheNameDialogUntilItCloses)
{
    master().renamePad (b5);
    // While the name dialog is open the master control passes its Enter and Tempo keys to it
    // through this handler. A handler left behind after closing would go on taking keys meant for
    // the LCD pages.
    ASSERT_TRUE (master().hasNameDialogKeyHandler());
    typeName ("Snare");
    master().handleNavKey (MasterControlComponent::enter);
    EXPECT_FALSE (nameDialog().isVisible());
    EXPECT_EQ (pad (b5).getPadName(), "Snare");
    EXPECT_FALSE (master().hasNameDialogKeyHandler()) << "closing drops the key handler";

    master().renamePad (b5);
    typeName ("Other");
    master().handleNavKey (MasterControlComponent::left);
    EXPECT_TRUE (nameDialog().isVisible()) << "other keys are ignored";
    master().handleNavKey (MasterControlComponent::tempo);
    EXPECT_FALSE (nameDialog().isVisible());
    EXPECT_EQ (pad (b5).getPadName(), "Snare") << "Tempo dismisses";
    EXPECT_FALSE (master().hasNameDialogKeyHandler());

    master().renamePad (b5);
    // A click near the corner lands outside the dialog's panel and closes it. This third way out
    // must drop the key handler just as Enter and Tempo do.
    pressAt (nameDialog(), { 5, 5 }); // the backdrop
    EXPECT_FALSE (master().hasNameDialogKeyHandler());
}

//==============================================================================
TEST_F (MachineViewDialogs, APadDroppedOnAnotherIsCopiedOrSwappedThroughTheDialog)
{
    auto& dialog = view->getDialogs().getCopySwapPadDialog();
    // The target is marked as loading before the drop. The checkpoint is taken before the copy is
    // tried, so it stays in the list although the copy is refused and C3 keeps its sample.
    pad (c3).setLoading (true);
    dropPad (a1, c3);
    dialog.chooseCopy();
    pad (c3).setLoading (false);
    EXPECT_TRUE (checkpoints().contains ("Copy C3"));
    EXPECT_EQ (undoSteps(), 0) << "a target busy loading: the checkpoint only";
    EXPECT_EQ (pad (c3).getSampleId(), "test:c3");

    dropPad (a1, c3);
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getMessage(), "Do you want to copy or swap pad A1 to pad C3?");
    EXPECT_EQ (dialog.getBounds(), view->getLocalBounds());

    // Return means copy, the same answer as chooseCopy() above. Swap needs its own button.
    EXPECT_TRUE (dialog.keyPressed (returnKey));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_TRUE (checkpoints().contains ("Copy C3"));
    EXPECT_EQ (undoLabel(), "Copy Pad");
    EXPECT_EQ (pad (c3).getSampleId(), "test:a1");
    ASSERT_TRUE (history().undo());
    EXPECT_EQ (pad (c3).getSampleId(), "test:c3") << "undo restores C3";

    dropPad (a1, c3);
    dialog.getSwapButton().triggerClick();
    pumpFor (30);
    EXPECT_EQ (undoLabel(), "Swap Pads");
    EXPECT_EQ (pad (a1).getSampleId(), "test:c3");
    // Undoing the swap puts both samples back, so the cases below start from the original pads.
    ASSERT_TRUE (history().undo());

    // The count is read here instead of assumed, as the copy and the swap were both made and
    // undone before this point.
    const auto steps = undoSteps();
    dropPad (a1, c3);
    dialog.dismiss();
    dropPad (c3, c3);
    EXPECT_FALSE (dialog.isVisible()) << "a pad onto itself asks nothing";
    EXPECT_EQ (undoSteps(), steps);
}

//==============================================================================
TEST_F (MachineViewDialogs, ThePadMidiDialogOpensWithThePadsValuesAndSavesAStepPerChangedField)
{
    auto& dialog = view->getDialogs().getPadMidiDialog();
    // Pad 10 is 8 + 2, hence B3. It has no note of its own, so the note field is empty and the
    // info line shows the derived one.
    master().editMidiNote (10);
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitle().getText(), "MIDI Note: Pad B3");
    EXPECT_EQ (dialog.getNoteField().getText(), "");
    EXPECT_EQ (dialog.getChannelField().getText(), "1");
    EXPECT_EQ (dialog.getInfoLine(), "Sends note 46 ch 1 (derived)") << "the port numbers pads absolutely";
    dialog.save();
    EXPECT_EQ (undoSteps(), 0) << "nothing changed";

    // The mapping decides the derived note: counted over all banks pad 10 gives 46, and counted
    // within its bank, where it is pad 2, it gives 38. Both are 36 plus the pad's number. The
    // dialog is opened again to read the new mapping.
    p().getMidiOutputPort().setPadNoteMapping (PadNoteMapping::bankRelative);
    master().editMidiNote (10);
    EXPECT_EQ (dialog.getInfoLine(), "Sends note 38 ch 1 (derived)");

    dialog.getNoteField().selectAll();
    typeInto (dialog.getNoteField(), "50");
    typeInto (dialog.getVelocityField(), "90");
    pressIn (dialog.getVelocityField(), returnKey);
    EXPECT_FALSE (dialog.isVisible());
    // Note and velocity changed and the channel did not, so there are two steps. The list has the
    // newest first, which puts the velocity on top and makes it the first to be undone.
    EXPECT_EQ (undoSteps(), 2);
    EXPECT_EQ (history().getUndoManager().getUndoDescriptions().joinIntoString (","), "MIDI Velocity,MIDI Note");
    EXPECT_EQ (view->getDialogs().readPadMidiValues (10), (PadMidiValues { 50, 1, 90 }));
    ASSERT_TRUE (history().undo());
    // The velocity reads -1 again, which stands for no value set, while the note 50 from the
    // earlier step stays.
    EXPECT_EQ (view->getDialogs().readPadMidiValues (10), (PadMidiValues { 50, 1, -1 })) << "one undo takes the velocity";
}

//==============================================================================
TEST_F (MachineViewDialogs, MixesAndProjectsAreNamedThroughTheNameDialog)
{
    juce::ValueTree mix (ids::mix);
    mix.setProperty (ids::mixId, 5, nullptr);
    p().getMixesModel().appendMix (mix);
    // The appended mix is not relied on until the model has been rebuilt from its tree. The rename
    // request below then finds it as its target.
    p().getMixesModel().rebuild();

    view->getMixerDeskBinder().requestRenameMixerCompareTarget();
    ASSERT_TRUE (nameDialog().isVisible());
    EXPECT_EQ (nameDialog().getTitle().getText(), "Rename Mix");
    const auto before = nameField().getText();
    // Commits the offered name untouched, which must not record a rename, even for a mix that has
    // no name property yet.
    nameDialog().commit();
    EXPECT_EQ (undoSteps(), 0) << "the same name";
    view->getMixerDeskBinder().requestRenameMixerCompareTarget();
    typeName ("Verse");
    nameDialog().commit();
    EXPECT_EQ (undoLabel(), "Rename Mix");
    EXPECT_EQ (p().getMixesModel().findMix (5).getProperty (ids::mixName).toString(), "Verse");
    EXPECT_NE (before, "Verse");

    view->openSaveProjectNameDialog ("Untitled");
    ASSERT_TRUE (nameDialog().isVisible());
    EXPECT_EQ (nameDialog().getTitle().getText(), "Save Project");
    EXPECT_EQ (nameField().getText(), "Untitled");
    typeName ("Boom/Bap:1");
    pressIn (nameField(), returnKey);
    // The save is finished once the document says so, and that may take some turns of the message
    // loop, so the file is looked for after the wait.
    EXPECT_TRUE (pumpUntil ([this]
                            { return ! doc().isSaving(); },
                            10000));
    const auto saved = project::projectsFolder().getChildFile ("BoomBap1.tulo");
    EXPECT_TRUE (saved.existsAsFile()) << "the dialog allows \"/\" and \":\", the file name drops them";
    EXPECT_EQ (doc().getCurrentFile(), saved);
    EXPECT_FALSE (master().hasNameDialogKeyHandler());
}

//==============================================================================
/** The view on the screen, where the dialogs really take the keyboard. */
struct MachineViewDialogsDisplay : MachineViewDialogs
{
    // Runs after the constructor, so the view already exists here and just has to be put on the
    // desktop.
    void SetUp() override
    {
        // With no DISPLAY set there is no window to take the focus, so the tests are skipped
        // instead of failing.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
        view->addToDesktop (0);
        view->setVisible (true);
        pumpFor (100);
        view->toFront (true);
        // Waits up to 120 times 25 ms, about 3 seconds, for the window manager to bring the
        // process to the front. If that never comes the loop just ends, and the focus checks
        // report it.
        for (int tries = 0; tries < 120 && ! juce::Process::isForegroundProcess(); ++tries)
            pumpFor (25);
    }
};

TEST_F (MachineViewDialogsDisplay, EachDialogTakesTheKeyboardAsItShows)
{
    master().renamePad (b5);
    // The false argument asks about the field itself. With true, focus on a child component would
    // count as well.
    EXPECT_TRUE (nameField().hasKeyboardFocus (false)) << "the name field";
    nameDialog().dismiss();

    master().editMidiNote (b5);
    EXPECT_TRUE (view->getDialogs().getPadMidiDialog().getNoteField().hasKeyboardFocus (false)) << "the note field";
    view->getDialogs().getPadMidiDialog().dismiss();

    dropPad (a1, c3);
    // This dialog has no text field, so it takes the focus itself. Its keyPressed() needs that to
    // receive Return.
    EXPECT_TRUE (view->getDialogs().getCopySwapPadDialog().hasKeyboardFocus (false));
    view->getDialogs().getCopySwapPadDialog().dismiss();
}
