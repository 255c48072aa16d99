// The standalone window's commands that reach the machine view: disk images, the import
// chooser, the SP-1200 project, Load Sample, the explicit save during an autosave, and the
// file commands over whatever page the LCD shows.
#include "FaceKeyPages.h"
#include "MachineWindowFixture.h"
#include "diskimage/DiskImageTestSupport.h"
#include "diskimage/HfeImage.h"
#include "edit/UndoableSampleLoader.h"
#include "engine/AudioEngine.h"
#include "library/AudioFileMaker.h"
#include "project/document/ProjectDocument.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlTestSupport.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"

#include <gtest/gtest.h>

namespace tulo::test
{
// Four ways of handing over an image, each with both formats, run into one shared set of checks.
// The result must not depend on how the image came in.
TEST (StandaloneWindowMachine, DiskImagesFromEveryWayInFillThePadsWithSound)
{
    enum class Way
    {
        commandLine,
        secondStart,
        openChooser,
        importChooser
    };
    struct Case
    {
        Way way;
        bool hfe;
        const char* label;
    };
    const Case cases[] = {
        { Way::commandLine, false, "command line .sp12" },
        { Way::commandLine, true, "command line .hfe" },
        { Way::secondStart, false, "second start .sp12" },
        { Way::secondStart, true, "second start .hfe" },
        { Way::openChooser, false, "Open .sp12" },
        { Way::openChooser, true, "Open .hfe" },
        { Way::importChooser, false, "Import SP-1200 Disk .sp12" },
        { Way::importChooser, true, "Import SP-1200 Disk .hfe" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        MachineWindow w;
        const auto image = w.disk (c.hfe ? "Kit.hfe" : "Kit.sp12", c.hfe);

        switch (c.way)
        {
            case Way::commandLine:
                // The path is left pending before `start`, so startup itself has to pick it up;
                // the second-start case hands its path to a chain that is already running.
                w.chain.setPendingOpenPath (image.getFullPathName());
                w.chain.start();
                break;
            case Way::secondStart:
                w.chain.start();
                pumpFor (30);
                // Stops the test here if startup has not finished, since a document handed over
                // earlier would take a different path from the one meant.
                ASSERT_TRUE (w.chain.isReadyToOpen());
                w.chain.documentHandedOver (image.getFullPathName());
                break;
            case Way::openChooser:
                w.f.window->openProjectRequested();
                // The chooser is recorded rather than shown. Requiring exactly one makes sure that
                // the answer below goes to the request just made.
                ASSERT_EQ (w.f.prompts.choosers.size(), 1u);
                w.f.prompts.choose (image);
                break;
            case Way::importChooser:
                w.f.window->importSp12ProjectRequested();
                ASSERT_EQ (w.f.prompts.choosers.size(), 1u);
                EXPECT_EQ (w.f.prompts.choosers.front().chooser.title, "Import SP-1200 Disk");
                w.f.prompts.choose (image);
                break;
        }
        pumpFor (30);

        const auto filled = w.padsWithSamples();
        // An assertion and not an expectation, because `front()` on an empty list is undefined.
        ASSERT_EQ (filled.size(), 3u);
        EXPECT_GT (w.struckLevel (filled.front()), 0.01f);
        // A raw image comes from the Reissue, a floppy from the Original.
        EXPECT_EQ (w.sp1200Mode(), c.hfe ? 1 : 2);
        EXPECT_EQ (w.doc().getCurrentFile(), juce::File()); // a new project, not the image
        EXPECT_TRUE (w.f.prompts.boxes.empty());
        EXPECT_EQ (w.view().getToast().getText(), "Imported " + w.doc().getName());
    }
}

TEST (StandaloneWindowMachine, AnImageOnADirtyProjectAsksFirstAndAPlainProjectStillOpens)
{
    MachineWindow w;
    w.f.loadFlatSample (5);
    const auto project = w.f.saveAs ("Song");
    ASSERT_TRUE (project.existsAsFile());
    // Remembers which pads the saved project fills, to be compared once that project has been
    // reopened over the imported kit.
    const auto saved = w.padsWithSamples();
    const auto image = w.disk ("Kit.sp12", false);
    // Made dirty after the save: the file on disk stays complete while the open document has
    // something to lose, which is what brings up the question.
    w.f.makeDirty();

    w.f.window->openDocumentFromOS (image);
    ASSERT_EQ (w.f.prompts.boxes.size(), 1u);
    EXPECT_EQ (w.f.prompts.boxes.front().box.title, "Unsaved changes");
    w.f.prompts.answer (1); // Don't Save
    // The LCD shows the image's steps before the conversion takes the message thread.
    ASSERT_TRUE (pumpUntil ([&w]
                            { return w.padsWithSamples().size() == 3u; }));

    // The imported kit is unsaved work; a project file then goes through the machine view's
    // loader too.
    EXPECT_TRUE (w.doc().isModified());
    w.f.window->openDocumentFromOS (project);
    // One box again, although one was already answered: an answered box leaves the list, so this
    // one belongs to the second open.
    ASSERT_EQ (w.f.prompts.boxes.size(), 1u);
    w.f.prompts.answer (1);
    // Both conditions are needed. The current file alone does not tell that loading has ended, and
    // the pads are compared right after this.
    ASSERT_TRUE (pumpUntil ([&w, project]
                            { return w.doc().getCurrentFile() == project && ! w.doc().isLoading(); },
                            10000));
    EXPECT_EQ (w.padsWithSamples(), saved);
}

TEST (StandaloneWindowMachine, NewSp1200ProjectStartsAFreshProjectInThatMode)
{
    for (const auto variant : { 1, 2 })
    {
        SCOPED_TRACE (variant);
        MachineWindow w;
        w.f.loadFlatSample (3);
        w.f.makeDirty();

        w.f.window->getMenuModel().menuItemSelected (variant == 1 ? AppMenuBarModel::newSp1200OriginalId : AppMenuBarModel::newSp1200ReissueId, 0);
        ASSERT_EQ (w.f.prompts.boxes.size(), 1u);
        EXPECT_EQ (w.f.prompts.boxes.front().box.message, "Save changes to \"Untitled\" before creating a new project?");
        // The mode is still 0 while the question is open: nothing may change before the user has
        // answered.
        EXPECT_EQ (w.sp1200Mode(), 0);
        w.f.prompts.answer (1); // Don't Save

        EXPECT_EQ (w.sp1200Mode(), variant);
        EXPECT_TRUE (w.padsWithSamples().empty()); // no stock samples either
        EXPECT_EQ (w.doc().getCurrentFile(), juce::File());
        // The first two pads are checked for the channels the new project gives them, 7 and 8,
        // which shows that it was set up and not just emptied.
        EXPECT_EQ (w.pad (0).getLiveSnapshot().channelAssignment.get(), 7);
        EXPECT_EQ (w.pad (1).getLiveSnapshot().channelAssignment.get(), 8);
    }
}

TEST (StandaloneWindowMachine, LoadSampleAsksForAFileAndLoadsItOntoTheSelectedPad)
{
    MachineWindow w;
    const auto wav = w.f.home.getFolder().getChildFile ("Music").getChildFile ("Snare.wav");
    ASSERT_TRUE (writeTone (wav, 3, 8000));
    // Pad indices start at 0 and a bank holds 8 pads, so 10 is one full bank plus 2: the third pad
    // of bank B, the "B3" in the chooser's title.
    w.f.p().getPadManager().selectPad (10);

    // A question on the LCD is answered no before the chooser opens.
    w.view().getMasterControl()->showConfirmPage ("Title", "Detail", {});
    w.f.window->getMenuModel().menuItemSelected (AppMenuBarModel::loadSampleId, 0);
    EXPECT_FALSE (w.view().getMasterControl()->isConfirmPageOpen());
    ASSERT_EQ (w.f.prompts.choosers.size(), 1u);
    EXPECT_EQ (w.f.prompts.choosers.front().chooser.title, "Load sample to pad B3");
    EXPECT_TRUE (w.f.prompts.choosers.front().chooser.patterns.contains ("*.wav"));

    // A selection change while the chooser is open does not redirect the load.
    w.f.p().getPadManager().selectPad (0);
    w.f.prompts.choose (wav);
    // The sample id alone is not enough to go on: the loader must also be done with the pad before
    // it is struck below.
    ASSERT_TRUE (pumpUntil ([&w]
                            { return w.pad (10).getSampleId().isNotEmpty() && ! w.f.p().getUndoableSampleLoader().isPadBusy (10); },
                            10000));
    pumpFor (20);
    EXPECT_EQ (w.padsWithSamples(), std::vector<int> { 10 });
    EXPECT_GT (w.struckLevel (10), 0.01f);

    // A cancelled chooser loads nothing.
    w.f.window->getMenuModel().menuItemSelected (AppMenuBarModel::loadSampleId, 0);
    // An empty file is how the fake chooser reports a cancel. Pad 10 must keep its sample and no
    // other pad may gain one.
    w.f.prompts.choose ({});
    pumpFor (20);
    EXPECT_EQ (w.padsWithSamples(), std::vector<int> { 10 });
}

TEST (StandaloneWindowMachine, TheViewMenuOffersEveryViewAndOpensThem)
{
    MachineWindow w;
    auto& model = w.f.window->getMenuModel();
    const auto viewMenu = model.getMenuForIndex (2, "View");
    int offered = 0, withheld = 0;
    for (juce::PopupMenu::MenuItemIterator it (viewMenu); it.next();)
    {
        const auto& item = it.getItem();
        // Turns a menu id back into a view index. Items whose index falls outside the range of
        // views are other entries of the same menu and are skipped.
        const auto index = item.itemID - AppMenuBarModel::firstViewId;
        if (index < 0 || index >= AppMenuBarModel::numViews)
            continue;
        const auto viewId = PluginEditor::PluginMenuActions::viewIdForMenuIndex (index);
        EXPECT_EQ (item.isEnabled, w.view().getViewSwitcher().canOpenView (viewId)) << item.text;
        // The conditional picks one of the two counters and the increment applies to that one.
        ++(item.isEnabled ? offered : withheld);
    }
    // Without this, a menu with no view items would pass, as the loop would have compared nothing.
    EXPECT_GT (offered, 0);
    EXPECT_EQ (withheld, 0) << "every view of the menu is built";

    // The panel must be closed first, or finding it open afterwards would not show that the menu
    // opened it.
    ASSERT_FALSE (w.view().getViewSwitcher().isPluginPanelOpen());
    model.menuItemSelected (AppMenuBarModel::firstViewId + 7, 0); // Plugin Browser
    EXPECT_TRUE (w.view().getViewSwitcher().isPluginPanelOpen());
}

TEST (StandaloneWindowMachine, CtrlSDuringAnAutosaveSavesOnceTheAutosaveEnds)
{
    MachineWindow w;
    const auto project = w.f.saveAs ("Song");
    ASSERT_TRUE (project.existsAsFile());
    // A `ValueTree` is a handle to shared data, so setting the property through this temporary
    // changes the pad itself. The null undo manager keeps the change out of the undo history.
    juce::ValueTree (w.pad (2).getTree()).setProperty (ids::padName, "after", nullptr);
    ASSERT_TRUE (w.doc().isModified());

    // The autosave's quiet save holds the document's save gate.
    const auto recovery = w.f.home.getFolder().getChildFile ("recovery.tulo");
    // Begun without running the message loop afterwards, so the quiet save is still under way when
    // the key is pressed.
    ASSERT_TRUE (w.doc().beginSave (recovery, false, {}, true).ok);
    ASSERT_TRUE (w.doc().isSavingQuietly());

    EXPECT_TRUE (w.editor().keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (w.f.prompts.boxes.empty()); // not refused
    // There may be a moment between the two saves when neither is running. The modified flag
    // bridges it, because it is the explicit save that has to clear it.
    ASSERT_TRUE (pumpUntil ([&w]
                            { return ! w.doc().isSavingQuietly() && ! w.doc().isSaving() && ! w.doc().isModified(); },
                            10000));
    EXPECT_TRUE (w.f.prompts.boxes.empty());

    // The project file holds the change: a fresh open reads it back.
    juce::ValueTree (w.pad (2).getTree()).setProperty (ids::padName, "other", nullptr);
    ASSERT_TRUE (w.doc().loadFileNow (project).ok);
    EXPECT_EQ (w.pad (2).getTree().getProperty (ids::padName).toString(), "after");
}

TEST (StandaloneWindowMachine, ASaveTheDocumentRefusesSaysWhy)
{
    MachineWindow w;
    const auto project = w.f.saveAs ("Song");
    ASSERT_TRUE (project.existsAsFile());
    w.f.makeDirty();
    // Makes the document refuse to save, which stands for a save attempted while an export runs.
    w.doc().setExporting (true);

    w.f.window->saveProjectRequested();
    ASSERT_EQ (w.f.prompts.boxes.size(), 1u);
    EXPECT_EQ (w.f.prompts.boxes.front().box.title, "Could not save project");
    EXPECT_EQ (w.f.prompts.boxes.front().box.message, "Export in progress");
    // A refused save must leave the project marked as changed, or closing it would lose the work
    // without a question.
    EXPECT_TRUE (w.doc().isModified());
    w.doc().setExporting (false);
}

namespace
{
    /** The two ways a user saves: the key, as the Linux peer builds Ctrl+S, and the menu item. */
    struct SaveWay
    {
        const char* what;
        void (*save) (MachineWindow&);
    };

    const SaveWay saveWays[] = {
        { "Ctrl+S", [] (MachineWindow& w)
          { w.editor().keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 's' & 0x1f)); } },
        { "File > Save Project", [] (MachineWindow& w)
          { w.f.window->getMenuModel().menuItemSelected (AppMenuBarModel::saveProjectId, 0); } },
    };

    bool lcdOnHomeOnly (MachineWindow& w)
    {
        // Being on the home page is not enough: a blinking cursor there means that an entry is
        // still waiting for input.
        return w.view().getMasterControl()->currentPage() == MasterControlLcdPage::home && ! lcdViewOf (w.view()).cursorBlinks;
    }

    bool saveEnded (MachineWindow& w)
    {
        return pumpUntil ([&w]
                          { return ! w.doc().isSaving() && ! w.doc().isModified(); },
                          10000);
    }
} // namespace

TEST (StandaloneWindowMachine, CtrlSAndSaveProjectSaveWhateverPageAFaceKeyLeftOnTheLcd)
{
    for (const auto& page : faceKeyPages())
    {
        if (page.shows == nullptr)
            continue;
        // Runs both orders: entry 0 saves the untitled project and entry 1 the saved one, then the
        // other way round through `1 - first`. Each way thus meets both the chooser and the silent
        // save.
        for (int first = 0; first < 2; ++first)
        {
            const auto& untitledWay = saveWays[first];
            const auto& savedWay = saveWays[1 - first];
            SCOPED_TRACE (juce::String (page.key.name) + ", " + untitledWay.what + " then " + savedWay.what);
            MachineWindow w;
            FakeKeyboard keyboard;
            // Locals are destroyed in reverse order, so the scope ends before the keyboard it
            // refers to, and both go before the window.
            FakeKeyboardScope scope { keyboard };

            // An untitled project: the chooser asks for its name, and the file is written.
            ASSERT_TRUE (runPostedMessages()) << "the window's first redraws are done";
            page.key.tap (w.editor(), keyboard);
            // If the key had left the LCD on home, the saves below would pass without having been
            // tried over a page.
            ASSERT_FALSE (lcdOnHomeOnly (w)) << "the key opens its page";
            w.f.makeDirty();
            untitledWay.save (w);
            ASSERT_EQ (w.f.prompts.choosers.size(), 1u) << "no chooser over " << lcdViewOf (w.view()).text();
            EXPECT_EQ (w.f.prompts.choosers.front().chooser.title, "Save Project");
            EXPECT_FALSE (w.view().getMasterControl()->isEntryActive() || lcdViewOf (w.view()).cursorBlinks) << "a page that takes the keypad is left first";
            const auto project = w.f.home.getFolder().getChildFile ("Beat.tulo");
            w.f.prompts.choose (project);
            ASSERT_TRUE (saveEnded (w));
            EXPECT_TRUE (project.existsAsFile());
            EXPECT_EQ (w.doc().getCurrentFile(), project);

            // The saved project, the page up again: saved over its file with no question.
            if (lcdOnHomeOnly (w))
                page.key.tap (w.editor(), keyboard);
            ASSERT_FALSE (lcdOnHomeOnly (w));
            juce::ValueTree (w.pad (2).getTree()).setProperty (ids::padName, "after", nullptr);
            ASSERT_TRUE (w.doc().isModified());
            savedWay.save (w);
            ASSERT_TRUE (saveEnded (w));
            // The list is empty again because the first chooser was answered, so an entry here
            // would mean that the second save asked for a name.
            EXPECT_TRUE (w.f.prompts.choosers.empty());
            EXPECT_TRUE (w.f.prompts.boxes.empty());
            juce::ValueTree (w.pad (2).getTree()).setProperty (ids::padName, "other", nullptr);
            ASSERT_TRUE (w.doc().loadFileNow (project).ok);
            EXPECT_EQ (w.pad (2).getTree().getProperty (ids::padName).toString(), "after") << "the file holds the change";
        }
    }
}

TEST (StandaloneWindowMachine, EveryFileMenuItemActsOverAPageThatTakesTheKeypad)
{
    // Used just to list the File menu's ids. The commands run in a window built anew for each
    // item, so what one does cannot affect the next.
    MachineWindow probe;
    auto& model = probe.f.window->getMenuModel();
    const auto fileMenu = model.getMenuForIndex (0, model.getMenuBarNames()[0]);
    for (juce::PopupMenu::MenuItemIterator item (fileMenu); item.next();)
    {
        const auto id = item.getItem().itemID;
        if (id == 0)
            continue; // a separator or the recent projects' list
        SCOPED_TRACE (item.getItem().text.toStdString());
        MachineWindow w;
        FakeKeyboard keyboard;
        FakeKeyboardScope scope { keyboard };
        w.f.loadFlatSample (w.f.p().getPadManager().getSelectedPad());
        // Unsaved changes give the commands that replace or close the project something to ask
        // about.
        w.f.makeDirty();
        ASSERT_TRUE (runPostedMessages());
        menuKey (2).tap (w.editor(), keyboard);
        ASSERT_TRUE (lcdViewOf (w.view()).contains ("MIDI Function?"));
        ASSERT_TRUE (w.view().getMasterControl()->isEntryActive());

        // The command asks what it asks (a file, or whether to save the changes first), or
        // says why it cannot run; the keypad's page is gone first, but under a quit's question.
        w.f.window->getMenuModel().menuItemSelected (id, 0);
        EXPECT_TRUE (pumpUntil ([&w]
                                { return ! w.f.prompts.boxes.empty() || ! w.f.prompts.choosers.empty(); }))
            << "nothing asked or said";
        // Compares two truths in one line: for Quit the keypad's page must still be active under
        // the question, for the other items it must be gone.
        EXPECT_EQ (w.view().getMasterControl()->isEntryActive(), id == AppMenuBarModel::quitId);
        // The question is left unanswered, so even Quit must not have ended the program yet.
        EXPECT_EQ (w.f.quits, 0);
    }
}

TEST (StandaloneWindowMachine, ASaveWhileASampleIsTakenSaysOnTheLcdHowToEndItFirst)
{
    MachineWindow w;
    FakeKeyboard keyboard;
    FakeKeyboardScope scope { keyboard };
    auto recording = false;
    changeServices (*w.view().getMasterControl(), &MasterControlServices::sampling, [&recording] (auto& sampling)
                    {
                        // Together these answers describe an input that opens and stays open,
                        // which is enough for the record page to come up.
                        sampling.openSamplingInput = []
                        { return 0; };
                        sampling.isSamplingSourceOpen = []
                        { return true; };
                        sampling.closeSamplingInput = [] {};
                        sampling.isRecording = [&recording]
                        { return recording; }; });

    // Sample from Input, on the selected pad, and the record page.
    for (const auto& key : keysForMenuItem (3, 0, 1))
        key.tap (w.editor(), keyboard);
    digitKey (9).tap (w.editor(), keyboard);
    ASSERT_TRUE (lcdViewOf (w.view()).contains ("Enter = Record")) << lcdViewOf (w.view()).text();

    recording = true;
    for (const auto& way : saveWays)
    {
        SCOPED_TRACE (way.what);
        way.save (w);
        EXPECT_TRUE (w.f.prompts.choosers.empty()) << "the take would be lost";
        EXPECT_TRUE (lcdViewOf (w.view()).contains ("Sampling records")) << lcdViewOf (w.view()).text();
        EXPECT_TRUE (lcdViewOf (w.view()).contains ("Enter = Stop"));
        // Clears the message before the next way is tried; otherwise its text check could be met
        // by the message the previous way had left.
        w.view().getMasterControl()->endTransientMessage();
    }

    // Once the take is in, the save leaves the sampling page and asks for a name.
    recording = false;
    // Both ways were refused during the take, so the single chooser expected next can only come
    // from this call.
    saveWays[0].save (w);
    EXPECT_EQ (w.f.prompts.choosers.size(), 1u);
    EXPECT_FALSE (w.view().getMasterControl()->isEntryActive());
}

TEST (StandaloneWindowOnScreen, CancellingAChooserGivesTheMachineViewTheKeyboardBack)
{
    // Real keyboard focus needs a window on a display, so without one the test is skipped rather
    // than failed.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    MachineWindow w;
    auto& window = *w.f.window;
    window.addToDesktop();
    window.setVisible (true);
    // Focus is granted by the window system in its own time, so the request is repeated on each
    // pass until the peer reports that it has it.
    ASSERT_TRUE (pumpUntil ([&window]
                            {
                                window.getPeer()->grabFocus();
                                return window.getPeer()->isFocused(); }));
    pumpFor (200);
    // A component that is not showing cannot hold keyboard focus, so the checks below would mean
    // nothing without this.
    ASSERT_TRUE (w.view().isShowing());

    for (const auto command : { AppMenuBarModel::openProjectId, AppMenuBarModel::importSp12Id })
    {
        SCOPED_TRACE (command);
        // Takes focus away first, so that finding it on the view afterwards shows that the
        // cancelled chooser gave it back.
        w.view().giveAwayKeyboardFocus();
        ASSERT_FALSE (w.view().hasKeyboardFocus (false));
        window.getMenuModel().menuItemSelected (command, 0);
        ASSERT_EQ (w.f.prompts.choosers.size(), 1u);
        w.f.prompts.choose ({});
        // Asked without running messages in between, so focus must be back by the time the cancel
        // returns. Passing false leaves child components out: the view itself must hold it.
        EXPECT_TRUE (w.view().hasKeyboardFocus (false));
    }
    window.removeFromDesktop();
}
} // namespace tulo::test
