/*
 * Exercises the project commands of the machine view against a real processor and document:
 * loading, importing, saving, starting afresh, recovery and files handed in from outside. Dialogs
 * are scripted, so a test answers a recorded box by its button index, and a recorder keeps what
 * the LCD was told to show. Most work ends through the message loop, so a test starts a command,
 * pumps until the jobs are done and then compares LCD lines, files on disk and the document's
 * state. Saves, loads, exports and imports exclude one another, and many tests hold one of them
 * open to see the next refused.
 */
#include "ui/machine/MachineView.h"
#include "ui/machine/ProjectVerbs.h"

#include "processor/ProcessorTestSupport.h"
#include "processor/SettingsStore.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "project/format/ProjectBundle.h"
#include "project/format/ProjectSerializer.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"
#include "support/TemporaryFolder.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/IncomingFiles.h"
#include "ui/machine/MachineViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using tulo::project::LoadResult;
using tulo::project::ProjectDocument;

// The file size at which a raw image passes the loader's size check; a 100 byte file with an
// image's extension is refused.
constexpr int rawImageBytes = 824546;
// The size that goes with the HFE form. Size alone is not enough for it: the file must also start
// with the expected head.
constexpr int hfeImageBytes = 2540544;

/** A real processor and document, its machine view with scripted prompts and a recording
    LCD, under a temporary HOME and XDG folder. */
struct VerbsFixture
{
    // The view needs the processor, and the recorder needs the view's master control to pass load
    // reports on, so they are joined in this order. The prompts are scripted last, before a test
    // can open a box.
    VerbsFixture()
    {
        view = std::make_unique<MachineView> (f.p());
        lcd.loadReportsTo = view->masterControl();
        view->setProjectLcd (&lcd);
        prompts = tulo::test::scriptPrompts (*view);
    }

    // The view goes first, while the processor and the LCD recorder it points to still exist. The
    // short pump then lets messages posted before that run out inside this test and not in the
    // next one.
    ~VerbsFixture()
    {
        view.reset();
        tulo::test::pumpFor (10);
    }

    ProjectDocument& doc() { return *f.p().getProjectDocument(); }

    // Makes a zero-filled file of exactly the given size and lays the head over its first bytes.
    // The copy is limited to the smaller of the two lengths, so a head longer than the file cannot
    // run past the block. With size 100 and an eight byte head, 92 zero bytes follow.
    juce::File write (const juce::String& name, int size, const juce::String& head = {})
    {
        juce::MemoryBlock bytes (static_cast<size_t> (size), true);
        bytes.copyFrom (head.toRawUTF8(), 0, static_cast<size_t> (juce::jmin (size, static_cast<int> (head.getNumBytesAsUTF8()))));
        const auto file = f.home.getFolder().getChildFile (name);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    /** A file handed in as the program's own temporary copy. */
    juce::File incomingCopyOf (const juce::File& source)
    {
        // The copy gets a folder of its own and keeps the source's file name. Tests therefore
        // check the parent folder to see whether a copy was discarded.
        const auto folder = incomingFiles::makeIncomingFolder();
        const auto copy = folder.getChildFile (source.getFileName());
        EXPECT_TRUE (source.copyFileTo (copy));
        return copy;
    }

    // Waits until neither the document nor the master control has a save, a quiet save or a load
    // running, for at most ten seconds. A timeout is not reported here; it shows in the checks
    // that follow. The last 20 ms let messages posted by the finished job arrive. It needs a live
    // view.
    void waitForJobs()
    {
        tulo::test::pumpUntil ([this]
                               { return ! doc().isSaving() && ! doc().isSavingQuietly() && ! doc().isLoading() && ! view->getMasterControl()->isLoading(); },
                               10000);
        tulo::test::pumpFor (20);
    }

    // Saves the current document under the file's own name and waits for it. This also makes that
    // file the document's current one, so a test that wants another state has to save elsewhere or
    // start a new project afterwards.
    juce::File saveProject (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (doc().saveAsNamed (file, file.getFileNameWithoutExtension()).ok);
        waitForJobs();
        return file;
    }

    /** Image imports succeed with two report lines, without reading the file. */
    void convertImagesQuickly()
    {
        doc().setDiskImageConverter ([this] (const juce::File&, tulo::project::ProjectBundle& bundle, juce::StringArray& lines)
                                     {
                                         const ProjectDocument::SnapshotGuard guard (doc());
                                         tulo::project::ProjectSerializer::capture (bundle, f.p());
                                         bundle.copyBorrowedAudio();
                                         // The name is set in the bundle and not in the document,
                                         // so an LCD line with Disk Kit shows that the converted
                                         // bundle was loaded.
                                         bundle.state.getChildWithName (tulo::ids::metadata).setProperty (tulo::ids::name, "Disk Kit", nullptr);
                                         // Counting the runs lets a test tell an image that was
                                         // converted from one that was refused before conversion.
                                         ++conversions;
                                         lines.add ("segment 3: too long");
                                         lines.add ("song 1: cut");
                                         return LoadResult::success(); });
    }

    // Reads the stored setting and not a value held by the view, so it shows what an import left
    // behind.
    int sp1200Mode() { return static_cast<int> (f.p().getSettingsStore().get (tulo::ids::sp1200Mode)); }

    // Members are built from top to bottom and destroyed in reverse. The folder variable therefore
    // stands before the processor fixture starts and outlasts it, which keeps settings out of the
    // user's own folder.
    tulo::test::ScopedFolderVariable xdg { "XDG_CONFIG_HOME", "tulo-xdg" };
    tulo::test::ProcessorFixture f;
    tulo::test::LcdRecorder lcd;
    std::unique_ptr<MachineView> view;
    std::shared_ptr<tulo::test::ScriptedMachinePrompts::Shared> prompts;
    int conversions = 0;
};

// Joins the lines with a bar, so one comparison covers their text, order and number, and a failure
// prints them in one row.
std::string text (const juce::StringArray& shown)
{
    return shown.joinIntoString ("|").toStdString();
}

juce::StringArray lines (std::initializer_list<const char*> texts)
{
    juce::StringArray result;
    for (const auto* text : texts)
        result.add (text);
    return result;
}

//==============================================================================
TEST (MachineViewProjects, TheFileLoaderTellsImagesProjectsAndRefusalsApart)
{
    VerbsFixture t;
    t.convertImagesQuickly();
    struct Case
    {
        const char* name;
        int size;
        const char* head;
        juce::StringArray expected; // the LCD's lines; empty: see below
        int conversions;
    };
    // The rows show the order of the checks. The short HFE file has the right head and still fails
    // on its size, while the unsigned one has the right size and fails on its head. The last row
    // has another extension and is accepted by size and head.
    const Case cases[] = {
        { "kit.bin", rawImageBytes, "", lines ({ "Loaded Disk Kit", "2 items converted", "2 values fixed" }), 1 },
        { "short.sp12", 100, "", lines ({ "Load failed", "Not an SP-1200 image", "(wrong size)" }), 0 },
        { "short.hfe", 100, "HXCPICFE", lines ({ "Load failed", "Not an SP-1200 image", "(wrong size)" }), 0 },
        { "UNSIGNED.HFE", hfeImageBytes, "", lines ({ "Load failed", "Not an SP-1200 image", "(bad HFE header)" }), 0 },
        { "floppy.img", hfeImageBytes, "HXCPICFE", lines ({ "Loaded Disk Kit", "2 items converted", "2 values fixed" }), 1 },
    };
    // One fixture serves all rows, so the count is set back to 0 before each.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        t.conversions = 0;
        t.view->getProjectVerbs().importSp1200Image (t.write (c.name, c.size, c.head));
        t.waitForJobs();
        EXPECT_EQ (text (t.lcd.last()), text (c.expected));
        EXPECT_EQ (t.conversions, c.conversions);
    }

    // A project file is a zip: of an image's size it still goes to the project reader.
    t.conversions = 0;
    t.view->getProjectVerbs().importSp1200Image (t.write ("song.tulo", rawImageBytes, "PK\x03\x04"));
    t.waitForJobs();
    EXPECT_EQ (t.conversions, 0);
    // The reason's wording belongs to the project reader, so the test asks only that it does not
    // speak of a disk image. The size is checked first because the next two lines index the list.
    ASSERT_GE (t.lcd.last().size(), 2);
    EXPECT_EQ (t.lcd.last()[0], "Load failed");
    EXPECT_FALSE (t.lcd.last()[1].contains ("SP-1200"));
}

TEST (MachineViewProjects, ARunningLoadOrImportRefusesTheNextFile)
{
    VerbsFixture t;
    const auto project = t.saveProject (tulo::project::projectsFolder().getChildFile ("Beat.tulo"));
    // The load has been started but not pumped, so the document is still loading when the next
    // file comes.
    ASSERT_TRUE (t.doc().load (project).ok);
    t.view->getProjectVerbs().importSp1200Image (project);
    // The reason is 21 characters long, one more than a row of the LCD takes, so it breaks before
    // its last word.
    EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Load failed", "A load is in", "progress" })));
    t.waitForJobs();

    // A legacy folder runs its conversion two posted steps later; meanwhile nothing else loads.
    const auto legacy = t.f.home.getFolder().getChildFile ("Old Beat");
    ASSERT_TRUE (legacy.createDirectory());
    ASSERT_TRUE (legacy.getChildFile ("config.json").replaceWithText ("{}"));
    t.view->getProjectVerbs().importSp1200Image (legacy);
    EXPECT_TRUE (t.view->getProjectVerbs().isImportInProgress());
    // The 1 stands for the refusal that the next call adds. With 5 reports so far this gives 6;
    // the refusal makes 6 and the legacy import's own outcome makes 7, which is the later check of
    // one more.
    const auto shownBefore = t.lcd.shown.size() + 1;
    t.view->getProjectVerbs().importSp1200Image (project);
    EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Load failed", "A load is in", "progress" })));
    tulo::test::pumpUntil ([&t]
                           { return ! t.view->getProjectVerbs().isImportInProgress(); });
    EXPECT_FALSE (t.view->getProjectVerbs().isImportInProgress());
    // The outcome itself is left open; the count proves that it was reported exactly once.
    EXPECT_EQ (t.lcd.shown.size(), shownBefore + 1) << "the legacy import reports its own outcome";
    EXPECT_FALSE (t.doc().isLoading());
}

TEST (MachineViewProjects, TheWindowsImportsAreRefusedWhileTheMasterControlShowsALoad)
{
    VerbsFixture t;
    t.convertImagesQuickly();
    auto* panel = t.view->getMasterControl();
    ASSERT_NE (panel, nullptr);
    const auto legacy = t.f.home.getFolder().getChildFile ("Old Beat");
    ASSERT_TRUE (legacy.createDirectory());
    ASSERT_TRUE (legacy.getChildFile ("config.json").replaceWithText ("{}"));
    const auto image = t.write ("kit.sp12", rawImageBytes);
    // Only the test ends the panel's load here.
    t.lcd.loadReportsTo = nullptr;

    // The panel's load has not reached its hook yet.
    panel->startLoad (t.f.home.getFolder().getChildFile ("Other.tulo"));
    // The panel counts as loading from its start call on, before the document knows of the load.
    // The import commands must therefore ask the panel as well as the document.
    ASSERT_TRUE (panel->isLoading());
    // Despite its name this call starts the import of the legacy folder, as the same call further
    // down shows.
    t.view->getProjectVerbs().reportImportResult (legacy);
    EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Load failed", "A load is in", "progress" })));
    EXPECT_FALSE (t.view->getProjectVerbs().isImportInProgress());
    t.view->getProjectVerbs().beginSp12Import (image);
    EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Load failed", "A load is in", "progress" })));
    EXPECT_EQ (t.conversions, 0);

    // A failed end is enough to free the panel. The same two imports are then repeated and must
    // now go through.
    panel->onProjectLoaded (false, "gone", 0, {}, {});
    t.view->getProjectVerbs().reportImportResult (legacy);
    EXPECT_TRUE (t.view->getProjectVerbs().isImportInProgress());
    tulo::test::pumpUntil ([&t]
                           { return ! t.view->getProjectVerbs().isImportInProgress(); });
    t.view->getProjectVerbs().beginSp12Import (image);
    EXPECT_TRUE (tulo::test::pumpUntil ([&t]
                                        { return t.conversions == 1; }));
    // The extra time would let a second conversion of the same image show up in the count.
    tulo::test::pumpFor (20);
    EXPECT_EQ (t.conversions, 1);
}

TEST (MachineViewProjects, ImagesStoreTheModeTheyImplyAndTheirFilters)
{
    VerbsFixture t;
    t.convertImagesQuickly();
    t.view->getProjectVerbs().importSp1200Image (t.write ("reissue.sp12", rawImageBytes));
    t.waitForJobs();
    // The raw image stores mode 2 and the HFE image mode 1. The raw one comes first, so the second
    // check sees the setting change and cannot pass on an old value.
    EXPECT_EQ (t.sp1200Mode(), 2);
    EXPECT_EQ (t.view->getToast().getText(), "Imported Disk Kit");
    t.view->getProjectVerbs().importSp1200Image (t.write ("original.hfe", hfeImageBytes, "HXCPICFE"));
    t.waitForJobs();
    EXPECT_EQ (t.sp1200Mode(), 1);
    EXPECT_TRUE (t.doc().isModified());
    // The document counts as modified and has no file, so a plain save cannot write over the disk
    // image it came from.
    EXPECT_EQ (t.doc().getCurrentFile(), juce::File()) << "an imported disk is a new project";
}

TEST (MachineViewProjects, AnImportReportCountsConvertedItems)
{
    VerbsFixture t;
    // Only the number of report lines reaches the LCD, not their text: five lines give five items.
    t.view->getProjectVerbs().announceImportResult (LoadResult::success(), "Old Beat", { "a", "b", "c", "d", "e" });
    EXPECT_EQ (t.lcd.last()[0], "Loaded Old Beat");
    EXPECT_EQ (t.lcd.last()[1], "5 items converted");
    EXPECT_EQ (t.lcd.last()[2], "5 values fixed");
    EXPECT_EQ (t.view->getToast().getText(), "Imported Old Beat");
    t.view->getProjectVerbs().announceImportResult (LoadResult::failure ("Bad legacy project\n(config.json unparseable)"), "x", {});
    // The line break in the reason is kept. Its second part has 25 characters, too many for a row,
    // and is broken once more at the blank.
    EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Load failed", "Bad legacy project", "(config.json", "unparseable)" })));
}

//==============================================================================
TEST (MachineViewProjects, IncomingFilesWaitWhileTheDocumentIsBusy)
{
    VerbsFixture t;
    const auto project = t.saveProject (tulo::project::projectsFolder().getChildFile ("Beat.tulo"));
    struct Case
    {
        const char* busy;
        // Each pair puts the document into one busy state and takes it out again, so the next row
        // starts from an idle document.
        std::function<void()> start, end;
    };
    const Case cases[] = {
        { "Export in progress", [&t]
          { t.doc().setExporting (true); },
          [&t]
          { t.doc().setExporting (false); } },
        { "Save in progress", [&t, project]
          { ASSERT_TRUE (t.doc().saveTo (project).ok); },
          [&t]
          { t.waitForJobs(); } },
        { "Load in progress", [&t, project]
          { ASSERT_TRUE (t.doc().load (project).ok); },
          [&t]
          { t.waitForJobs(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.busy);
        // Each row needs a fresh copy, as the refusal removes the one it was given.
        const auto incoming = t.incomingCopyOf (project);
        c.start();
        t.view->getProjectVerbs().handleIncomingProjectFile (incoming);
        // The file is not queued for later: the refusal is shown at once, with the running job as
        // its reason.
        EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Cannot open now", c.busy })));
        EXPECT_EQ (t.lcd.lastDuration(), 2000);
        EXPECT_FALSE (incoming.getParentDirectory().exists()) << "the copy is discarded";
        c.end();
    }
}

TEST (MachineViewProjects, TheUnsavedChangesAnswerDecidesWhetherAnIncomingFileOpens)
{
    // An empty LCD list means that the row makes no claim about the display.
    struct Case
    {
        const char* what;
        int button; // 0 Yes, 1 No, 2 Cancel
        bool projectHasFile;
        bool opens;
        juce::StringArray lcd;
    };
    const Case cases[] = {
        { "cancel", 2, true, false, {} },
        { "yes untitled", 0, false, false, lines ({ "Name project first", "Open cancelled" }) },
        { "no", 1, true, true, lines ({ "Loaded Incoming" }) },
        { "yes with a file", 0, true, true, lines ({ "Loaded Incoming" }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VerbsFixture t;
        // Saving the source makes it the document's own file, so the document is moved to another
        // file or to a new project next. The name Incoming can then come back only through the
        // load under test.
        const auto source = t.saveProject (t.f.home.getFolder().getChildFile ("Incoming.tulo"));
        const auto own = tulo::project::projectsFolder().getChildFile ("Own.tulo");
        if (c.projectHasFile)
            t.saveProject (own);
        else
            t.doc().newProject (false);
        // The flag comes after the save or the new project, either of which leaves no unsaved work
        // to ask about.
        t.doc().markExternalEdit();
        const auto incoming = t.incomingCopyOf (source);

        t.view->getProjectVerbs().handleIncomingProjectFile (incoming);
        ASSERT_EQ (t.prompts->boxes.size(), 1u);
        EXPECT_EQ (t.prompts->boxes[0].box.title, "Unsaved Changes");
        EXPECT_EQ (t.prompts->boxes[0].box.buttons, lines ({ "Yes", "No", "Cancel" }));
        t.prompts->boxes[0].answer (c.button);
        t.waitForJobs();

        EXPECT_EQ (t.doc().getName() == "Incoming", c.opens) << t.doc().getName();
        // An opened file leaves an unmodified document; a cancelled one leaves the user's changes
        // marked as unsaved.
        EXPECT_EQ (t.doc().isModified(), ! c.opens);
        if (! c.lcd.isEmpty())
        {
            EXPECT_EQ (text (t.lcd.last()), text (c.lcd));
        }
        if (c.button == 0 && c.projectHasFile)
        {
            // The whole list is searched, as the report of the load has replaced the save's line
            // by now.
            EXPECT_TRUE (std::any_of (t.lcd.shown.begin(), t.lcd.shown.end(), [] (const auto& shown)
                                      { return shown.lines[0] == "Saved Own.tulo"; }))
                << "saved first";
        }
        // The removal of the copy is checked for the rows that do not open it.
        if (! c.opens)
        {
            EXPECT_FALSE (incoming.getParentDirectory().exists());
        }
    }
}

TEST (MachineViewProjects, TheHandOffTakesImageNamesAndOutlivesNoView)
{
    VerbsFixture t;
    struct Case
    {
        const char* path;
        bool accepted;
    };
    // Case and a trailing blank do not matter, but the image extension must be the last one:
    // kit.sp12.bak is refused. Project files are not taken by this check.
    for (const auto& c : { Case { "/a/Kit.SP12", true }, Case { "kit.hfe ", true }, Case { "kit.sp12.bak", false }, Case { "kit.tulo", false } })
        EXPECT_EQ (incomingFiles::accepts (c.path), c.accepted) << c.path;

    // A later view keeps its slots when an earlier one goes.
    tulo::test::LcdRecorder laterLcd;
    auto later = std::make_unique<MachineView> (t.f.p());
    later->setProjectLcd (&laterLcd);
    // The earlier view leaves while the later one stays registered. From here on the fixture has
    // no view, so waitForJobs, which reads the view, may no longer be called.
    t.view.reset();
    EXPECT_TRUE (incomingFiles::accepts ("kit.sp12"));
    incomingFiles::reportFailure ("/a/very/long/path/to/a/kit.sp12");
    // The path is cut to its first 20 characters, the width of one row.
    EXPECT_EQ (text (laterLcd.last()), text (lines ({ "Cannot open file", "/a/very/long/path/to" })));
    later.reset();
    // The same name was accepted a moment ago. Without a view to take the file, a good name is not
    // enough.
    EXPECT_FALSE (incomingFiles::accepts ("kit.sp12"));

    // A path handed in before any view waits; its view gone before delivery, it waits again
    // for the next handler, which gets it once.
    const auto project = t.write ("Beat.tulo", 100);
    const auto incoming = t.incomingCopyOf (project);
    incomingFiles::deliver (incoming);
    EXPECT_EQ (incomingFiles::pendingPath(), incoming.getFullPathName());
    {
        MachineView shortLived (t.f.p());
        // The new view claims the waiting path in its constructor, so nothing is pending here. The
        // handing over itself is still only posted.
        EXPECT_TRUE (incomingFiles::pendingPath().isEmpty());
    }
    // The posted delivery now runs without its view. The file must neither be opened nor lost: the
    // copy stays on disk and its path is pending again.
    tulo::test::pumpFor (30);
    EXPECT_TRUE (incoming.existsAsFile());
    EXPECT_EQ (incomingFiles::pendingPath(), incoming.getFullPathName());
    EXPECT_FALSE (t.doc().isLoading());

    juce::StringArray taken;
    // The value is not used; the variable's address identifies who registered the handler.
    const int owner = 0;
    incomingFiles::setFileHandler ([&taken] (const juce::File& file)
                                   { taken.add (file.getFullPathName()); },
                                   &owner);
    // Registering twice before the messages run is the risky case. Each registration could claim
    // the file, yet the list may hold it once only.
    incomingFiles::setFileHandler ([&taken] (const juce::File& file)
                                   { taken.add (file.getFullPathName()); },
                                   &owner);
    tulo::test::pumpFor (30);
    // The handler holds a reference to the local list, so it has to be removed before the test
    // ends.
    incomingFiles::unregister (&owner);
    EXPECT_EQ (taken, juce::StringArray (incoming.getFullPathName()));
    EXPECT_TRUE (incomingFiles::pendingPath().isEmpty());
    // Delivery leaves the copy in place. Whoever takes it discards it when done.
    incomingFiles::discard (incoming);
    EXPECT_FALSE (incoming.getParentDirectory().exists());
}

TEST (MachineViewProjects, DiscardDeletesOnlyTheCopiesTheHandOffMade)
{
    tulo::test::TemporaryHome home;
    // A user's folders named like the hand-off's, beside the copies in the temporary folder
    // and elsewhere, are never touched.
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // The folder name starts like those of real copies and holds a fresh id, so a test by name or
    // place alone would delete it.
    const auto besideCopies = temporary.getChildFile ("tulo-incoming-" + juce::Uuid().toString() + "-mine");
    const auto elsewhere = home.getFolder().getChildFile ("tulo-incoming-mine");
    for (const auto& lookalike : { besideCopies, elsewhere })
    {
        ASSERT_TRUE (lookalike.createDirectory());
        ASSERT_TRUE (lookalike.getChildFile ("kit.sp12").replaceWithText ("user data"));
        incomingFiles::discard (lookalike.getChildFile ("kit.sp12"));
        EXPECT_TRUE (lookalike.getChildFile ("kit.sp12").existsAsFile()) << lookalike.getFullPathName();
        // An empty file is the answer for a path the hand-off did not create.
        EXPECT_EQ (incomingFiles::originalOf (lookalike.getChildFile ("kit.sp12")), juce::File());
    }
    // This folder lies outside the temporary home, so the test removes it itself.
    besideCopies.deleteRecursively();

    // A copy keeps its name and knows its original until it is discarded; then it is gone,
    // and a second discard touches nothing.
    const auto original = home.getFolder().getChildFile ("Songs").getChildFile ("Beat.tulo");
    ASSERT_TRUE (original.getParentDirectory().createDirectory());
    ASSERT_TRUE (original.replaceWithText ("project"));
    const auto copy = incomingFiles::makeIncomingCopy (original);
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_EQ (copy.getFileName(), "Beat.tulo");
    EXPECT_EQ (copy.loadFileAsString(), "project");
    EXPECT_EQ (incomingFiles::originalOf (copy), original);
    // The relation goes one way: the original is not itself taken for a copy.
    EXPECT_EQ (incomingFiles::originalOf (original), juce::File());
    incomingFiles::discard (copy);
    EXPECT_FALSE (copy.getParentDirectory().exists());
    EXPECT_TRUE (original.existsAsFile());
    EXPECT_EQ (incomingFiles::originalOf (copy), juce::File());
    // The copy is forgotten once discarded. A folder that later appears under the same path
    // belongs to someone else and must survive a second discard.
    ASSERT_TRUE (copy.getParentDirectory().createDirectory()); // a folder of that name made by another
    incomingFiles::discard (copy);
    EXPECT_TRUE (copy.getParentDirectory().exists());
    copy.getParentDirectory().deleteRecursively();

    // A file that cannot be read gives no copy.
    EXPECT_EQ (incomingFiles::makeIncomingCopy (home.getFolder().getChildFile ("missing.tulo")), juce::File());
}

TEST (MachineViewProjects, AHandedFileReplacedWhilePendingHasItsCopyRemoved)
{
    tulo::test::TemporaryHome home;
    const auto first = home.getFolder().getChildFile ("first.tulo");
    const auto second = home.getFolder().getChildFile ("second.tulo");
    ASSERT_TRUE (first.replaceWithText ("1"));
    ASSERT_TRUE (second.replaceWithText ("2"));
    // Both copies exist before the first is delivered, so the later checks show the delivery's
    // effect on each of them.
    const auto firstCopy = incomingFiles::makeIncomingCopy (first);
    const auto secondCopy = incomingFiles::makeIncomingCopy (second);

    // No view is there to take them: the later one waits, the earlier one's copy goes.
    int ended = 0;
    // The callback must be called even for a file that was never opened, or whoever handed it in
    // would go on waiting.
    incomingFiles::deliver (firstCopy, [&ended]
                            { ++ended; });
    incomingFiles::deliver (secondCopy);
    EXPECT_EQ (incomingFiles::pendingPath(), secondCopy.getFullPathName());
    EXPECT_FALSE (firstCopy.getParentDirectory().exists());
    EXPECT_TRUE (secondCopy.existsAsFile());
    // The count is read after a pump, so a call that is posted and a second, unwanted one would
    // both show.
    tulo::test::pumpFor (20);
    EXPECT_EQ (ended, 1) << "the replaced one's open has ended";

    // The same path again replaces nothing.
    incomingFiles::deliver (secondCopy);
    EXPECT_TRUE (secondCopy.existsAsFile());

    // At the end the pending one's copy goes too; the originals stay.
    incomingFiles::discardAll();
    EXPECT_TRUE (incomingFiles::pendingPath().isEmpty());
    EXPECT_FALSE (secondCopy.getParentDirectory().exists());
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_TRUE (second.existsAsFile());
}

//==============================================================================
TEST (MachineViewProjects, SavesInPlaceUnderANameAndAsACopy)
{
    VerbsFixture t;
    // Under a name: sanitised, in the projects folder, and the project takes the name.
    t.view->getProjectVerbs().saveProjectAsName ("Boom/Bap:");
    t.waitForJobs();
    // The slash and the colon are dropped and the rest is joined, so Boom/Bap: becomes BoomBap.
    const auto named = tulo::project::projectsFolder().getChildFile ("BoomBap.tulo");
    EXPECT_TRUE (named.existsAsFile());
    EXPECT_EQ (t.doc().getCurrentFile(), named);
    EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Saved BoomBap.tulo" })));

    // Nothing is left of this name once the same characters are dropped, so the save is refused
    // before it writes a file.
    t.view->getProjectVerbs().commitSaveProjectName ("/:/", "BoomBap");
    EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Save failed", "Name required" })));

    // The same name as the project's own file saves in place.
    t.doc().markExternalEdit();
    // The second argument is the name the project has now. As both are equal there is no question
    // about replacing the file.
    t.view->getProjectVerbs().commitSaveProjectName ("BoomBap", "BoomBap");
    t.waitForJobs();
    EXPECT_FALSE (t.doc().isModified());
    EXPECT_EQ (t.doc().getCurrentFile(), named);

    t.doc().markExternalEdit();
    // The shortcut takes the same way: the modified flag falls and the file stays the current one.
    t.view->handleSaveShortcut (false);
    t.waitForJobs();
    EXPECT_FALSE (t.doc().isModified());

    // Another project of a name is never replaced unasked: the LCD asks, and no keeps it.
    const auto other = tulo::project::projectsFolder().getChildFile ("Other.tulo");
    ASSERT_TRUE (other.replaceWithText ("another project"));
    t.view->getProjectVerbs().saveProjectAsName ("Other");
    auto& panel = *t.view->getMasterControl();
    // The question is open as soon as the call returns. Nothing has been written yet, as the
    // file's old text after the No proves.
    ASSERT_TRUE (panel.isConfirmPageOpen());
    panel.answerConfirmPage (false);
    t.waitForJobs();
    EXPECT_EQ (other.loadFileAsString(), "another project");

    // A copy: the project keeps its file and name; the LCD names the copy and its folder.
    const auto copy = t.f.home.getFolder().getChildFile ("Backups").getChildFile ("Copy.tulo");
    copy.getParentDirectory().createDirectory();
    // The callback is for a copy that could not start, so reaching it here fails the test.
    t.view->getProjectVerbs().saveProjectCopyTo (copy, []
                                                 { FAIL() << "the copy started"; });
    t.waitForJobs();
    EXPECT_TRUE (copy.existsAsFile());
    // Unlike a save under a name, a copy leaves the current file alone. Later saves still go to
    // BoomBap.tulo.
    EXPECT_EQ (t.doc().getCurrentFile(), named);
    EXPECT_EQ (t.doc().getName(), "BoomBap");
    EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Saved Copy.tulo", "Backups" })));

    int failures = 0;
    t.view->getProjectVerbs().saveProjectCopyTo ({}, [&failures]
                                                 { ++failures; });
    // Without a target the callback runs once, and before the call returns; nothing is pumped
    // here.
    EXPECT_EQ (failures, 1);
    EXPECT_EQ (t.lcd.last()[0], "Save failed");
}

TEST (MachineViewProjects, TheSaveChooserAsksAboutTheFileItWillReplace)
{
    VerbsFixture t;
    const auto folder = t.f.home.getFolder().getChildFile ("Songs");
    folder.createDirectory();
    const auto existing = folder.getChildFile ("song.tulo");
    ASSERT_TRUE (existing.replaceWithText ("keep me"));

    // The chosen name ends in .wav, but the project goes to song.tulo beside it. That file exists,
    // and the chooser's result does not name it.
    t.prompts->chosenFiles.push_back (folder.getChildFile ("song.wav"));
    t.view->getProjectVerbs().requestSaveProjectToDisk();
    ASSERT_EQ (t.prompts->choosers.size(), 1u);
    EXPECT_EQ (t.prompts->choosers[0].title, "Save Project");
    // The chooser's own warning would speak of the typed song.wav. It stays off, and a separate
    // box asks about the file that will really be written.
    EXPECT_EQ (t.prompts->choosers[0].flags & juce::FileBrowserComponent::warnAboutOverwriting, 0);
    ASSERT_EQ (t.prompts->boxes.size(), 1u);
    EXPECT_EQ (t.prompts->boxes[0].box.title, "Overwrite?");
    EXPECT_TRUE (t.prompts->boxes[0].box.message.contains ("song.tulo"));
    // Button 1 keeps the file. Its text is the proof, as a project written over it would differ.
    t.prompts->boxes[0].answer (1);
    t.waitForJobs();
    EXPECT_EQ (existing.loadFileAsString(), "keep me");

    t.prompts->chosenFiles.push_back (folder.getChildFile ("song.wav"));
    t.view->getProjectVerbs().requestSaveProjectToDisk();
    ASSERT_EQ (t.prompts->boxes.size(), 2u);
    // The list of boxes grows with each question, so the second answer goes to entry 1. Button 0
    // overwrites.
    t.prompts->boxes[1].answer (0);
    t.waitForJobs();
    EXPECT_NE (existing.loadFileAsString(), "keep me");
    EXPECT_EQ (t.doc().getCurrentFile(), existing);
    EXPECT_EQ (t.doc().getName(), "song");
    EXPECT_FALSE (folder.getChildFile ("song.wav").exists());
}

TEST (MachineViewProjects, ASaveDuringAnAutosaveStartsAfterIt)
{
    VerbsFixture t;
    const auto file = t.saveProject (tulo::project::projectsFolder().getChildFile ("Beat.tulo"));
    t.doc().markExternalEdit();
    const auto recovery = tulo::project::autosaveFolder().getChildFile ("Beat--0123456789abcdef0123456789abcdef.tulo");
    recovery.getParentDirectory().createDirectory();
    // The last argument makes this a quiet save to the recovery file. It is left running, with no
    // pump before the user's save comes in.
    ASSERT_TRUE (t.doc().beginSave (recovery, false, {}, true).ok);
    ASSERT_TRUE (t.doc().isSavingQuietly());

    // The request is remembered, not refused: the normal save starts when the quiet one has ended.
    t.view->saveProjectInPlace();
    EXPECT_FALSE (t.doc().isSaving()) << "never during the autosave";
    tulo::test::pumpUntil ([&t]
                           { return ! t.doc().isModified(); },
                           10000);
    EXPECT_FALSE (t.doc().isModified());
    EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Saved Beat.tulo" })));
    // The document still belongs to Beat.tulo. The recovery copy has not become its current file.
    EXPECT_EQ (t.doc().getCurrentFile(), file);
}

TEST (MachineViewProjects, ASaveWithoutAProjectsFolderSaysTheHostBlocksIt)
{
    VerbsFixture t;
    // A plain file stands where the folder's parent would be, so the projects folder cannot be
    // created below it on any system.
    const auto blocker = t.write ("blocker", 10);
    tulo::project::setFolderRootOverride (blocker.getChildFile ("inside").getFullPathName());
    t.view->getProjectVerbs().saveProjectAsName ("Beat");
    // The override is put back right after the call, so neither the rest of this test nor the
    // following ones keep the blocked root.
    tulo::project::setFolderRootOverride ({});
    EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Save failed", "Host blocks Docs", "use the DAW session" })));
}

TEST (MachineViewProjects, SaveReopenGivesTheSameProject)
{
    VerbsFixture t;
    t.f.loadFlatSample (3);
    const auto file = t.saveProject (tulo::project::projectsFolder().getChildFile ("Round.tulo"));
    // Starts from a new project each time, so whatever the returned tree holds was read from the
    // file.
    auto reopen = [&t, &file]
    {
        t.doc().newProject (false);
        t.view->getProjectVerbs().openProjectFile (file);
        t.waitForJobs();
        EXPECT_EQ (text (t.lcd.last()), "Loaded Round");
        // The save's stamp and the settings that an explicit save embeds are not the project.
        auto tree = t.f.p().getProjectState().createCopy();
        tree.getChildWithName (tulo::ids::metadata).removeProperty (tulo::ids::modifiedAt, nullptr);
        tree.removeChild (tree.getChildWithName (tulo::ids::settings), nullptr);
        return tree;
    };
    // The first read gives the sample its cache key; from then on a round trip changes nothing.
    const auto first = reopen();
    // The source entry shows that the sample took part in the round trip. Two trees without it
    // could be equal and prove little.
    EXPECT_TRUE (first.getChildWithName (tulo::ids::pads).toXmlString().contains ("sampleSource"));
    t.doc().markExternalEdit();
    t.view->saveProjectInPlace();
    t.waitForJobs();
    const auto second = reopen();
    // Both trees are printed on a failure, as the comparison alone does not tell which property
    // differs.
    EXPECT_TRUE (second.isEquivalentTo (first)) << first.toXmlString() << "\n----\n"
                                                << second.toXmlString();
}

//==============================================================================
TEST (MachineViewProjects, NewProjectAsksOnlyAboutUnsavedWork)
{
    struct Case
    {
        const char* what;
        bool edited;
        int button; // -1 none asked; 0 Yes, 1 No, 2 Cancel
        bool refuseSave;
        bool replaced;
        juce::StringArray lcd;
    };
    const Case cases[] = {
        { "unchanged", false, -1, false, true, {} },
        { "cancel", true, 2, false, false, {} },
        { "no", true, 1, false, true, {} },
        { "yes", true, 0, false, true, lines ({ "Saved Beat.tulo" }) },
        { "yes, save refused", true, 0, true, false, lines ({ "Save failed", "No new project" }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VerbsFixture t;
        const auto file = t.saveProject (tulo::project::projectsFolder().getChildFile ("Beat.tulo"));
        if (c.edited)
            t.doc().markExternalEdit();
        // With no unsaved work the new project is made within this call and no box appears, which
        // is the row with button -1.
        t.view->beginFreshProjectWithPrompt (0);
        if (c.button >= 0)
        {
            ASSERT_EQ (t.prompts->boxes.size(), 1u);
            EXPECT_EQ (t.prompts->boxes[0].box.title, "New Project");
            // Both ways to ask again are tried while the first box is open. Neither may open
            // another box, since two answers could then act on one document.
            t.view->beginFreshProjectWithPrompt (0);
            t.view->handleNewShortcut();
            EXPECT_EQ (t.prompts->boxes.size(), 1u) << "a second request waits for the answer";
            if (c.refuseSave)
                t.doc().setExporting (true);
            t.prompts->boxes[0].answer (c.button);
            t.doc().setExporting (false);
            t.waitForJobs();
        }
        EXPECT_TRUE (t.prompts->boxes.size() == (c.button >= 0 ? 1u : 0u));
        // A new project has no file. After a refused save or Cancel, Beat.tulo must still be the
        // current one, or unsaved work would be gone.
        EXPECT_EQ (t.doc().getCurrentFile() == juce::File(), c.replaced);
        // The flag has to fall on every path, whichever button was pressed, or later requests
        // would be ignored.
        EXPECT_FALSE (t.view->getProjectVerbs().isFreshProjectPromptRunning());
        if (! c.lcd.isEmpty())
        {
            EXPECT_EQ (text (t.lcd.last()), text (c.lcd));
        }
    }
}

TEST (MachineViewProjects, YesForAnUntitledProjectKeepsIt)
{
    VerbsFixture t;
    t.doc().markExternalEdit();
    // The 2 asks for a fresh project in that mode, which changes the title of the box; with 0 it
    // reads New Project.
    t.view->beginFreshProjectWithPrompt (2);
    ASSERT_EQ (t.prompts->boxes.size(), 1u);
    EXPECT_EQ (t.prompts->boxes[0].box.title, "Enable SP-1200 Mode");
    t.prompts->boxes[0].answer (0);
    // Yes would need a file name that the project does not have. The command stops there: the
    // edits remain and the mode is not stored.
    EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Name project first", "Mode unchanged" })));
    EXPECT_TRUE (t.doc().isModified());
    EXPECT_NE (t.sp1200Mode(), 2);
}

//==============================================================================
TEST (MachineViewProjects, TheLoadReportNamesWhatTheReadFound)
{
    VerbsFixture t;
    struct Case
    {
        int missing;
        bool updated;
        int fixed;
        juce::StringArray expected;
    };
    // The rows show what wins when several things were found: three missing pads hide the update.
    // The version number appears only for a project that was updated, although each report carries
    // it.
    const Case cases[] = {
        { 1, false, 0, lines ({ "Loaded Beat", "1 pad missing" }) },
        { 3, true, 0, lines ({ "Loaded Beat", "3 pads missing" }) },
        { 0, true, 0, lines ({ "Loaded Beat", "Updated from v2" }) },
        { 0, false, 4, lines ({ "Loaded Beat", "4 values fixed" }) },
        { 0, false, 0, lines ({ "Loaded Beat" }) },
    };
    for (const auto& c : cases)
    {
        tulo::project::ReadReport report;
        report.missingPads = c.missing;
        report.updated = c.updated;
        report.formatVersion = 2;
        report.fixedCount = c.fixed;
        t.doc().setLastReadReport (report);
        // Only the name of the path is used for the first line; no such file is needed.
        t.view->getProjectVerbs().showLoadReport (LoadResult::success(), juce::File ("/songs/Beat.tulo"));
        EXPECT_EQ (text (t.lcd.last()), text (c.expected));
        EXPECT_EQ (t.lcd.lastDuration(), 2500);
    }
    t.view->getProjectVerbs().showLoadReport (LoadResult::failure ("The project file is damaged beyond use\n\nsecond line of the reason\nthird"), {});
    // Blank lines in the reason are skipped and the rest is wrapped to 20 characters. Four rows
    // are shown in all, so the second line ends in dots and the third is dropped.
    EXPECT_EQ (text (t.lcd.last()), text (lines ({ "Load failed", "The project file is", "damaged beyond use", "second line of..." })));
    // A failure stays on the display half a second longer than a successful report.
    EXPECT_EQ (t.lcd.lastDuration(), 3000);
}

TEST (MachineViewProjects, TheRecentListKeepsTenExistingFilesNewestFirst)
{
    VerbsFixture t;
    juce::Array<juce::File> files;
    for (int i = 0; i < 12; ++i)
        files.add (t.write ("Song" + juce::String (i) + ".tulo", 10));
    // Twelve files go in, one after the other. The oldest two fall out, which leaves songs 11 down
    // to 2.
    for (const auto& file : files)
        t.view->getProjectVerbs().rememberRecentProject (file);
    // Song 11, the newest entry, loses its file. Remembering song 5 then moves that one to the
    // front and drops the missing file, so the stored list begins with 5 and 10.
    files.getLast().deleteFile();
    t.view->getProjectVerbs().rememberRecentProject (files[5]);

    {
        // What other programs may have left there: a folder, a relative path, blanks.
        const juce::ScopedLock fileLock (tulo::SettingsStore::fileLock());
        juce::PropertiesFile settings (tulo::SettingsStore::makeOptions());
        const auto stored = juce::StringArray::fromLines (settings.getValue ("recentProjects"));
        EXPECT_LE (stored.size(), 10);
        EXPECT_EQ (stored[0], files[5].getFullPathName());
        EXPECT_EQ (stored[1], files[10].getFullPathName());
        // The bad entries go in front of the good ones, so a reader that does not filter them
        // would return them first.
        settings.setValue ("recentProjects", "  \n" + t.f.home.getFolder().getFullPathName() + "\nSong1.tulo\n" + stored.joinIntoString ("\n"));
        settings.saveIfNeeded();
    }
    const auto recent = MachineView::recentProjects();
    ASSERT_GE (recent.size(), 2);
    EXPECT_EQ (recent[0], files[5]);
    // The projects folder closes the list. It is the one entry that is not a file, which is why
    // the loop stops before it and the limit is 11 and not 10.
    EXPECT_EQ (recent.getLast(), tulo::project::projectsFolder());
    for (int i = 0; i < recent.size() - 1; ++i)
        EXPECT_TRUE (recent[i].existsAsFile()) << recent[i].getFullPathName();
    EXPECT_LE (recent.size(), 11);
}

TEST (MachineViewProjects, ThePluginOffersARecoveryCopyOnce)
{
    struct Case
    {
        int button;
        bool recovered, copyStays;
    };
    // Recover opens the copy but leaves it on disk, Discard deletes it, and Later changes nothing.
    for (const auto& c : { Case { 0, true, true }, Case { 1, false, false }, Case { 2, false, true } })
    {
        VerbsFixture t;
        // The part before the two dashes is the project's name, so the question speaks of Old and
        // not of the long file name.
        const auto copy = tulo::project::autosaveFolder().getChildFile ("Old--0123456789abcdef0123456789abcdef.tulo");
        // A real save gives the copy a content that can be loaded. It also makes Source.tulo the
        // current file, which the new project below undoes.
        t.saveProject (t.f.home.getFolder().getChildFile ("Source.tulo"));
        copy.getParentDirectory().createDirectory();
        ASSERT_TRUE (t.f.home.getFolder().getChildFile ("Source.tulo").copyFileTo (copy));
        copy.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

        t.doc().markExternalEdit();
        t.view->maybeOfferPluginRecovery();
        // An offer held back because of unsaved changes does not use up the single offer of this
        // view.
        EXPECT_TRUE (t.prompts->boxes.empty()) << "not over unsaved changes";
        t.doc().newProject (false);

        t.view->maybeOfferPluginRecovery();
        ASSERT_EQ (t.prompts->boxes.size(), 1u);
        EXPECT_EQ (t.prompts->boxes[0].box.title, "Recover unsaved project");
        EXPECT_EQ (t.prompts->boxes[0].box.message, "Recover unsaved project \"Old\"?");
        EXPECT_EQ (t.prompts->boxes[0].box.buttons, lines ({ "Recover", "Discard", "Later" }));
        t.view->maybeOfferPluginRecovery();
        EXPECT_EQ (t.prompts->boxes.size(), 1u) << "once per view";
        t.prompts->boxes[0].answer (c.button);
        t.waitForJobs();

        EXPECT_EQ (t.view->getToast().getText() == "Recovered Old", c.recovered);
        // A recovered project counts as modified, since its content has not been saved as a
        // project yet.
        EXPECT_EQ (t.doc().isModified(), c.recovered);
        EXPECT_EQ (copy.existsAsFile(), c.copyStays);
        if (c.button == 2)
        {
            // The limit belongs to the view and not to the process, so a second view on the same
            // processor may ask again.
            MachineView next (t.f.p());
            auto nextPrompts = tulo::test::scriptPrompts (next);
            next.maybeOfferPluginRecovery();
            EXPECT_EQ (nextPrompts->boxes.size(), 1u) << "Later: the next view offers it again";
        }
    }
}
} // namespace

//==============================================================================
TEST (MachineViewProjectsConcurrency, ALoadEndReachedOnAHostThreadIsReportedOnTheMessageThread)
{
    VerbsFixture t;
    // Notes for each report whether it arrived on the message thread. The list has no lock of its
    // own, so the test reads it after the other thread has been joined.
    struct ThreadRecorder final : tulo::IProjectLcd
    {
        void showLcdLinesTransient (const juce::StringArray& shown, int) override
        {
            onMessageThread.push_back (juce::MessageManager::existsAndIsCurrentThread());
            last = shown;
        }
        std::vector<bool> onMessageThread;
        juce::StringArray last;
    } recorder;
    t.view->setProjectLcd (&recorder);
    const auto project = t.saveProject (tulo::project::projectsFolder().getChildFile ("Beat.tulo"));
    t.view->getProjectVerbs().importSp1200Image (project); // the load request the report is for
    // Removes what the save and the load request have shown, so that only later reports are
    // judged.
    recorder.onMessageThread.clear();

    std::thread host ([&t]
                      { t.view->loadFinished (LoadResult::failure ("Host restore failed")); });
    // Joining before any pumping separates the two sides: what is in the list now could have come
    // only from the host's thread.
    host.join();
    EXPECT_TRUE (recorder.onMessageThread.empty()) << "nothing is shown from the host's thread";
    tulo::test::pumpUntil ([&recorder]
                           { return ! recorder.onMessageThread.empty(); });
    // The load requested above also ends here, so its report is held to the same rule.
    t.waitForJobs();
    ASSERT_FALSE (recorder.onMessageThread.empty());
    for (bool onMessage : recorder.onMessageThread)
        EXPECT_TRUE (onMessage);
}
