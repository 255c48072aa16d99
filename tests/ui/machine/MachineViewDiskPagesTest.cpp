/*
 * Drives the disk, truncate and undo history pages of the machine's LCD as a user would, with
 * keypad digits and navigation keys, and reads the answers back from the display's character
 * cells. A menu choice opens a page or a yes/no question, the answer calls the view's verbs, and
 * the document reports start, progress and outcome back to the panel. Where a state is hard to
 * reach for real, a test replaces single functions in the master control's disk services, which
 * the pages then call instead. File choosers are answered from a scripted list. Slow work paints
 * its page first and runs later from the message loop, so tests check the first screen before
 * pumping and the outcome after.
 */
#include "ui/machine/ExportVerbs.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/ProjectVerbs.h"

#include "edit/Recorder.h"
#include "project/document/DocumentTestSupport.h"
#include "project/document/ProjectDocument.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlDiskPages.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/MasterControlTestSupport.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/machine/MachineViewTestSupport.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** The machine view as the product builds it, over a document in a folder of the test's own,
    driven through the master control's keys and read from its LCD cells. */
struct DiskPages : ::testing::Test, DocumentFixture
{
    DiskPages()
    {
        // Jobs finish inside the call that starts them, which keeps most tests short. The Record
        // Beat render test turns this off to see the page while the job is running.
        doc().setRunJobsInline (true);
        view = std::make_unique<MachineView> (p());
        // Scripted answers take the place of the native choosers. The returned state is shared
        // with the view, so a test can queue files in it and count the choosers that were opened.
        prompts = scriptPrompts (*view);
    }

    // The view refers to the processor and document of the fixture, so it is destroyed before
    // them.
    ~DiskPages() override { view.reset(); }

    MasterControlComponent& master() { return *view->getMasterControl(); }
    MenuNavigationManager& menus() { return *master().getMenuNavigationManager(); }

    /** The four lines, trailing blanks cut, leading ones kept. */
    juce::StringArray lcd()
    {
        juce::StringArray lines;
        for (int line = 0; line < ::LCDDisplayComponent::lineCount; ++line)
        {
            juce::String text;
            // Reads the cells one at a time, so the tests see what is on the display and not the
            // strings that were sent to it.
            for (int column = 0; column < ::LCDDisplayComponent::columnCount; ++column)
                text += juce::String::charToString (master().getLcd().cell (column, line));
            lines.add (text.trimEnd());
        }
        return lines;
    }

    // Trims both ends, which suits centred text. Tests that care about the column or the row
    // marker read lcd() instead.
    juce::String line (int index) { return lcd()[index].trim(); }
    // The lines are joined with a bar, so a text cannot match by running over from one line into
    // the next.
    bool shows (const juce::String& text) { return lcd().joinIntoString ("|").contains (text); }

    void type (std::initializer_list<int> digits)
    {
        for (const auto digit : digits)
        {
            // Each digit is pressed and released, so no key counts as held when the next one
            // comes.
            master().handleNumpadDigit (digit);
            master().handleNumpadRelease (digit);
        }
    }

    void nav (int key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            master().handleNavKey (key);
    }

    /** Disk 1 to 9 typed; the others, which the keypad does not reach, clicked. */
    void openDisk (int item)
    {
        if (item > 9)
        {
            // Items are numbered from 1 but selected by index from 0, so item 12 is index 11.
            menus().selectItemAt (MenuNavigationManager::columnForMenuId (MenuNavigationManager::disk), item - 1);
            return;
        }
        menus().openMenu (MenuNavigationManager::disk);
        type ({ item });
    }

    juce::String screen() { return lcd().joinIntoString ("|"); }

    /** Changes the project the way a user's edit does. */
    void makeDirty()
    {
        // Clearing the history is enough to mark the document as modified, and it leaves the pads
        // untouched. It also removes checkpoints, so a test that needs one must capture it
        // afterwards.
        doc().clearHistory();
        ASSERT_TRUE (doc().isModified());
    }

    bool anyPadHasSample()
    {
        // Covers all four banks of eight pads.
        for (int pad = 0; pad < 32; ++pad)
            if (this->pad (pad).getTree()[ids::sampleId].toString().isNotEmpty())
                return true;
        return false;
    }

    juce::File writeProject (const juce::String& name)
    {
        return saveProject (project::projectsFolder().getChildFile (name + ".tulo"), name);
    }

    std::unique_ptr<MachineView> view;
    std::shared_ptr<ScriptedMachinePrompts::Shared> prompts;
};
} // namespace

//==============================================================================
// Dispatch.

TEST_F (DiskPages, ClearAllBanksTypedAsksFirstHighlightedClearsAtOnce)
{
    giveSample (0, "test:a", 0.5f);
    openDisk (7);
    // The menu closes as the question opens, so the 9 and 7 that follow are answers and not menu
    // items.
    EXPECT_EQ (menus().getCurrentMenuId(), MenuNavigationManager::none);
    EXPECT_EQ (line (0), "Clear All Banks?");
    EXPECT_EQ (line (3), "9=Yes  7=No");
    EXPECT_TRUE (anyPadHasSample()) << "nothing is cleared before the yes";
    type ({ 9 });
    EXPECT_FALSE (anyPadHasSample());
    EXPECT_EQ (line (1), "All banks cleared");

    giveSample (0, "test:a", 0.5f);
    menus().openMenu (MenuNavigationManager::disk);
    // The highlight starts on item 1, so six steps right reach item 7. Here 9 means "select the
    // highlighted item", and it clears with no second question.
    nav (MasterControlComponent::right, 6);
    ASSERT_EQ (menus().getHighlightedItem()->number, 7);
    type ({ 9 });
    EXPECT_FALSE (anyPadHasSample()) << "the yes on the highlighted item is the only question";
    EXPECT_FALSE (master().isConfirmPageOpen());
    EXPECT_EQ (menus().getCurrentMenuId(), MenuNavigationManager::none);
    EXPECT_EQ (line (1), "All banks cleared");
}

TEST_F (DiskPages, ClearBankNamesTheActiveBankAndARefusedClearSaysNothingCleared)
{
    giveSample (16, "test:c", 0.5f);
    // A sample in bank A as well, to show that clearing bank C leaves the other banks alone.
    giveSample (0, "test:a", 0.5f);
    // Banks count from 0, so 2 is bank C, whose first pad is 16.
    p().getPadManager().setActiveBank (2);
    openDisk (6);
    EXPECT_EQ (line (0), "Clear Bank C?");

    // The export begins after the question is already on the LCD. The clear must therefore be
    // checked again at the answer, not just when the page opens.
    doc().setExporting (true);
    type ({ 9 });
    EXPECT_EQ (line (0), "Export in progress");
    EXPECT_FALSE (shows ("cleared")) << "a refused clear is no success";
    EXPECT_TRUE (pad (16).getTree()[ids::sampleId].toString().isNotEmpty());
    doc().setExporting (false);

    openDisk (6);
    type ({ 9 });
    EXPECT_EQ (line (1), "Bank C cleared");
    EXPECT_TRUE (pad (16).getTree()[ids::sampleId].toString().isEmpty());
    EXPECT_TRUE (pad (0).getTree()[ids::sampleId].toString().isNotEmpty()) << "only bank C";
}

TEST_F (DiskPages, ClearsWhileRecordingAndImportInThePlugInAreRefusedOnTheLcd)
{
    p().getRecorder().startRecording();
    ASSERT_TRUE (p().getRecorder().isRecording());
    // A recording refuses the clear before any question is asked, so no confirm page is left open
    // behind the message.
    openDisk (8);
    EXPECT_EQ (line (1), "Stop recording first");
    EXPECT_FALSE (master().isConfirmPageOpen());
    p().getRecorder().stopRecording();

    ASSERT_FALSE (p().isStandaloneWrapper());
    openDisk (12);
    EXPECT_EQ (line (1), "Import standalone");
    // The refusal is a passing message: the transient timer takes it off after 1.5 seconds.
    EXPECT_EQ (master().getTransientTimer()->getTimerInterval(), 1500);
}

TEST_F (DiskPages, TruncateOnAnEmptyPadNamesItAndKeepsTheMode)
{
    // Pad 2 is the third pad of bank A, hence "Pad A3" in the message.
    p().getPadManager().selectPad (2);
    menus().openMenu (MenuNavigationManager::setup);
    // Two digits make one item number, 19, which is truncate in the setup menu.
    type ({ 1, 9 });
    EXPECT_EQ (line (1), "No sample on Pad A3");
    EXPECT_EQ (view->getPerformanceModeManager()->getMode(), 0);
    EXPECT_EQ (menus().getCurrentMenuId(), MenuNavigationManager::setup) << "the menu stays";
    EXPECT_FALSE (menus().isHighlightActive());

    giveSample (2, "test:a", 0.5f);
    // The menu stayed open after the refusal, so the same two digits work again without reopening
    // it.
    type ({ 1, 9 });
    EXPECT_EQ (view->getPerformanceModeManager()->getMode(), PerformanceModeManager::truncate);
}

TEST_F (DiskPages, InTruncateAnEmptyPadIsRefusedAndThePadBeingCutIsSelectedAgain)
{
    giveSample (2, "test:a", 0.5f);
    giveSample (5, "test:b", 0.5f);
    // Selections reach the panel by a posted message.
    const auto select = [this] (int pad)
    {
        p().getPadManager().selectPad (pad);
        // Without the pump the panel would not yet know of the selection, and the checks after
        // each select() would read the old state.
        pumpFor (30);
    };
    select (2);
    menus().openMenu (MenuNavigationManager::setup);
    type ({ 1, 9 });
    ASSERT_EQ (view->getPerformanceModeManager()->getMode(), PerformanceModeManager::truncate);

    // The empty pad is selected for a moment, then the panel puts the selection back on pad 2, the
    // one whose sample is being cut.
    select (3);
    EXPECT_EQ (line (1), "No sample on Pad A4");
    EXPECT_EQ (p().getPadManager().getSelectedPad(), 2) << "the cut stays on the pad it edits";
    EXPECT_EQ (view->getPerformanceModeManager()->getMode(), PerformanceModeManager::truncate);

    select (5);
    EXPECT_EQ (p().getPadManager().getSelectedPad(), 5) << "a pad with a sample becomes the one cut";
    // The fallback follows the cut: after the move to pad 5 a refused selection returns there and
    // not to pad 2, where truncate began.
    select (3);
    EXPECT_EQ (p().getPadManager().getSelectedPad(), 5);
    EXPECT_EQ (view->getPerformanceModeManager()->getMode(), PerformanceModeManager::truncate);
}

TEST_F (DiskPages, OpeningAMenuAnswersNoAndAnAnswerDuringAMessageRedrawsNothing)
{
    giveSample (0, "test:a", 0.5f);
    openDisk (7);
    ASSERT_TRUE (master().isConfirmPageOpen());
    // A question left by opening a menu counts as answered with no. If it stayed open, the next 9
    // typed in the menu could clear the banks.
    menus().openMenu (MenuNavigationManager::setup);
    EXPECT_FALSE (master().isConfirmPageOpen());
    EXPECT_TRUE (anyPadHasSample());
    menus().closeMenu();

    openDisk (7);
    master().showLcdMessage ("Loaded kick.wav");
    // The message now covers the question, which is still open beneath it. The no typed next must
    // close the question without painting over the message.
    const auto before = lcd();
    type ({ 7 });
    EXPECT_FALSE (master().isConfirmPageOpen());
    EXPECT_EQ (lcd(), before) << "the message keeps the LCD until its time is up";
    EXPECT_TRUE (anyPadHasSample());
}

//==============================================================================
// Save.

TEST_F (DiskPages, TheSavePageOffersItsChoicesAndFollowsARunningSave)
{
    openDisk (1);
    EXPECT_EQ (screen(), "    Save Project|>Save As...| Save to Disk...|9=Select 0=Exit");
    nav (MasterControlComponent::right);
    EXPECT_EQ (screen(), "    Save Project| Save As...|>Save to Disk...|9=Select 0=Exit");
    // 0 leaves the page without saving.
    type ({ 0 });
    EXPECT_FALSE (master().getPageFlags().saveProjectPageActive);

    // The standalone program saves through its window: no disk choice.
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.saveToDisk = nullptr; });
    openDisk (1);
    EXPECT_EQ (line (3), "Confirm? (yes/no)");
    EXPECT_EQ (line (1), "");

    // The name is followed by a star on the LCD while the document has unsaved changes, which is
    // why it is made dirty here.
    doc().setName ("TwelveChars_");
    makeDirty();
    // Captured by reference below, so the test can move the progress while the page is open.
    float progress = 0.5f;
    // The document is not saving at all. The page believes this function, which holds the save at
    // a known point.
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.isSaving = []
                                  { return true; }; });
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.saveProgress = [&progress]
                                  { return progress; }; });
    master().onProjectSaveStarted();
    EXPECT_EQ (line (1), "Saving...");
    // The bar has 18 cells between its brackets, so a progress of 0.5 fills 9 of them.
    EXPECT_EQ (lcd()[2], "[#########.........]");
    EXPECT_EQ (line (3), "TwelveChars_*");
    nav (MasterControlComponent::left);
    EXPECT_EQ (lcd()[2], "[#########.........]") << "keys wait for the save";

    auto* timer = master().getDiskPages().getSaveProgressTimer();
    ASSERT_NE (timer, nullptr);
    // Eight ticks a second. The test calls the timer's callback by hand, so it does not depend on
    // real time.
    EXPECT_EQ (timer->getTimerInterval(), 125);
    // The progress is still 0.5, so the tick would draw the same bar. Skipping it saves repainting
    // the LCD several times a second for nothing.
    const auto repaints = master().getLcd().repaintCount();
    timer->timerCallback();
    EXPECT_EQ (master().getLcd().repaintCount(), repaints) << "a tick that changes nothing repaints nothing";
    progress = 1.0f;
    timer->timerCallback();
    EXPECT_EQ (lcd()[2], "[##################]");
}

TEST_F (DiskPages, ASaveReportsItsShortNameAndOutsideTheProjectsFolderItsPath)
{
    view->getProjectVerbs().saveProjectAsName ("ABCDEFGHIJKLM");
    ASSERT_TRUE (pumpUntil ([this]
                            { return shows ("Saved"); }));
    // The name has 13 letters and is shortened to 12 characters: 11 letters and the "~" that marks
    // a cut.
    EXPECT_EQ (line (1), "Saved ABCDEFGHIJK~");
    EXPECT_NE (master().getDiskPages().getSaveProgressTimer(), nullptr) << "the save's start reached the panel";
    EXPECT_FALSE (master().getDiskPages().getSaveProgressTimer()->isTimerRunning()) << "its end stopped the progress";

    const auto elsewhere = root.getChildFile ("OtherPlace").getChildFile ("Mix.tulo");
    // Reports a finished save directly, so no file is written. For a place outside the projects
    // folder the name moves to the first line and the second says where the file is.
    master().onProjectSaveFinished (true, elsewhere.getFullPathName());
    EXPECT_EQ (line (0), "Saved Mix");
    EXPECT_EQ (line (1), "Mix.tulo");

    master().onProjectSaveFinished (false, "Disk full\n\nno room\nthird");
    // Empty lines in the reason are dropped and the first two others are shown, so "third" does
    // not appear.
    EXPECT_EQ (screen(), "    Save failed|     Disk full|      no room|");
    EXPECT_EQ (master().getTransientTimer()->getTimerInterval(), 3000);
}

TEST_F (DiskPages, OverwriteAsksOnTheLcdYesReplacesNoKeeps)
{
    const auto target = writeProject ("Beat");
    const auto bytes = [&target]
    {
        juce::MemoryBlock block;
        target.loadFileAsData (block);
        return block;
    };
    // The content is compared byte by byte, since the name and the place of the file are the same
    // whether or not it was replaced.
    const auto before = bytes();
    // Gives the open project something the file on disk lacks, so that an overwrite must change
    // the bytes.
    giveSample (0, "test:a", 0.5f);

    view->getProjectVerbs().saveProjectAsName ("Beat");
    EXPECT_EQ (line (0), "Overwrite?");
    EXPECT_EQ (line (1), "Beat");
    type ({ 7 });
    EXPECT_EQ (bytes(), before) << "no keeps the other project";

    view->getProjectVerbs().saveProjectAsName ("Beat");
    type ({ 9 });
    ASSERT_TRUE (pumpUntil ([this]
                            { return shows ("Saved Beat"); }));
    EXPECT_NE (bytes(), before);
    EXPECT_EQ (doc().getCurrentFile(), target);
}

//==============================================================================
// Load.

TEST_F (DiskPages, TheLoadPageListsFromDiskAndTheProjectsOrSaysThereAreNone)
{
    // "From Disk" is a row of its own, so three files make the four rows counted in the page's
    // title.
    const auto files = juce::Array<juce::File> { writeProject ("One"), writeProject ("Two"), writeProject ("AVeryLongProjectName") };
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.savedProjectFiles = [files]
                                  { return files; }; });
    openDisk (2);
    EXPECT_EQ (screen(), "Load Project     1/4|>From Disk| One| Two");
    // Five steps from row 1 would pass the end. The marker stops at row 4 instead of wrapping
    // round to the top, and the list scrolls to keep it in view.
    nav (MasterControlComponent::right, 5);
    EXPECT_EQ (screen(), "Load Project     4/4| One| Two|>AVeryLongProjectN~");

    type ({ 0 });
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.savedProjectFiles = nullptr; });
    // Both sources are taken away: without openFromDisk the "From Disk" row goes too, and the list
    // is really empty.
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.openFromDisk = nullptr; });
    openDisk (2);
    EXPECT_EQ (screen(), "Load Project|No saved projects||0=Exit");
    // With no row to select, 9 does nothing and the page stays open.
    type ({ 9 });
    EXPECT_TRUE (master().getPageFlags().loadProjectPageActive);
}

TEST_F (DiskPages, FromDiskRunsTheWindowsOpenFlowWhereTheWindowSetsOne)
{
    auto opened = 0;
    MachineHostFlows flows;
    // A host window that supplies its own open flow takes over the whole step, so the machine must
    // not show a second chooser.
    flows.hostOpenProjectOverride = [&opened]
    { ++opened; };
    view->setHostFlows (std::move (flows));
    openDisk (2);
    ASSERT_TRUE (shows (">From Disk"));
    type ({ 9 });
    EXPECT_EQ (opened, 1);
    EXPECT_TRUE (prompts->choosers.empty()) << "the machine's own chooser stays shut";
}

TEST_F (DiskPages, UnsavedChangesAskBeforeTheLoadWhichPaintsLoadingFirst)
{
    const auto file = writeProject ("Other");
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.savedProjectFiles = [file]
                                  { return juce::Array<juce::File> { file }; }; });
    // A name different from the file's, so the document's name tells whether the load has happened
    // yet.
    doc().setName ("Mine");
    makeDirty();
    openDisk (2);
    // Moves past "From Disk" to the first project.
    nav (MasterControlComponent::right);
    type ({ 9 });
    EXPECT_EQ (line (0), "Discard changes?");
    EXPECT_EQ (line (1), "Other");
    // Tempo answers no, and the list comes back with its marker still on the same project.
    nav (MasterControlComponent::tempo);
    EXPECT_EQ (lcd()[2], ">Other") << "no goes back to the list";

    // The first Enter selects the project and brings the question back, the second answers yes.
    nav (MasterControlComponent::enter);
    nav (MasterControlComponent::enter);
    EXPECT_EQ (line (1), "Loading");
    EXPECT_EQ (line (2), "Other");
    EXPECT_TRUE (master().isLoading());
    // The work is put off until "Loading" has been painted. Done at once, it would block the
    // message loop and the old page would stay on the display.
    EXPECT_EQ (doc().getName(), "Mine") << "the load waits for the painted LCD";
    ASSERT_TRUE (pumpUntil ([this]
                            { return shows ("Loaded Other"); }));
    EXPECT_FALSE (master().isLoading());
    EXPECT_FALSE (master().getPageFlags().loadProjectPageActive);
}

TEST_F (DiskPages, AFailedLoadKeepsThePageAndShowsWhyForThreeSeconds)
{
    // Nothing has been saved in this test, so the folder may not exist yet.
    ASSERT_TRUE (project::projectsFolder().createDirectory());
    const auto broken = project::projectsFolder().getChildFile ("Broken.tulo");
    ASSERT_TRUE (broken.replaceWithText ("not a project"));
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.savedProjectFiles = [broken]
                                  { return juce::Array<juce::File> { broken }; }; });
    openDisk (2);
    nav (MasterControlComponent::right);
    type ({ 9 });
    ASSERT_TRUE (pumpUntil ([this]
                            { return shows ("Load failed"); }));
    EXPECT_EQ (line (0), "Load failed");
    // The wording of the reason is left open. What matters is that one is given.
    EXPECT_NE (line (1), "");
    EXPECT_EQ (master().getTransientTimer()->getTimerInterval(), 3000);
    // The page stays open so that another project can be chosen once the message is gone.
    EXPECT_TRUE (master().getPageFlags().loadProjectPageActive);
    EXPECT_FALSE (master().isLoading());
}

TEST_F (DiskPages, AnSp12ImageImportsInStagesThatPaintFirst)
{
    giveSample (0, "test:a", 0.5f);
    const auto image = root.getChildFile ("kit.sp12");
    // The image to import is made by the document's own export, so the test needs no file from
    // elsewhere.
    ASSERT_TRUE (doc().exportSp12 (image).ok);
    // Lets messages posted by the export run out before the import starts to use the LCD.
    pumpFor (50);

    view->getProjectVerbs().openFileNow (image);
    EXPECT_EQ (line (1), "LOADING SEQUENCES");
    EXPECT_TRUE (master().isLoading());
    // The second stage can be over between two looks at the display, so its end is accepted as
    // well.
    ASSERT_TRUE (pumpUntil ([this]
                            { return line (2) == "LOADING SOUNDS" || shows ("Loaded"); }));
    ASSERT_TRUE (pumpUntil ([this]
                            { return shows ("Loaded"); },
                            10000));
    EXPECT_FALSE (master().isLoading());
    EXPECT_EQ (static_cast<int> (p().getSettingsStore().get (ids::sp1200Mode)), 2) << "a raw image is the Reissue's";
}

//==============================================================================
// The disk job page.

TEST_F (DiskPages, TheDiskJobPageShowsTheRecordBeatClockOrTheBarAndTheOutcome)
{
    juce::int64 position = 0;
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.recordBeatPosition = [&position]
                                  { return position; }; });
    int cancels = 0;
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.cancelExport = [&cancels]
                                  { ++cancels; }; });
    master().onExportStarted ("Record Beat", "FifteenCharsXYZ_LongerDetail");
    // A position of 0 means that the capture still waits for the beat. The detail is cut to 18
    // characters, 17 of its own and the "~".
    EXPECT_EQ (screen(), "    Record Beat|     Press Play| FifteenCharsXYZ_L~|0=Cancel");

    // A positive position is one more than the seconds recorded, as 0 is taken by waiting: 66 is
    // 65 seconds, shown as 01:05, and 3601 is a full hour, shown as 60:00 since minutes do not
    // roll over. -2 stands for the end, while the file is being finished.
    const std::pair<juce::int64, const char*> clock[] = { { 66, "REC 01:05" }, { 3601, "REC 60:00" }, { -2, "Finishing..." } };
    for (const auto& [status, text] : clock)
    {
        position = status;
        master().getDiskPages().getDiskJobTimer()->timerCallback();
        EXPECT_EQ (line (1), text) << status;
    }

    // A tick that changes nothing repaints nothing.
    const auto repaints = master().getLcd().repaintCount();
    master().getDiskPages().getDiskJobTimer()->timerCallback();
    EXPECT_EQ (master().getLcd().repaintCount(), repaints);

    // With no record position to ask for, the page falls back on the export's progress and draws a
    // bar, half of whose 18 cells are filled.
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.recordBeatPosition = nullptr; });
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.exportProgress = []
                                  { return 0.5f; }; });
    master().getDiskPages().getDiskJobTimer()->timerCallback();
    EXPECT_EQ (lcd()[1], "[#########.........]");

    nav (MasterControlComponent::tempo);
    // Cancelling is a request. The page stays up until the job itself reports its end, as it does
    // in the next step.
    EXPECT_EQ (cancels, 1);
    EXPECT_TRUE (master().getPageFlags().diskJobPageActive) << "the job's end closes the page";
    master().onExportFinished (false, true, {}, {}, {});
    EXPECT_EQ (line (0), "Export cancelled");
    EXPECT_FALSE (master().getPageFlags().diskJobPageActive);
    EXPECT_FALSE (master().getDiskPages().getDiskJobTimer()->isTimerRunning());

    master().onExportFinished (true, false, "FifteenCharsXY", "4 stems", {});
    // The name takes what is left of the 20 columns after "Exported ": ten letters and the "~".
    EXPECT_EQ (line (0), "Exported FifteenCha~");
    EXPECT_EQ (line (1), "4 stems");
    master().onExportFinished (false, false, {}, {}, "one\ntwo\nthree");
    // The heading is followed by at most two lines of the reason, so "three" is left out.
    EXPECT_EQ (screen(), "   Export failed|        one|        two|");
}

TEST_F (DiskPages, AnExportFromTheFaceShowsItsPageAndItsOutcome)
{
    giveSample (0, "test:a", 0.5f);
    p().getPadManager().selectPad (0);
    // Sends the export into the test's own folder.
    doc().setExportFolderOverride (root.getFullPathName());
    juce::StringArray pagesSeen;
    openDisk (3);
    EXPECT_EQ (screen(), "     Export Pad|         A1||   Confirm? (y/n)");
    type ({ 9 });
    // Waits for either outcome, so a failed export ends the wait at once and the check below
    // prints the screen that says why.
    ASSERT_TRUE (pumpUntil ([this]
                            { return shows ("Exported") || shows ("Export failed"); },
                            10000));
    EXPECT_EQ (line (0), "Exported A1") << screen();
    EXPECT_FALSE (master().getPageFlags().diskJobPageActive);
    EXPECT_FALSE (master().getDiskPages().getDiskJobTimer() != nullptr && master().getDiskPages().getDiskJobTimer()->isTimerRunning());
}

TEST_F (DiskPages, RecordBeatFromTheFaceShowsItsProgressWhileItRendersThenItsOutcome)
{
    p().prepareToPlay (44100.0, 512);
    // Chooses the offline render instead of capturing what is played, so no transport has to run.
    p().getSettingsStore().set (ids::exportRealtimeCapture, false);
    giveSample (0, "test:a", 0.5f);
    // One bar with a single hit on pad 0 is enough to render, and keeps the job short.
    auto& segment = p().getSequencerModel().getSegment (1);
    segment.setLengthBars (1);
    SequencerEvent hit;
    hit.eventPad = 0;
    // Takes the next free id and moves the model's counter on, so no later event gets the same
    // one.
    hit.eventId = p().getSequencerModel().nextEventId++;
    segment.addEvent (hit);
    // The render runs on the document's own thread, as it does for a user.
    doc().setRunJobsInline (false);
    const auto target = root.getChildFile ("Take.wav");
    prompts->chosenFiles.push_back (target);

    openDisk (4);
    EXPECT_EQ (line (0), "Record Beat");
    type ({ 9 });
    ASSERT_EQ (prompts->choosers.size(), 1u);
    // Checked before any pumping: the render is on its own thread, and its end can reach the panel
    // once the message loop runs.
    ASSERT_TRUE (master().getPageFlags().diskJobPageActive);
    EXPECT_EQ (line (0), "Record Beat");
    EXPECT_TRUE (lcd()[1].startsWith ("[") && lcd()[1].endsWith ("]")) << "an offline render shows its bar: " << lcd()[1];
    EXPECT_EQ (line (2), "Take");
    EXPECT_EQ (lcd()[3], "0=Cancel");
    ASSERT_NE (master().getDiskPages().getDiskJobTimer(), nullptr);
    EXPECT_TRUE (master().getDiskPages().getDiskJobTimer()->isTimerRunning());
    EXPECT_EQ (master().getDiskPages().getDiskJobTimer()->getTimerInterval(), 125);

    ASSERT_TRUE (pumpUntil ([this]
                            { return shows ("Exported") || shows ("Export failed"); },
                            20000));
    EXPECT_EQ (line (0), "Exported Take") << screen();
    EXPECT_FALSE (master().getPageFlags().diskJobPageActive);
    EXPECT_FALSE (master().getDiskPages().getDiskJobTimer()->isTimerRunning());
    // A plain WAV header takes 44 bytes, so a larger file holds sound and not just a header.
    EXPECT_GT (target.getSize(), 44) << "a real beat was written";
    // The LCD can show the outcome before the document has let go of the job. Waiting here keeps
    // releaseResources() from running under it.
    ASSERT_TRUE (pumpUntil ([this]
                            { return ! doc().isExporting(); }));
    p().releaseResources();
}

// A second export chosen while a Record Beat waits for the beat says why over its page, and
// the page comes back with its way out.
TEST_F (DiskPages, AnExportRefusedWhileRecordBeatWaitsGivesItsPageBack)
{
    p().prepareToPlay (44100.0, 512);
    // Real-time capture arms the export and then waits for the transport, which this test never
    // starts.
    p().getSettingsStore().set (ids::exportRealtimeCapture, true);
    giveSample (0, "test:a", 0.5f, 26040);
    prompts->chosenFiles.push_back (root.getChildFile ("Armed.wav"));
    openDisk (4);
    type ({ 9 });
    ASSERT_EQ (line (1), "Press Play");

    // The armed capture counts as an export in progress, so this one is turned down with its
    // reason shown over the page.
    view->getExportVerbs().exportMixdownVerb();
    EXPECT_EQ (line (0), "Cannot export");
    EXPECT_EQ (line (1), "Capture is armed");
    // The page's own redraws leave the reason its time.
    pumpFor (1000);
    EXPECT_EQ (line (1), "Capture is armed") << screen();
    ASSERT_TRUE (pumpUntil ([this]
                            { return line (1) == "Press Play"; },
                            10000))
        << screen();
    // The refusal must leave the first export as it was: still armed, and still able to be
    // cancelled from its page.
    EXPECT_TRUE (doc().isCaptureArmed());
    type ({ 0 });
    EXPECT_TRUE (pumpUntil ([this]
                            { return shows ("Export cancelled"); },
                            10000))
        << screen();
}

// The user's way out of a Record Beat that waits for the beat: "0" on its page. What the
// capture had open goes, the LCD says so, and the next Record Beat captures to its end.
TEST_F (DiskPages, ZeroCancelsAnArmedRecordBeatAndTheNextOneRecordsToItsEnd)
{
    p().prepareToPlay (44100.0, 512);
    p().getSettingsStore().set (ids::exportRealtimeCapture, true);
    giveSample (0, "test:a", 0.5f, 26040);
    auto& transport = engine().getInternalTransport();
    // Lists temporary files in the folder of the targets. The capture writes beside its target, so
    // a file found here is one that is still open or was never cleaned up.
    const auto leftBehind = [this]
    { return root.findChildFiles (juce::File::findFiles, false, "*_temp*"); };
    // Stands in for the audio device: sets the transport's state, then hands over blocks one by
    // one and pumps after each, so that work posted to the message loop keeps up.
    const auto play = [this, &transport] (bool playing, int blocks)
    {
        transport.playing.store (playing);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            // processBlock() writes its output into the same buffer, so each block starts from
            // silence.
            buffer.clear();
            p().processBlock (buffer, midi);
            pumpFor (2);
        }
    };

    const auto armed = root.getChildFile ("Armed.wav");
    prompts->chosenFiles.push_back (armed);
    openDisk (4);
    type ({ 9 });
    ASSERT_TRUE (master().getPageFlags().diskJobPageActive);
    EXPECT_EQ (line (1), "Press Play");
    EXPECT_EQ (lcd()[3], "0=Cancel");
    // Cancelling before the temporary file exists would prove nothing about its removal, so the
    // test waits until there is exactly one.
    ASSERT_TRUE (pumpUntil ([&leftBehind]
                            { return leftBehind().size() == 1; }))
        << "the capture waits with its file open beside the target";

    type ({ 0 });
    ASSERT_TRUE (pumpUntil ([this]
                            { return shows ("Export cancelled"); },
                            10000))
        << screen();
    EXPECT_FALSE (master().getPageFlags().diskJobPageActive);
    EXPECT_TRUE (leftBehind().isEmpty());
    // The target's own name is not used before the capture is complete, so a cancelled take leaves
    // nothing under it.
    EXPECT_FALSE (armed.exists());
    // The document must not still count itself as exporting, or the second Record Beat below would
    // be refused.
    EXPECT_TRUE (doc().checkExportAllowed().ok);

    const auto take = root.getChildFile ("Take.wav");
    prompts->chosenFiles.push_back (take);
    openDisk (4);
    type ({ 9 });
    ASSERT_TRUE (master().getPageFlags().diskJobPageActive) << screen();
    // 40 blocks of 512 samples at 44.1 kHz are a little under half a second of playing, which
    // starts the armed capture.
    play (true, 40);
    ASSERT_TRUE (pumpUntil ([this]
                            { return doc().isCaptureRecording(); }));
    play (true, 20);
    // The last blocks come with the transport stopped, so the capture also sees the end of the
    // playing.
    play (false, 4);
    // "cancelled" is among the outcomes so that a take cut short by the earlier cancel fails at
    // once and not after the whole wait.
    ASSERT_TRUE (pumpUntil ([this]
                            { return shows ("Exported") || shows ("Export failed") || shows ("cancelled"); },
                            20000));
    EXPECT_EQ (line (0), "Exported Take") << screen();
    EXPECT_GT (take.getSize(), 44) << "the second take was written";
    EXPECT_TRUE (leftBehind().isEmpty());
    EXPECT_TRUE (doc().checkExportAllowed().ok);
    p().releaseResources();
}

//==============================================================================
// Undo history.

TEST_F (DiskPages, TheHistoryPageCountsFormatsAndClears)
{
    openDisk (15);
    EXPECT_EQ (screen(), "Undo History|No history||0=Exit");
    // With no rows neither clear (7) nor restore (9) has anything to act on, so no question may
    // open.
    type ({ 7, 9 });
    EXPECT_FALSE (master().isConfirmPageOpen());
    type ({ 0 });
    EXPECT_FALSE (master().getPageFlags().undoHistoryPageActive);

    std::vector<tulo::UndoHistoryRow> rows;
    for (int i = 1; i <= 12; ++i)
        rows.push_back ({ 100 + i, 0, "Step " + juce::String (i), true });
    // Too long for a line, to show where a label is cut: 15 letters and the "~" after the row's
    // number.
    rows[2].label = "abcdefghijklmnopqrstuvwxyz0123";
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.historyRows = [&rows]
                                  { return rows; }; });
    openDisk (15);
    EXPECT_EQ (lcd()[3], " 3 abcdefghijklmno~");
    // A false flag marks a checkpoint whose audio is missing. Its "!" takes one column, so the
    // label loses another letter.
    rows[2].flag = false;
    // The page works from rows it has fetched, so a change in the list shows after a reload and a
    // redraw.
    master().reloadHistoryRows();
    master().showUndoHistoryPage();
    EXPECT_EQ (lcd()[3], " 3 abcdefghijklmn~!");
    // Five steps from row 1 select row 6. The list scrolls just far enough to keep it on the
    // bottom line.
    nav (MasterControlComponent::right, 5);
    EXPECT_EQ (lcd()[0], "Undo History    6/12");
    EXPECT_EQ (lcd()[3], ">6 Step 6");

    // The clear question counts the checkpoints in words, so one and two are both tried for the
    // singular and the plural.
    rows.resize (1);
    master().reloadHistoryRows();
    type ({ 7 });
    EXPECT_EQ (line (1), "1 checkpoint");
    nav (MasterControlComponent::tempo);
    rows.resize (2, rows[0]);
    master().reloadHistoryRows();
    type ({ 7 });
    EXPECT_EQ (line (1), "2 checkpoints");
}

TEST_F (DiskPages, ARestorePaintsRestoringThenClosesOrKeepsThePageWithWhy)
{
    giveSample (0, "test:a", 0.5f);
    ASSERT_TRUE (p().captureCheckpoint ("Before clear").has_value());
    pumpFor (50);
    // Empties the pad after the checkpoint, so its sample can come back through the restore and in
    // no other way.
    pad (0).assignSampleId ({});
    openDisk (15);
    ASSERT_EQ (line (1), ">1 Before clear");
    type ({ 9 });
    EXPECT_EQ (line (0), "Restore?");
    EXPECT_EQ (line (1), "1 Before clear");
    type ({ 9 });
    // As with a load, the restore waits until this page is painted. The flag read below is up for
    // as long as it is pending.
    EXPECT_EQ (line (1), "Restoring");
    EXPECT_EQ (line (2), "Before clear");
    EXPECT_TRUE (master().getDiskPages().isUndoHistoryRestoring());
    ASSERT_TRUE (pumpUntil ([this]
                            { return shows ("Restored"); }));
    EXPECT_FALSE (master().getPageFlags().undoHistoryPageActive);
    EXPECT_TRUE (pad (0).getTree()[ids::sampleId].toString().isNotEmpty()) << "the pad's sound is back";

    openDisk (15);
    type ({ 9 });
    // Removes the checkpoint between the question and the yes. The restore must look it up again
    // and report that it is gone, not act on the row the page still shows.
    doc().clearHistory(); // the row is gone under the page
    type ({ 9 });
    ASSERT_TRUE (pumpUntil ([this]
                            { return ! master().getDiskPages().isUndoHistoryRestoring(); }));
    EXPECT_EQ (line (0), "No such checkpoint");
    EXPECT_EQ (master().getTransientTimer()->getTimerInterval(), 2000);
    // After a failure the page stays, so another row can be tried. A successful restore closes it.
    EXPECT_TRUE (master().getPageFlags().undoHistoryPageActive);

    // The row is present but its flag is false, so choosing it is refused with a message before
    // the "Restore?" question is asked.
    tulo::test::changeServices (master(), &tulo::MasterControlServices::disk, [&] (auto& services)
                                { services.historyRows = []
                                  { return std::vector<tulo::UndoHistoryRow> { { 7, 0, "Lost audio", false } }; }; });
    master().reloadHistoryRows();
    type ({ 9 });
    EXPECT_EQ (line (0), "Checkpoint audio");
    EXPECT_EQ (line (1), "missing");
    EXPECT_FALSE (master().isConfirmPageOpen());
}
