/*
 * Drives the standalone window through a WindowFixture and checks its title, stored bounds, keys,
 * exports, project files and, above all, the flow that guards unsaved changes. A request made on
 * the window may put a box or a file chooser into f.prompts; the test reads it there and replies
 * with answer() or choose(), which also takes that prompt out of its queue. The reply moves the
 * flow between idle, asking and waitingForSave, and f.quits counts the quits that went through.
 * Saves end later than the call that starts them, so tests pump messages before they check the
 * outcome.
 */
#include "app/StandaloneWindow.h"

#include "WindowFixture.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/SettingsStore.h"
#include "project/document/ProjectFolders.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace tulo::test
{
namespace
{
    using Flow = project::UnsavedChangesFlow;
} // namespace

TEST (StandaloneWindow, TheTitleFollowsTheProjectNameAndItsUnsavedChanges)
{
    {
        // The block ends this fixture before the next one is built, so two windows never exist at
        // once here.
        WindowFixture f;
        EXPECT_EQ (f.window->getName(), "Untitled - Tulo Studio");
        // The star comes straight after the name and is expected without pumping, unlike the title
        // after a save below.
        f.makeDirty();
        EXPECT_EQ (f.window->getName(), "Untitled* - Tulo Studio");

        const auto file = f.saveAs ("Beat");
        ASSERT_TRUE (file.existsAsFile());
        // Polled, because the save that gives the project its name and clears the star may finish
        // only while messages are pumped.
        EXPECT_TRUE (pumpUntil ([&f]
                                { return f.window->getName() == "Beat - Tulo Studio"; }))
            << f.window->getName();
        EXPECT_TRUE (f.p().getExplicitSaveMarker());
        EXPECT_EQ (f.window->getRecentProjects().getFirst(), file);
    }
    {
        WindowFixture f (false);
        EXPECT_EQ (f.window->getName(), "Tulo Studio");
    }
}

TEST (StandaloneWindow, StoredBoundsAreClampedKeptOrCentred)
{
    // The bounding box of the full area of all displays, taskbars included. It is empty on a
    // machine without a display, which the position check below has to allow for.
    const auto display = juce::Desktop::getInstance().getDisplays().getRectangleList (false).getBounds();
    struct Case
    {
        int x, y, w, h;
        juce::Rectangle<int> expectedSize;
        bool kept; // placed where stored; else centred
    };
    // The first case breaks both size limits: 5000 wide comes down to 2234 and 100 high goes up to
    // 420, while the position stays. The next two show that -1 means "nothing stored" only when
    // both coordinates have it: (-1, 300) is a real position, (-1, -1) is centred. The last lies
    // 4000 pixels right of the rightmost display, so its position is given up but its size is
    // kept.
    const Case cases[] = {
        { 10, 20, 5000, 100, { 2234, 420 }, true },
        { -1, 300, 900, 700, { 900, 700 }, true },
        { -1, -1, 900, 700, { 900, 700 }, false },
        { display.getRight() + 4000, 10, 900, 700, { 900, 700 }, false },
    };
    for (const auto& c : cases)
    {
        WindowFixture f;
        f.properties.setValue ("windowX", c.x);
        f.properties.setValue ("windowY", c.y);
        f.properties.setValue ("windowWidth", c.w);
        f.properties.setValue ("windowHeight", c.h);
        // The window already exists when the values are set, so the restore has to be called by
        // hand to read them.
        f.window->restoreWindowState();
        const auto bounds = f.window->getBounds();
        EXPECT_EQ (bounds.getWidth(), c.expectedSize.getWidth()) << c.x << "," << c.y;
        EXPECT_EQ (bounds.getHeight(), c.expectedSize.getHeight()) << c.x << "," << c.y;
        // Without a display there is nothing to judge a stored position against, so only the size
        // is checked then.
        if (c.kept && ! display.isEmpty())
        {
            EXPECT_EQ (bounds.getPosition(), juce::Point<int> (c.x, c.y));
        }
        else if (! c.kept)
        {
            EXPECT_NE (bounds.getPosition(), juce::Point<int> (c.x, c.y));
        }
    }
}

TEST (StandaloneWindow, SavedWindowStateKeepsWhatOthersWroteMeanwhile)
{
    WindowFixture f;
    // The position and size differ in all four numbers, so a swapped key would show up in the
    // checks below.
    f.window->setBounds (40, 50, 700, 500);
    {
        // Another writer of the settings file, after this window read it.
        juce::PropertiesFile other (SettingsStore::makeOptions());
        other.setValue ("written-meanwhile", "yes");
        ASSERT_TRUE (other.save());
    }
    // The window's own view of the settings is older than the file by now. Writing that view back
    // whole would lose the other writer's key, so the save has to keep what is on disk and change
    // only the window's values.
    f.window->saveWindowState();

    // A new object reads the file itself, so the checks see what was stored and not a value cached
    // by the window.
    juce::PropertiesFile reread (SettingsStore::makeOptions());
    EXPECT_EQ (reread.getValue ("written-meanwhile"), "yes");
    EXPECT_EQ (reread.getIntValue ("windowX"), 40);
    EXPECT_EQ (reread.getIntValue ("windowY"), 50);
    EXPECT_EQ (reread.getIntValue ("windowWidth"), 700);
    EXPECT_EQ (reread.getIntValue ("windowHeight"), 500);
    // The fallback is true, so a key that was never written fails the check instead of passing as
    // false.
    EXPECT_FALSE (reread.getBoolValue ("windowFullscreen", true));
}

TEST (StandaloneWindow, F11TogglesFullscreenAndBackCtrlF11DoesNothing)
{
    WindowFixture f;
    f.window->setBounds (30, 40, 800, 600);
    // False means the window did not use the key, which leaves it free for others. The modifier
    // has to be compared as well as the key code for this to hold.
    EXPECT_FALSE (f.window->keyPressed (juce::KeyPress (juce::KeyPress::F11Key, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (f.window->isInFullscreen());

    EXPECT_TRUE (f.window->keyPressed (juce::KeyPress (juce::KeyPress::F11Key)));
    EXPECT_TRUE (f.window->isInFullscreen());
    EXPECT_TRUE (f.window->keyPressed (juce::KeyPress (juce::KeyPress::F11Key)));
    EXPECT_FALSE (f.window->isInFullscreen());
    // Leaving fullscreen has to bring back the bounds from before it, not just clear the flag.
    EXPECT_EQ (f.window->getBounds(), juce::Rectangle<int> (30, 40, 800, 600));
    EXPECT_FALSE (f.window->keyPressed (juce::KeyPress ('a')));
}

TEST (StandaloneWindow, TheAudioSettingsDialogShowsTheDevicesOutputsOnly)
{
    juce::AudioDeviceManager manager;
    juce::DialogWindow::LaunchOptions options;
    StandaloneWindow::makeAudioSettingsDialog (options, manager, 0);
    EXPECT_EQ (options.dialogTitle, "Audio/MIDI Settings");
    EXPECT_EQ (options.dialogBackgroundColour, juce::Colour (0xff555555));
    EXPECT_TRUE (options.escapeKeyTriggersCloseButton);
    EXPECT_TRUE (options.useNativeTitleBar);
    EXPECT_FALSE (options.resizable);
    // get() only looks at the content; options still owns the component, so the test must not
    // delete it.
    auto* selector = dynamic_cast<juce::AudioDeviceSelectorComponent*> (options.content.get());
    ASSERT_NE (selector, nullptr);
    // Compares addresses: the selector has to work on the caller's manager, as a device chosen in
    // another one would not reach the caller.
    EXPECT_EQ (&selector->deviceManager, &manager);
    EXPECT_EQ (selector->getWidth(), 500);
}

//==============================================================================
TEST (StandaloneWindowFlow, ACleanProjectRunsTheCommandAtOnceADirtyOneAsks)
{
    WindowFixture f;
    f.window->openProjectRequested();
    ASSERT_EQ (f.prompts.choosers.size(), 1u);
    EXPECT_EQ (f.prompts.choosers.front().chooser.title, "Open Project");
    EXPECT_TRUE (f.prompts.boxes.empty());
    // An empty file stands for a cancelled chooser. This one must be gone before the later check
    // that choosers is empty.
    f.prompts.choose ({});

    f.makeDirty();
    f.window->newProjectRequested();
    ASSERT_EQ (f.prompts.boxes.size(), 1u);
    // This reference points into the queue of boxes, so it may be read only until answer() removes
    // the box.
    const auto& box = f.prompts.boxes.front().box;
    EXPECT_EQ (box.title, "Unsaved changes");
    EXPECT_EQ (box.message, "Save changes to \"Untitled\" before creating a new project?");
    EXPECT_EQ (box.buttons, (juce::StringArray { "Save", "Don't Save", "Cancel" }));
    EXPECT_EQ (box.icon, ShellPrompts::Icon::question);
    EXPECT_EQ (f.window->getFlow().getState(), Flow::asking);

    // Another guarded command while the box is open is dropped.
    f.window->openProjectRequested();
    EXPECT_EQ (f.prompts.boxes.size(), 1u);
    EXPECT_TRUE (f.prompts.choosers.empty());

    // The numbers given to answer() are positions in the button list checked above: 0 is Save, 1
    // Don't Save, 2 Cancel.
    f.prompts.answer (2); // Cancel
    EXPECT_EQ (f.window->getFlow().getState(), Flow::idle);
    EXPECT_TRUE (f.doc().isModified());

    // Cancel left the project modified, so the same command has to ask again.
    f.window->openProjectRequested();
    f.prompts.answer (1); // Don't Save: the command runs
    EXPECT_EQ (f.window->getFlow().getState(), Flow::idle);
    EXPECT_EQ (f.prompts.choosers.size(), 1u);
}

TEST (StandaloneWindowFlow, SaveThenTheCommandRunsAfterTheSaveSucceeded)
{
    WindowFixture f;
    // Gives the project a file first, so that Save in the box can write at once without opening a
    // chooser.
    const auto file = f.saveAs ("Song");
    ASSERT_TRUE (file.existsAsFile());
    f.makeDirty();

    f.window->requestQuit();
    ASSERT_EQ (f.prompts.boxes.size(), 1u);
    EXPECT_TRUE (f.prompts.boxes.front().box.message.endsWith (" before quitting?"));
    f.window->requestQuit(); // a second request opens no second box
    EXPECT_EQ (f.prompts.boxes.size(), 1u);

    f.prompts.answer (0);
    // The save is still under way when the answer returns, so the quit may not have run yet.
    EXPECT_EQ (f.window->getFlow().getState(), Flow::waitingForSave);
    // Exactly one quit is expected although two were requested.
    EXPECT_TRUE (pumpUntil ([&f]
                            { return f.quits == 1; },
                            10000));
    EXPECT_FALSE (f.doc().isModified());
    EXPECT_EQ (f.window->getFlow().getState(), Flow::idle);
}

TEST (StandaloneWindowFlow, SaveOnAnUntitledProjectAsksForAFileAndCancellingCallsTheQuitOff)
{
    WindowFixture f;
    f.makeDirty();
    f.window->requestQuit();
    f.prompts.answer (0);
    ASSERT_EQ (f.prompts.choosers.size(), 1u);
    const auto& chooser = f.prompts.choosers.front().chooser;
    EXPECT_EQ (chooser.title, "Save Project");
    EXPECT_EQ (chooser.patterns, "*.tulo;*.sp12;*.hfe");
    EXPECT_EQ (chooser.initialFile, project::projectsFolder().getChildFile ("Untitled.tulo"));

    // Cancelling the chooser means the save never happens, so the waiting quit has to be
    // forgotten; kept, it would run after some later save.
    f.prompts.choose ({});
    EXPECT_EQ (f.window->getFlow().getState(), Flow::idle);
    EXPECT_FALSE (f.window->getFlow().isQuitInProgress());
    EXPECT_FALSE (f.window->getFlow().hasPendingContinuation());
    // Leaves time for a quit that was wrongly posted to arrive before the count is checked.
    pumpFor (50);
    EXPECT_EQ (f.quits, 0);

    f.window->requestQuit(); // asks again
    EXPECT_EQ (f.prompts.boxes.size(), 1u);
}

TEST (StandaloneWindowFlow, ASaveThatNeverStartsDropsTheCommandAndCallsTheQuitOff)
{
    WindowFixture f;
    const auto file = f.saveAs ("Gate");
    ASSERT_TRUE (file.existsAsFile());
    f.makeDirty();

    // Set after the first save and before the answer, so that it is the save chosen in the box
    // that gets refused.
    f.doc().setExporting (true); // the save gate answers "Export in progress"
    // Goes to the flow directly, because requestQuit() during an export asks about stopping the
    // export instead of about unsaved changes.
    f.window->getFlow().confirmDiscardThen (Flow::Verb::Quit, "quitting", [&f]
                                            { ++f.quits; });
    ASSERT_EQ (f.prompts.boxes.size(), 1u);
    f.prompts.answer (0);
    EXPECT_EQ (f.window->getFlow().getState(), Flow::idle);
    EXPECT_FALSE (f.window->getFlow().hasPendingContinuation());

    // A later save that someone else starts does not run the dropped command.
    f.doc().setExporting (false);
    // The document is still modified and has a file, so this save really starts, and its end would
    // set off a continuation left behind.
    ASSERT_TRUE (f.doc().saveToCurrentFile().ok);
    pumpUntil ([&f]
               { return ! f.doc().isSaving(); },
               10000);
    pumpFor (50);
    EXPECT_EQ (f.quits, 0);
}

TEST (StandaloneWindowFlow, AnotherSaveEndingMeanwhileIsNotTheOneAwaited)
{
    WindowFixture f;
    f.makeDirty();
    f.window->openProjectRequested();
    f.prompts.answer (0); // Save: the untitled project asks for a file
    ASSERT_EQ (f.prompts.choosers.size(), 1u);
    // The flow waits from the moment Save is chosen, even though no file is picked and nothing is
    // being written yet.
    EXPECT_EQ (f.window->getFlow().getState(), Flow::waitingForSave);

    // Some other save finishes while the chooser is open.
    f.window->saveFinished (project::LoadResult::success());
    EXPECT_EQ (f.window->getFlow().getState(), Flow::waitingForSave);
    EXPECT_TRUE (f.window->getFlow().hasPendingContinuation());

    // Now the flow's own save starts. Once it succeeds the held command runs, and the one chooser
    // left is the one for opening, since the save chooser went with this reply.
    f.prompts.choose (f.home.getFolder().getChildFile ("Awaited.tulo"));
    EXPECT_TRUE (pumpUntil ([&f]
                            { return f.prompts.choosers.size() == 1; },
                            10000));
    EXPECT_EQ (f.prompts.choosers.front().chooser.title, "Open Project");
}

TEST (StandaloneWindowFlow, CommandsDuringAnExportAreRefusedQuitAsksThenWaitsForItToStop)
{
    WindowFixture f;
    f.doc().setExporting (true);
    f.window->openProjectRequested();
    ASSERT_EQ (f.prompts.boxes.size(), 1u);
    EXPECT_EQ (f.prompts.boxes.front().box.title, "Export in progress");
    EXPECT_EQ (f.prompts.boxes.front().box.message, "Wait for the export to finish before opening a project.");
    EXPECT_TRUE (f.prompts.choosers.empty());
    // Removes the notice without answering it, so the size check after the quit request counts
    // only the new box.
    f.prompts.boxes.clear();

    f.window->requestQuit();
    ASSERT_EQ (f.prompts.boxes.size(), 1u);
    EXPECT_EQ (f.prompts.boxes.front().box.message, "An export is running: stop it and quit?");
    f.prompts.answer (0); // Stop and Quit
    // The flow now checks repeatedly whether the job has ended. This stage is separate from
    // isQuitInProgress(), which stays false until the job is gone.
    EXPECT_TRUE (f.window->getFlow().isPolling());
    EXPECT_TRUE (f.window->getFlow().isStoppingJobForQuit());
    EXPECT_FALSE (f.window->getFlow().isQuitInProgress());
    // Long enough for polling to go on while the export flag is still set; the quit must hold back
    // for as long as it is.
    pumpFor (160);
    EXPECT_EQ (f.quits, 0);

    f.doc().setExporting (false); // the export has stopped
    EXPECT_TRUE (pumpUntil ([&f]
                            { return f.quits == 1; }));
    // The project was never modified, so the quit goes through without the box about unsaved
    // changes.
    EXPECT_TRUE (f.prompts.boxes.empty());
}

// Each row brings a fresh window into one situation and compares three values of the flow. The
// number that opens a row's text is the state in which its last event arrives: 0 idle, 1 asking, 2
// waiting for a save.
TEST (StandaloneWindowFlow, TheStateTableHoldsForEveryEvent)
{
    struct Row
    {
        const char* what;
        std::function<void (WindowFixture&)> run;
        int state;
        bool continuation;
        bool quitting;
    };
    // Builds a step for a verb. The continuation keeps a reference to the fixture, so it must not
    // outlive the loop pass that owns that fixture.
    const auto command = [] (Flow::Verb verb)
    {
        return [verb] (WindowFixture& f)
        { f.window->getFlow().confirmDiscardThen (verb, "testing", [&f]
                                                  { ++f.quits; }); };
    };
    // While the box is open no continuation is pending yet; it becomes pending when Save is
    // chosen. So "1: Save waits" goes from (asking, false) to (waitingForSave, true). The failed
    // save calls ownSaveStarting() first, because a save that ends without it is taken for someone
    // else's and ignored. In the last row the project is clean, yet quitting still waits for the
    // save already running.
    const Row rows[] = {
        { "0: dirty command asks", [command] (WindowFixture& f)
          { f.makeDirty(); command (Flow::Verb::Open) (f); },
          Flow::asking, false, false },
        { "1: Cancel", [command] (WindowFixture& f)
          { f.makeDirty(); command (Flow::Verb::Open) (f); f.prompts.answer (2); },
          Flow::idle, false, false },
        { "1: Don't Save runs", [command] (WindowFixture& f)
          { f.makeDirty(); command (Flow::Verb::Open) (f); f.prompts.answer (1); },
          Flow::idle, false, false },
        { "1: another command is dropped", [command] (WindowFixture& f)
          { f.makeDirty(); command (Flow::Verb::Open) (f); command (Flow::Verb::New) (f); },
          Flow::asking, false, false },
        { "1: Save waits", [command] (WindowFixture& f)
          { f.makeDirty(); command (Flow::Verb::Open) (f); f.prompts.answer (0); },
          Flow::waitingForSave, true, false },
        { "2: another verb replaces", [command] (WindowFixture& f)
          { f.makeDirty(); command (Flow::Verb::Open) (f); f.prompts.answer (0); command (Flow::Verb::New) (f); },
          Flow::waitingForSave, true, false },
        { "2: the same verb is dropped", [command] (WindowFixture& f)
          { f.makeDirty(); command (Flow::Verb::Open) (f); f.prompts.answer (0); command (Flow::Verb::Open) (f); },
          Flow::waitingForSave, true, false },
        { "2: cancelled", [command] (WindowFixture& f)
          { f.makeDirty(); command (Flow::Verb::Open) (f); f.prompts.answer (0); f.prompts.choose ({}); },
          Flow::idle, false, false },
        { "2: the save failed", [] (WindowFixture& f)
          { f.makeDirty(); f.window->requestQuit(); f.prompts.answer (0); f.window->getFlow().ownSaveStarting(); f.window->saveFinished (project::LoadResult::failure ("x")); },
          Flow::idle, false, false },
        { "0: quit, clean, a save runs", [] (WindowFixture& f)
          { f.doc().saveTo (f.home.getFolder().getChildFile ("Running.tulo")); f.window->requestQuit(); },
          Flow::waitingForSave, true, true },
    };
    for (const auto& row : rows)
    {
        WindowFixture f;
        row.run (f);
        EXPECT_EQ (f.window->getFlow().getState(), row.state) << row.what;
        EXPECT_EQ (f.window->getFlow().hasPendingContinuation(), row.continuation) << row.what;
        EXPECT_EQ (f.window->getFlow().isQuitInProgress(), row.quitting) << row.what;
        // A row may leave a save running, as the last one does; it has to end before the fixture
        // is destroyed.
        pumpUntil ([&f]
                   { return ! f.doc().isSaving(); },
                   10000);
    }
}

//==============================================================================
TEST (StandaloneWindowExport, TheExtensionIsEnsuredAndAnExistingFileIsNotOverwrittenUnasked)
{
    WindowFixture f;
    f.p().prepareToPlay (26040.0, 512); // as an open device prepares it
    f.window->exportMixdownRequested();
    ASSERT_EQ (f.prompts.choosers.size(), 1u);
    const auto& chooser = f.prompts.choosers.front().chooser;
    EXPECT_EQ (chooser.title, "Export Mixdown");
    EXPECT_EQ (chooser.patterns, "*.wav");
    EXPECT_EQ (chooser.initialFile, project::exportsFolder().getChildFile ("Beats").getChildFile ("Untitled.wav"));
    // The folder is there before the user has picked anything, so the chooser can open in it.
    EXPECT_TRUE (project::exportsFolder().getChildFile ("Beats").isDirectory());

    const auto folder = f.home.getFolder();
    const auto existing = folder.getChildFile ("mix.wav");
    ASSERT_TRUE (existing.replaceWithText ("keep me"));
    // The chosen mix.mp3 becomes mix.wav, which exists. The question about replacing therefore has
    // to come after the extension is corrected; asked about mix.mp3, it would find no file and the
    // old one would be overwritten.
    f.prompts.choose (folder.getChildFile ("mix.mp3"));
    ASSERT_EQ (f.prompts.boxes.size(), 1u);
    EXPECT_EQ (f.prompts.boxes.front().box.buttons, (juce::StringArray { "Replace", "Cancel" }));
    // In this box 1 is Cancel, so the file keeps its text and no export starts.
    f.prompts.answer (1);
    EXPECT_EQ (existing.loadFileAsString(), "keep me");
    EXPECT_FALSE (f.doc().isExporting());
    f.p().releaseResources();
}

TEST (StandaloneWindowExport, ExportPadNeedsASampleAndProposesTheSlotName)
{
    WindowFixture f;
    // Pads are counted from 0 and named by bank and place: 17 is 2 * 8 + 1, the second pad of the
    // third bank, hence C2 below.
    f.p().getPadManager().selectPad (17);
    f.window->exportPadRequested();
    ASSERT_EQ (f.prompts.boxes.size(), 1u);
    EXPECT_EQ (f.prompts.boxes.front().box.title, "Could not export");
    EXPECT_EQ (f.prompts.boxes.front().box.message, "No sample on pad");
    EXPECT_TRUE (f.prompts.choosers.empty());

    f.loadFlatSample (17);
    f.window->exportPadRequested();
    ASSERT_EQ (f.prompts.choosers.size(), 1u);
    EXPECT_EQ (f.prompts.choosers.front().chooser.initialFile.getFileName(), "C2.wav");
}
} // namespace tulo::test

namespace tulo::test
{
TEST (StandaloneWindowFiles, AnImageThatIsNoSp1200DiskIsReportedAndTheContinuationRuns)
{
    WindowFixture f;
    struct Case
    {
        const char* name;
        juce::int64 size;
        const char* message;
    };
    // The size is checked before the header: the 100 and 10 byte files fail on size, while the
    // second .hfe file has an accepted size and fails only because its zero bytes are no header.
    for (const auto& c : { Case { "short.hfe", 100, "Not an SP-1200 image (wrong size)" }, Case { "header.hfe", 2540544, "Not an SP-1200 image (bad HFE header)" },
                           Case { "short.sp12", 10, "Not an SP-1200 image (wrong size)" } })
    {
        const auto file = f.home.getFolder().getChildFile (c.name);
        juce::MemoryBlock bytes ((size_t) c.size, true);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        auto continued = false;
        f.window->openProjectFile (file, [&continued]
                                   { continued = true; });
        // Checked without pumping: the continuation has run by the time the call returns, even
        // though the import failed.
        EXPECT_TRUE (continued) << c.name;
        ASSERT_EQ (f.prompts.boxes.size(), 1u) << c.name;
        EXPECT_EQ (f.prompts.boxes.front().box.title, "Could not import project");
        EXPECT_EQ (f.prompts.boxes.front().box.message, c.message) << c.name;
        // The fixture is shared by all cases, so the box has to go before the next one counts
        // again.
        f.prompts.boxes.clear();
    }
}

TEST (StandaloneWindowFiles, SaveAsADiskImageWritesNoProjectAndDropsTheWaitingCommand)
{
    WindowFixture f;
    f.makeDirty();
    f.window->openProjectRequested();
    f.prompts.answer (0); // Save: the untitled project asks for a file
    ASSERT_EQ (f.prompts.choosers.size(), 1u);
    // The extension picks the format. A disk image does not save the project itself, so the
    // document gets no file and the open command, which could discard the changes, is dropped.
    f.prompts.choose (f.home.getFolder().getChildFile ("disk.sp12"));
    EXPECT_EQ (f.window->getFlow().getState(), Flow::idle);
    EXPECT_FALSE (f.window->getFlow().hasPendingContinuation());
    EXPECT_EQ (f.doc().getCurrentFile(), juce::File());
    EXPECT_TRUE (f.prompts.choosers.empty()); // the open command did not run
}

TEST (StandaloneWindowFiles, AProjectOpenedTwiceIsOnceInTheRecentList)
{
    WindowFixture f;
    const auto file = f.saveAs ("Twice");
    ASSERT_TRUE (file.existsAsFile());
    // The save above has already listed the file, so these two calls add it a second and a third
    // time; the list must still hold one entry. A null continuation is allowed here.
    f.window->openProjectFile (file, nullptr);
    f.window->openProjectFile (file, nullptr);
    pumpFor (50);
    // Read from the settings file through a new object, with one path per line, so the check
    // covers what the next start would find.
    const auto stored = juce::StringArray::fromLines (juce::PropertiesFile (SettingsStore::makeOptions()).getValue ("recentProjects"));
    EXPECT_EQ (stored, juce::StringArray { file.getFullPathName() });
    EXPECT_EQ (f.window->getName(), "Twice - Tulo Studio");
}
} // namespace tulo::test
