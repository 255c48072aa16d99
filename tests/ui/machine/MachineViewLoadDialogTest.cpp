/*
 * Follows the machine view's load dialogs from the call that opens them to the report that ends
 * them. The fixture puts a real processor and document under temporary folders, replaces the LCD
 * with a recorder and scripts the file choosers, so no native window is needed. Loads and imports
 * start through ProjectVerbs, show progress at once and turn into a report after the message loop
 * has run, so tests check the progress before pumping and the report after it. Other tests hand
 * the view a finished result directly and check its lines, its dismissal and the actions queued
 * behind it.
 */
#include "ui/machine/MachineView.h"
#include "ui/machine/ProjectVerbs.h"

#include "processor/ProcessorTestSupport.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "support/TemporaryFolder.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/LoadSoundSourceDialog.h"
#include "ui/dialogs/ProjectLoadDialog.h"
#include "ui/machine/MachineDialogs.h"
#include "ui/machine/MachineViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using tulo::LoadSoundSourceDialog;
using tulo::ProjectLoadDialog;
using tulo::project::LoadResult;

/** A real processor and document under a temporary HOME, and the machine view over them with
    scripted choosers and no master control panel in its way. */
struct LoadDialogFixture
{
    LoadDialogFixture()
    {
        view = std::make_unique<MachineView> (f.p());
        view->setSize (1200, 800);
        view->setProjectLcd (&lcd);
        prompts = tulo::test::scriptPrompts (*view);
    }

    ~LoadDialogFixture()
    {
        // The view goes first, then 10 ms of messages run while the processor, the LCD recorder
        // and the temporary folders still exist, so callbacks already posted can finish against
        // live objects.
        view.reset();
        tulo::test::pumpFor (10);
    }

    tulo::project::ProjectDocument& doc() { return *f.p().getProjectDocument(); }
    ProjectLoadDialog& dialog() { return view->getDialogs().getProjectLoadDialog(); }

    void waitForJobs()
    {
        // The outcome of the wait is not checked here: after 10 seconds without an end to the job
        // the caller goes on, and its own expectations fail. The short pump afterwards delivers
        // messages that were posted as the job ended.
        tulo::test::pumpUntil ([this]
                               { return ! doc().isSaving() && ! doc().isLoading(); },
                               10000);
        tulo::test::pumpFor (20);
    }

    /** A saved project of two named pads, then a copy of it whose first pad's audio is
        damaged, as a file that lost a sound. */
    juce::File projectMissingOneSound()
    {
        f.loadFlatSample (0);
        // A juce::ValueTree is a handle to shared data, so setting the name through this temporary
        // copy changes the pad itself. The name is what the load report later has to print for the
        // lost sound.
        juce::ValueTree (f.p().getPadManager().getPadParametersByIndex (0)->getTree()).setProperty (tulo::ids::padName, "Kick", nullptr);
        const auto whole = tulo::project::projectsFolder().getChildFile ("Whole.tulo");
        whole.getParentDirectory().createDirectory();
        EXPECT_TRUE (doc().saveAsNamed (whole, "Whole").ok);
        // The archive is opened on the next line, so the save must have finished writing it.
        waitForJobs();

        juce::ZipFile zip (whole);
        juce::ZipFile::Builder builder;
        int damaged = 0;
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto name = zip.getEntry (i)->filename;
            juce::MemoryBlock entry;
            // Just the first .wav entry is swapped; the others are copied as they are, so the
            // project still opens and misses exactly one sound.
            if (name.endsWith (".wav") && damaged == 0)
            {
                // The 16 bytes carry the RIFF and WAVE marks but no audio, and the explicit size
                // leaves out the terminating zero.
                entry = juce::MemoryBlock ("RIFF????WAVEjunk", 16);
                ++damaged;
            }
            else
            {
                std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
                stream->readIntoMemoryBlock (entry);
            }
            // The builder takes ownership of the stream. The stream must keep its own copy of the
            // data (true), because `entry` is gone at the end of this pass, long before the
            // archive is written.
            builder.addEntry (new juce::MemoryInputStream (entry, true), 0, name, juce::Time());
        }
        EXPECT_EQ (damaged, 1);
        const auto broken = whole.getSiblingFile ("Broken Beat.tulo");
        juce::FileOutputStream out (broken);
        // The rest of the output is flushed when `out` is destroyed on return, so the caller gets
        // the path of a complete file.
        EXPECT_TRUE (builder.writeToStream (out, nullptr));
        return broken;
    }

    // Members are built in this order and destroyed in reverse: the variable is set before the
    // processor starts and outlasts it, and the LCD recorder outlives the view that points to it.
    tulo::test::ScopedFolderVariable xdg { "XDG_CONFIG_HOME", "tulo-xdg" };
    tulo::test::ProcessorFixture f;
    tulo::test::LcdRecorder lcd;
    std::unique_ptr<MachineView> view;
    std::shared_ptr<tulo::test::ScriptedMachinePrompts::Shared> prompts;
};
} // namespace

//==============================================================================
TEST (MachineViewLoadDialog, BothDialogsAreHiddenChildrenCoveringTheViewAndCountAsOverlays)
{
    LoadDialogFixture t;
    for (auto* dialog : { static_cast<juce::Component*> (&t.view->getDialogs().getProjectLoadDialog()), static_cast<juce::Component*> (&t.view->getDialogs().getLoadSoundSourceDialog()) })
    {
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getParentComponent(), t.view.get());
        EXPECT_FALSE (dialog->isVisible());
        // The dialog is still hidden here, so this shows that it follows the view's size before it
        // is ever opened.
        t.view->setSize (700, 900);
        EXPECT_EQ (dialog->getBounds(), t.view->getLocalBounds());
    }
    t.view->getDialogs().openLoadSoundSourceDialog (3);
    EXPECT_TRUE (t.view->isOverlayShowing());
    // With the first dialog gone, the overlay reported below can come from the load dialog alone.
    t.view->getDialogs().getLoadSoundSourceDialog().dismiss();
    t.view->showLoadDialogProgress (tulo::ProjectLoadKind::load, "Beat");
    EXPECT_TRUE (t.view->isOverlayShowing());
}

TEST (MachineViewLoadDialog, OpeningAFileThatLostASoundShowsProgressThenAReportNamingIt)
{
    LoadDialogFixture t;
    const auto file = t.projectMissingOneSound();
    // A .tulo file given to this verb is opened as a project and not as a disk image, which the
    // title and the model's kind confirm.
    t.view->getProjectVerbs().importSp1200Image (file);
    ASSERT_TRUE (t.dialog().isShowingProgress());
    EXPECT_EQ (t.dialog().getTitle().getText(), "Loading project");
    EXPECT_EQ (t.dialog().getModel().projectName, "Broken Beat");
    EXPECT_EQ (t.dialog().phaseText(), "Reading project");
    EXPECT_TRUE (t.dialog().isPolling());
    EXPECT_EQ (t.dialog().getBounds(), t.view->getLocalBounds());

    // A second load while this one shows its progress leaves the progress as it is.
    t.view->showLoadDialogProgress (tulo::ProjectLoadKind::sp1200Disk, "other.sp12");
    EXPECT_EQ (t.dialog().getModel().kind, tulo::ProjectLoadKind::load);

    t.waitForJobs();
    // The counters keep their final values after the load, so they can still be read once the
    // dialog shows its report.
    EXPECT_GT (t.doc().getLoadTotal(), 0) << "the read fed the progress pair";
    EXPECT_EQ (t.doc().getLoadDone(), t.doc().getLoadTotal());
    ASSERT_TRUE (t.dialog().isVisible());
    EXPECT_EQ (t.dialog().getModel().phase, 2);
    EXPECT_FALSE (t.dialog().isPolling());
    EXPECT_EQ (t.dialog().getTitle().getText(), "Project loaded");
    const auto lines = t.dialog().getReportLines().getLines();
    EXPECT_EQ (lines[0], "Broken Beat");
    EXPECT_TRUE (lines.contains ("1 sound missing (pad silent)")) << lines.joinIntoString ("|");
    const auto named = lines.indexOf ("1 sound missing (pad silent)") + 1;
    EXPECT_TRUE (lines[named].startsWith ("  ") && lines[named].contains ("Kick")) << lines[named];
    EXPECT_TRUE (lines.contains ("0 segments loaded"));
    EXPECT_TRUE (t.dialog().getOkButton().isVisible());
}

TEST (MachineViewLoadDialog, ActionsWaitingForTheReportRunOnceInTheirOrder)
{
    LoadDialogFixture t;
    juce::StringArray ran;
    t.view->setOnLoadReportDismissedOnce ([&ran]
                                          { ran.add ("now"); });
    EXPECT_EQ (ran.joinIntoString (","), "now") << "no report shows: at once";
    // An empty action is accepted too, and must add nothing to the list.
    t.view->setOnLoadReportDismissedOnce ({});

    // The message is split at its newline, with the project name put above it, which makes three
    // report lines.
    t.view->showLoadDialogReport (LoadResult::failure ("Bad project.json\nno formatVersion"), tulo::ProjectLoadKind::load, "Beat", {}, false);
    EXPECT_EQ (t.dialog().getTitle().getText(), "Load failed");
    EXPECT_EQ (t.dialog().getReportLines().getLines().joinIntoString ("|"), "Beat|Bad project.json|no formatVersion");
    t.view->setOnLoadReportDismissedOnce ([&ran]
                                          { ran.add ("first"); });
    t.view->setOnLoadReportDismissedOnce ([&ran]
                                          { ran.add ("second"); });
    // Still one entry: while the report shows, the two new actions are held and not run.
    EXPECT_EQ (ran.size(), 1);
    EXPECT_TRUE (t.dialog().keyPressed (tulo::test::returnKey));
    EXPECT_FALSE (t.dialog().isVisible());
    EXPECT_EQ (ran.joinIntoString (","), "now,first,second");

    // A second report checks that dismissing the first one emptied the queue; otherwise "first"
    // and "second" would run again.
    t.view->showLoadDialogReport (LoadResult::success(), tulo::ProjectLoadKind::load, "Beat", {}, false);
    t.dialog().dismiss();
    EXPECT_EQ (ran.size(), 3) << "an action runs only once";
}

TEST (MachineViewLoadDialog, ImportsStepTheirProgressAndReportTheirOutcome)
{
    LoadDialogFixture t;
    // A folder with a config.json is taken as a web project, even though the settings in it are
    // empty.
    const auto legacy = t.f.home.getFolder().getChildFile ("Old Beat");
    ASSERT_TRUE (legacy.createDirectory());
    ASSERT_TRUE (legacy.getChildFile ("config.json").replaceWithText ("{}"));
    t.view->getProjectVerbs().importSp1200Image (legacy);
    ASSERT_TRUE (t.dialog().isShowingProgress());
    EXPECT_EQ (t.dialog().getTitle().getText(), "Importing project");
    EXPECT_EQ (t.dialog().phaseText(), "Loading sequences");
    // Unlike the project load above, an import does not poll; its steps are pushed to the dialog.
    EXPECT_FALSE (t.dialog().isPolling());
    // This wait also ends when the report is already up, since the import may pass step 2 between
    // two looks at the model.
    tulo::test::pumpUntil ([&t]
                           { return t.dialog().getModel().importStep == 2 || t.dialog().getModel().phase == 2; });
    tulo::test::pumpUntil ([&t]
                           { return ! t.view->getProjectVerbs().isImportInProgress(); });
    tulo::test::pumpFor (20);
    EXPECT_EQ (t.dialog().getModel().phase, 2);
    const auto title = t.dialog().getTitle().getText();
    // Either outcome is accepted for an empty configuration. What matters is that the import ends
    // in a report, and that a successful one names its source.
    EXPECT_TRUE (title == "Project imported" || title == "Import failed") << title;
    if (title == "Project imported")
    {
        EXPECT_TRUE (t.dialog().getReportLines().getLines().contains ("From a web Tulo project"));
    }
    t.dialog().dismiss();

    // A disk image that is not one is refused in an import report, unless a progress shows.
    juce::MemoryBlock few (100, true);
    const auto fake = t.f.home.getFolder().getChildFile ("short.sp12");
    ASSERT_TRUE (fake.replaceWithData (few.getData(), few.getSize()));
    t.view->getProjectVerbs().importSp1200Image (fake);
    EXPECT_EQ (t.dialog().getTitle().getText(), "Import failed");
    EXPECT_EQ (t.dialog().getReportLines().getLines().joinIntoString ("|"), "short.sp12|Not an SP-1200 image|(wrong size)");
    t.dialog().dismiss();
    // The same refused file is tried again behind a progress display, which has to stay because it
    // belongs to another load.
    t.view->showLoadDialogProgress (tulo::ProjectLoadKind::load, "Beat");
    t.view->getProjectVerbs().importSp1200Image (fake);
    EXPECT_TRUE (t.dialog().isShowingProgress()) << "the refusal does not replace a progress";
}

TEST (MachineViewLoadDialog, TheLoadSoundChooserOpensTheFileChooserForItsPad)
{
    LoadDialogFixture t;
    auto& chooser = t.view->getDialogs().getLoadSoundSourceDialog();
    t.view->getDialogs().openLoadSoundSourceDialog (40);
    EXPECT_FALSE (chooser.isVisible()) << "no pad 40";

    // Pads count from 0 in banks of eight, so pad 9 is 8 + 1: the second pad of bank B, shown as
    // B2 in the chooser's title below.
    t.view->getDialogs().openLoadSoundSourceDialog (9);
    ASSERT_TRUE (chooser.isVisible());
    EXPECT_EQ (chooser.getBounds(), t.view->getLocalBounds());
    chooser.choose (LoadSoundSourceDialog::Source::photos);
    EXPECT_FALSE (chooser.isVisible());
    EXPECT_TRUE (t.prompts->choosers.empty()) << "photos do nothing";

    t.view->getDialogs().openLoadSoundSourceDialog (9);
    const auto row = chooser.getRowBounds (LoadSoundSourceDialog::Source::files).getCentre().toFloat();
    // A row is picked by a full click, so both the press and the release are sent at the row's
    // centre.
    chooser.mouseDown (tulo::test::pointerEvent (chooser, row, row));
    chooser.mouseUp (tulo::test::pointerEvent (chooser, row, row));
    ASSERT_EQ (t.prompts->choosers.size(), 1u);
    EXPECT_EQ (t.prompts->choosers[0].title, "Load sample to pad B2");
}
