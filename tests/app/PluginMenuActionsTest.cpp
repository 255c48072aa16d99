/*
 * Sends menu commands to the plug-in editor, through the menu model's item ids or through
 * PluginMenuActions directly, and checks what they change in the processor, the settings and the
 * view. Tests that need an editor build an EditorFixture of their own. Where a command may ask
 * something, scriptPrompts has to be installed first; it records the boxes and choosers, and the
 * test answers a box from that record. Undo steps are counted with an edit that changes nothing
 * else.
 */
#include "PluginEditorTestSupport.h"
#include "ui/machine/ProjectVerbs.h"

#include "edit/EditHistory.h"
#include "project/document/ProjectDocument.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/MachineViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using tulo::test::EditorFixture;
using Actions = PluginEditor::PluginMenuActions;

/** An edit that counts how often it was undone. */
struct CountedEdit : juce::UndoableAction
{
    // The counter belongs to the test and is written only by undo, so it has to outlive the last
    // undo.
    explicit CountedEdit (int& undoneCount) : undone (undoneCount) {}
    // Both calls report success because JUCE's UndoManager keeps only an action that was
    // performed, and clears its history when an undo fails.
    bool perform() override { return true; }
    bool undo() override
    {
        ++undone;
        return true;
    }
    int& undone;
};

TEST (PluginMenuActions, TheModelIsMadeOnceInPluginModeAndReadsTheCurrentState)
{
    EditorFixture f;
    // This has to come before the first getOrCreateMenuModel, which is what makes the model.
    EXPECT_EQ (f.editor->getMenuModel(), nullptr);
    auto& model = f.editor->getOrCreateMenuModel();
    EXPECT_TRUE (model.pluginMode);
    EXPECT_EQ (&f.editor->getOrCreateMenuModel(), &model);
    EXPECT_EQ (model.getMenuBarNames(), juce::StringArray ({ "File", "Edit", "View", "Options", "Help" }));

    // The provider is asked before and after the edit: an answer stored when the model was made
    // would still be false the second time.
    EXPECT_FALSE (model.undoStateProvider().canUndo);
    int undone = 0;
    f.p().getEditHistory().perform (new CountedEdit (undone), 0, "Set Pan");
    EXPECT_TRUE (model.undoStateProvider().canUndo);
    EXPECT_TRUE (model.projectStateProvider().isUntitled);
}

TEST (PluginMenuActions, AHistoryEntryBeyondTheStepsLeftUndoesWhatThereIs)
{
    EditorFixture f;
    auto& history = f.p().getEditHistory();
    int undone = 0;
    history.perform (new CountedEdit (undone), 0, "Set Pan");
    history.perform (new CountedEdit (undone), 1, "Set Pitch");

    // 8194: three steps above "- Current -".
    f.editor->getOrCreateMenuModel().menuItemSelected (AppMenuBarModel::firstUndoStepId + 2, 0);
    // Offset 0 stands for one step, so offset 2 asks for three. The history holds two edits, so
    // the count stops at 2 and both are left to redo.
    EXPECT_EQ (undone, 2);
    EXPECT_FALSE (history.getUndoManager().canUndo());
    EXPECT_TRUE (history.getUndoManager().canRedo());
}

TEST (PluginMenuActions, MenuViewsMapToTheMachineViewsIds)
{
    // The position is the menu index and the value the view id: index 5 gives view 7. Each id from
    // 0 to 9 occurs once.
    const int expected[] = { 0, 1, 9, 2, 3, 7, 4, 5, 8, 6 };
    for (int index = 0; index < 10; ++index)
        EXPECT_EQ (Actions::viewIdForMenuIndex (index), expected[index]) << index;
    EXPECT_EQ (Actions::viewIdForMenuIndex (8), 8); // Sample Library
    EXPECT_EQ (Actions::viewIdForMenuIndex (2), 9); // Waveform Editor
    // An index past the end or below zero gives 0, the same id as the first menu entry.
    EXPECT_EQ (Actions::viewIdForMenuIndex (10), 0);
    EXPECT_EQ (Actions::viewIdForMenuIndex (-1), 0);

    // No view exists yet to open.
    EditorFixture f;
    // openView reports the refusal by its result. The menu call after it has no result to check;
    // it only has to return.
    EXPECT_FALSE (f.view().openView (8, 3, nullptr));
    f.editor->getOrCreateMenuModel().menuItemSelected (AppMenuBarModel::firstViewId + 8, 0);
}

TEST (PluginMenuActions, TheAboutBoxNamesTheVersionAndTheMaker)
{
    // The version is written out, so this text has to change together with it.
    EXPECT_EQ (Actions::aboutText(), "Tulo 3.0.0\nQuorin Systems, Inc.");
}

TEST (PluginMenuActions, NewProjectWaitsForARunningPromptAndTheReissueStartsVariantTwo)
{
    EditorFixture f;
    Actions actions (*f.editor);

    // An unchanged project needs no prompt: the Reissue's fresh project at once.
    actions.newSp1200ProjectRequested (2);
    EXPECT_EQ (static_cast<int> (f.settings().get (tulo::ids::sp1200Mode)), 2);

    // With unsaved work the prompt runs; New Project does nothing more meanwhile.
    const auto asked = tulo::test::scriptPrompts (f.view());
    // The prompts are scripted before the project is marked as changed and the request made, so
    // the box lands in the record.
    f.p().getProjectDocument()->markExternalEdit();
    actions.newSp1200ProjectRequested (1);
    ASSERT_EQ (asked->boxes.size(), 1u);
    EXPECT_EQ (asked->boxes.front().box.title, "Enable SP-1200 Mode");
    EXPECT_TRUE (f.view().getProjectVerbs().isFreshProjectPromptRunning());
    actions.newProjectRequested();
    actions.newSp1200ProjectRequested (2);
    // Still one box: both later requests were dropped, not queued. The setting was 2 before the
    // prompt, so the 1 found below comes from the request that was answered.
    EXPECT_EQ (asked->boxes.size(), 1u);

    asked->boxes.front().answer (1); // "No": the changes go
    EXPECT_FALSE (f.view().getProjectVerbs().isFreshProjectPromptRunning());
    EXPECT_EQ (static_cast<int> (f.settings().get (tulo::ids::sp1200Mode)), 1);
    // Even pads get 7 and odd pads 8: pad 30 gives 7, pad 31 gives 8.
    for (int pad : { 0, 1, 30, 31 })
        EXPECT_EQ (static_cast<int> (f.p().getPadManager().getPadParametersByIndex (pad)->getTree().getProperty (tulo::ids::channelAssignment)), pad % 2 == 0 ? 7 : 8) << pad;
}

TEST (PluginMenuActions, AHostOverrideTakesNewProject)
{
    EditorFixture f;
    int overrides = 0;
    // This is a copy: one member is replaced and the whole is set again, so the other flows stay
    // as they were.
    auto flows = f.view().getHostFlows();
    flows.hostNewProjectOverride = [&overrides]
    { ++overrides; };
    f.view().setHostFlows (std::move (flows));
    Actions actions (*f.editor);
    actions.newProjectRequested();
    actions.newSp1200ProjectRequested (2);
    // Two requests, one call: only the plain New Project goes to the override.
    EXPECT_EQ (overrides, 1);
    EXPECT_FALSE (f.view().getProjectVerbs().isFreshProjectPromptRunning());
}

TEST (PluginMenuActions, LoadSampleAsksForAFileForTheSelectedPadOnceTheLcdsQuestionIsLeft)
{
    EditorFixture f;
    const auto asked = tulo::test::scriptPrompts (f.view());
    auto& model = f.editor->getOrCreateMenuModel();
    // Pad names count in banks of eight from A: 17 is 2 * 8 + 1, so the second pad of the third
    // bank, C2.
    f.p().getPadManager().selectPad (17);

    // The question waiting for the keypad is answered no first: the chooser's keys are its own.
    auto answeredNo = false;
    f.view().getMasterControl()->showConfirmPage ("Title", "Detail", {}, [&answeredNo]
                                                  { answeredNo = true; });
    model.menuItemSelected (AppMenuBarModel::loadSampleId, 0);
    EXPECT_TRUE (answeredNo);
    EXPECT_FALSE (f.view().getMasterControl()->isEntryActive());
    ASSERT_EQ (asked->choosers.size(), 1u);
    EXPECT_EQ (asked->choosers.front().title, "Load sample to pad C2");
}

TEST (PluginMenuActions, StoreAndNewsOpenTheirPanels)
{
    EditorFixture f;
    auto& model = f.editor->getOrCreateMenuModel();
    model.menuItemSelected (AppMenuBarModel::storeId, 0);
    EXPECT_TRUE (f.editor->getStorePanel().isVisible());
    // The store is closed before the news item is chosen, so the two panels are checked one at a
    // time.
    f.editor->closeStorePanel (false);
    model.menuItemSelected (AppMenuBarModel::newsId, 0);
    EXPECT_TRUE (f.editor->getNewsOverlay()->isVisible());
}
} // namespace
