/*
 * Drives the start-up chain of the standalone program through its message boxes and checks where
 * each answer leads. A test prepares the disk and settings first, then calls start(), because the
 * chain reads them as it runs; it answers the recorded boxes through prompts and pumps messages so
 * that the follow-up work happens. The scan offer is the chain's last step here, so a count of one
 * shows that the chain ran to its end. Documents handed over travel as copies in a redirected
 * temporary folder, which lets the tests see when a copy is made and when it is removed.
 */
#include "MachineWindowFixture.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "support/TemporaryFolder.h"
#include "ui/dialogs/ProjectLoadDialog.h"
#include "ui/machine/MachineDialogs.h"
#include "ui/machine/MachineView.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** The standalone program's processor, with the machine editor in its window. */
    struct StandaloneMachine
    {
        // As the first base of ChainFixture, this struct is constructed before WindowFixture and
        // destroyed after it, so both scopes cover the whole life of the window and its processor.
        WrapperKindScope kind { juce::AudioProcessor::wrapperType_Standalone };
        EditorFactoryScope factory;
    };

    /** A window with its start-up chain; the scan offer is counted instead of shown. */
    struct ChainFixture : StandaloneMachine, WindowFixture
    {
        ChainFixture()
        {
            // Replaces the offer before start() can run; without it the scan offer would be shown
            // and not counted.
            chain.onScanOffer = [this]
            { ++scanOffers; };
        }

        void start()
        {
            // The pump gives messages posted by the chain time to run, so that a test can look at
            // the boxes right after start().
            chain.start();
            pumpFor (30);
        }

        // Needs a PluginEditor as the window's content: the cast is by reference to the live type
        // and its result is used unchecked.
        MachineView& view() { return dynamic_cast<PluginEditor*> (window->getContentComponent())->getMachineView(); }

        /** The hand-off's copies still in this test's temporary folder. */
        int copiesLeft() const
        {
            int count = 0;
            // Looks at direct subfolders only, since each copy lies in a folder of its own with
            // this prefix. Counting folders also catches one that is left behind empty.
            for (const auto& entry : juce::RangedDirectoryIterator (temporary.getFolder(), false, "*", juce::File::findDirectories))
                count += entry.getFile().getFileName().startsWith ("tulo-incoming-") ? 1 : 0;
            return count;
        }

        /** Waits for the open of a handed document to end and reads its report. */
        void finishOpen()
        {
            // Both conditions are needed: loading must be over and the report must be on screen,
            // or the dismissal below would come too early. The limit is 10 seconds; a timeout
            // marks the test as failed but lets it go on.
            EXPECT_TRUE (pumpUntil ([this]
                                    { return ! doc().isLoading() && view().getDialogs().getProjectLoadDialog().isVisible(); },
                                    10000));
            pumpFor (30);
            // The report holds the chain up, so it has to be dismissed before a scan offer can be
            // expected; the second pump lets that next step run.
            view().getDialogs().getProjectLoadDialog().dismiss();
            pumpFor (30);
        }

        /** A recovery copy no live instance owns, displayed as "Old". */
        juce::File makeRecoverableCopy()
        {
            // Saving a real project first gives the copy contents that can be loaded when a test
            // chooses Recover.
            const auto saved = saveAs ("Seed");
            // The part before the double dash is what the recovery box shows, here "Old"; the 32
            // hex digits after it belong to the file name alone.
            const auto copy = project::autosaveFolder().getChildFile ("Old--0123456789abcdef0123456789abcdef.tulo");
            copy.getParentDirectory().createDirectory();
            EXPECT_TRUE (saved.copyFileTo (copy));
            // With no last project on record, the recovery box is the one box these tests have to
            // expect.
            p().getSettingsStore().set (ids::lastOpenedProject, juce::String());
            return copy;
        }

        // Declared before the chain, so TMPDIR already points at the test's folder when the chain
        // is built and still does while it is destroyed.
        ScopedFolderVariable temporary { "TMPDIR", "tulo-tmp" };
        // The chain gets plain pointers to the processor and window. They belong to a base, which
        // is destroyed after this member, so they stay valid for as long as the chain exists.
        StartupChain chain { processor.get(), window.get(), prompts };
        int scanOffers = 0;
    };
} // namespace

TEST (StartupChain, TheRecoveryBoxOffersRecoverDiscardAndLater)
{
    // The numbers are positions in the button list: 0 is Recover, 1 Discard, 2 Later. Each round
    // builds a new fixture, because an answer changes the files and the document.
    for (const auto button : { 0, 1, 2 })
    {
        ChainFixture f;
        const auto copy = f.makeRecoverableCopy();
        f.start();
        ASSERT_EQ (f.prompts.boxes.size(), 1u) << button;
        // A reference into the list of waiting boxes. Answering takes the box off that list, so
        // everything is read from it before answer() is called.
        const auto& box = f.prompts.boxes.front().box;
        EXPECT_EQ (box.icon, ShellPrompts::Icon::question);
        EXPECT_EQ (box.title, "Recover unsaved project");
        EXPECT_EQ (box.message, "Recover unsaved project \"Old\"?");
        EXPECT_EQ (box.buttons, (juce::StringArray { "Recover", "Discard", "Later" }));

        f.prompts.answer (button);
        pumpFor (30);
        EXPECT_TRUE (f.chain.isReadyToOpen()) << button;
        EXPECT_EQ (f.scanOffers, 1) << button;
        EXPECT_EQ (copy.existsAsFile(), button != 1) << button; // only Discard deletes it
        if (button == 0)
        {
            EXPECT_TRUE (f.doc().isModified());
            EXPECT_EQ (f.doc().getCurrentFile(), juce::File()); // the copy knew no project
        }
    }
}

TEST (StartupChain, ACommandLineProjectOpensThroughTheHandOffWithoutTheReopenBox)
{
    ChainFixture f;
    const auto project = f.saveAs ("Named");
    // Leaves the saved project again. Otherwise it would still be the current file and the check
    // after the open would pass without anything being opened.
    f.doc().newProject (false);
    // Reopening is switched on deliberately: the empty box list at the end then shows that the
    // pending document took precedence over the question.
    f.p().getSettingsStore().set (ids::reopenLastProjectOnLaunch, true);
    f.chain.setPendingOpenPath (project.getFullPathName());
    // The path read back is that of the copy, not the one passed in. It exists before start(), so
    // the document is secured while the chain has yet to run.
    const juce::File copy (f.chain.getPendingOpenPath());
    ASSERT_TRUE (copy.existsAsFile()) << "a copy waits";
    ASSERT_NE (copy, project);
    f.start();
    f.finishOpen();

    EXPECT_TRUE (f.prompts.boxes.empty());
    EXPECT_EQ (f.doc().getCurrentFile(), project) << "the project keeps the file it was copied from";
    EXPECT_EQ (f.window->getName(), "Named - Tulo Studio");
    EXPECT_FALSE (copy.getParentDirectory().exists()) << "the copy is removed once opened";
    EXPECT_TRUE (project.existsAsFile());
    EXPECT_TRUE (f.chain.isReadyToOpen());
    EXPECT_EQ (f.scanOffers, 1) << "the chain goes on once the report is read";
}

TEST (StartupChain, ASecondStartsDocumentWaitsForTheReopenAnswerAndWins)
{
    ChainFixture f;
    const auto last = f.saveAs ("Last");
    const auto replaced = f.saveAs ("Replaced");
    const auto handed = f.saveAs ("Handed");
    f.doc().newProject (false);
    f.p().getSettingsStore().set (ids::reopenLastProjectOnLaunch, true);
    // Set after the three saves and the new project, so that "Last" is the project on record
    // whatever those steps stored.
    f.p().getSettingsStore().set (ids::lastOpenedProject, last.getFullPathName());
    f.start();

    ASSERT_EQ (f.prompts.boxes.size(), 1u);
    EXPECT_EQ (f.prompts.boxes.front().box.title, "Reopen last project?");
    EXPECT_EQ (f.prompts.boxes.front().box.message, "Reopen \"Last\"?");
    EXPECT_EQ (f.prompts.boxes.front().box.buttons, (juce::StringArray { "Yes", "No" }));

    // Two second starts while the box waits: the later one wins, the earlier one's copy goes.
    f.chain.documentHandedOver (replaced.getFullPathName());
    // Read before the next hand-over, which replaces the pending path; afterwards there would be
    // no way to find the first copy's folder.
    const juce::File replacedCopy (f.chain.getPendingOpenPath());
    ASSERT_TRUE (replacedCopy.existsAsFile());
    f.chain.documentHandedOver (handed.getFullPathName());
    const juce::File handedCopy (f.chain.getPendingOpenPath());
    EXPECT_FALSE (replacedCopy.getParentDirectory().exists());
    EXPECT_FALSE (f.chain.isReadyToOpen());

    f.prompts.answer (0); // Yes, but the handed file wins
    f.finishOpen();
    EXPECT_EQ (f.doc().getCurrentFile(), handed);
    EXPECT_FALSE (handedCopy.getParentDirectory().exists());
    EXPECT_EQ (f.scanOffers, 1);
    for (const auto& file : { last, replaced, handed })
        EXPECT_TRUE (file.existsAsFile());
}

TEST (StartupChain, ADocumentHandedOverToADirtyProjectAsksFirstThroughTheHandOff)
{
    ChainFixture f;
    const auto handed = f.saveAs ("Handed");
    f.doc().newProject (false);
    // The chain finishes with a clean project, and the edit comes after it. The box that appears
    // later can then only stem from the hand-over.
    f.start();
    ASSERT_TRUE (f.chain.isReadyToOpen());
    f.makeDirty();

    f.chain.documentHandedOver (handed.getFullPathName());
    ASSERT_TRUE (pumpUntil ([&f]
                            { return ! f.prompts.boxes.empty(); }));
    EXPECT_EQ (f.prompts.boxes.front().box.title, "Unsaved Changes");
    // The copy has to outlive the question, because a different answer would still need it for the
    // open.
    EXPECT_EQ (f.copiesLeft(), 1);
    f.prompts.answer (2); // Cancel
    pumpFor (30);
    EXPECT_NE (f.doc().getCurrentFile(), handed);
    EXPECT_TRUE (f.doc().isModified());
    EXPECT_EQ (f.copiesLeft(), 0) << "declined, the copy is gone";

    // A file that cannot be copied opens nothing.
    f.chain.documentHandedOver (f.home.getFolder().getChildFile ("gone.tulo").getFullPathName());
    pumpFor (30);
    EXPECT_TRUE (f.prompts.boxes.empty());
    EXPECT_TRUE (f.doc().isModified());
    EXPECT_EQ (f.copiesLeft(), 0);
}

TEST (StartupChain, AStartWithoutAnAudioDeviceSaysOnceWhereOneIsChosen)
{
    for (const auto button : { 0, 1 })
    {
        SCOPED_TRACE (button);
        ChainFixture f;
        // Stands in for the real device query, so the outcome doesn't depend on the machine
        // running the test. It must be set before start().
        f.chain.hasAudioDevice = []
        { return false; };
        f.start();
        ASSERT_EQ (f.prompts.boxes.size(), 1u);
        const auto& box = f.prompts.boxes.front().box;
        EXPECT_EQ (box.title, "No audio device");
        EXPECT_TRUE (box.message.contains ("Options > Audio Device Setup")) << box.message;
        EXPECT_EQ (box.buttons, (juce::StringArray { "Audio Device Setup...", "Later" }));
        EXPECT_EQ (f.scanOffers, 0) << "asked after the notice";
        f.prompts.answer (button);
        pumpFor (30);
        // Later goes on to the scan offer; the device setup takes its place.
        EXPECT_EQ (f.scanOffers, button == 1 ? 1 : 0);
        EXPECT_TRUE (f.prompts.boxes.empty());
    }

    // With a device nothing is said.
    ChainFixture f;
    f.chain.hasAudioDevice = []
    { return true; };
    f.start();
    EXPECT_TRUE (f.prompts.boxes.empty());
    EXPECT_EQ (f.scanOffers, 1);
}

TEST (StartupChain, LegacyProjectsAreOfferedOnceWithTheirCount)
{
    // Covers singular and plural, since both the count and the question change: "Import it?" for
    // one project, "Import one?" for several.
    struct Case
    {
        int count;
        const char* message;
    };
    for (const auto& c : { Case { 1, "1 legacy project found.\nImport it?" }, Case { 3, "3 legacy projects found.\nImport one?" } })
    {
        ChainFixture f;
        const auto folder = project::ensureFolder (project::projectsFolder());
        for (int i = 0; i < c.count; ++i)
        {
            juce::ZipFile::Builder builder;
            juce::MemoryBlock config ("{}", 2);
            // The builder takes ownership of the stream, and the stream keeps its own copy of the
            // two bytes, so the local block may go. Level 0 stores the entry uncompressed.
            builder.addEntry (new juce::MemoryInputStream (config, true), 0, "config.json", juce::Time::getCurrentTime());
            // The stream closes at the end of each round, so every archive is complete on disk
            // before the chain looks for it.
            juce::FileOutputStream out (folder.getChildFile ("old" + juce::String (i) + ".tulo"));
            ASSERT_TRUE (builder.writeToStream (out, nullptr));
        }
        f.p().getSettingsStore().set (ids::legacyScanDone, false);
        f.start();
        ASSERT_EQ (f.prompts.boxes.size(), 1u) << c.count;
        EXPECT_EQ (f.prompts.boxes.front().box.title, "Import legacy projects?");
        EXPECT_EQ (f.prompts.boxes.front().box.message, c.message);
        f.prompts.answer (1);
        // Checked with no pump in between: the answer itself must record the scan as done and move
        // on to the scan offer, even though the import was declined.
        EXPECT_TRUE (static_cast<bool> (f.p().getSettingsStore().get (ids::legacyScanDone)));
        EXPECT_EQ (f.scanOffers, 1);
    }
}

TEST (StartupChain, StaleTemporarySavesGoAndOldUntitledCopiesArePruned)
{
    ChainFixture f;
    const auto folder = project::ensureFolder (project::projectsFolder());
    const auto old = folder.getChildFile ("Beat_temp1a.tulo");
    const auto fresh = folder.getChildFile ("Song_temp2b.tulo");
    for (const auto& file : { old, fresh })
        ASSERT_TRUE (file.replaceWithText ("partial"));
    ASSERT_TRUE (project::isTempFileName (old.getFileName()));
    // Times are set after the contents, because writing a file renews its modification time. The
    // two ages, 11 and 5 minutes, lie on either side of the limit for stale saves.
    old.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (11));
    fresh.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5));

    const auto autosaves = project::autosaveFolder();
    autosaves.createDirectory();
    const auto weekOld = autosaves.getChildFile ("untitled-0123456789abcdef0123456789abcdef.tulo");
    const auto newest = autosaves.getChildFile ("untitled-fedcba9876543210fedcba9876543210.tulo");
    for (const auto& file : { weekOld, newest })
        ASSERT_TRUE (file.replaceWithText ("copy"));
    weekOld.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (8));
    // At 7.5 days this copy is past the limit of 7 as well. It survives because the newest
    // untitled copy is kept whatever its age, while the one of 8 days goes.
    newest.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (7.5));

    f.start();
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (fresh.exists());
    EXPECT_FALSE (weekOld.exists()); // older than 7 days and not the newest
    EXPECT_TRUE (newest.exists());
}
} // namespace tulo::test
