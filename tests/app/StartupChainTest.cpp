#include "app/StartupChain.h"

#include "WindowFixture.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** A window with its start-up chain; the scan offer is counted instead of shown. */
    struct ChainFixture : WindowFixture
    {
        ChainFixture()
        {
            chain.onScanOffer = [this]
            { ++scanOffers; };
        }

        void start()
        {
            chain.start();
            pumpFor (30);
        }

        /** A recovery copy no live instance owns, displayed as "Old". */
        juce::File makeRecoverableCopy()
        {
            const auto saved = saveAs ("Seed");
            const auto copy = project::autosaveFolder().getChildFile ("Old--0123456789abcdef0123456789abcdef.tulo");
            copy.getParentDirectory().createDirectory();
            EXPECT_TRUE (saved.copyFileTo (copy));
            p().getSettingsStore().set (ids::lastOpenedProject, juce::String());
            return copy;
        }

        StartupChain chain { processor.get(), window.get(), prompts };
        int scanOffers = 0;
    };
} // namespace

TEST (StartupChain, TheRecoveryBoxOffersRecoverDiscardAndLater)
{
    for (const auto button : { 0, 1, 2 })
    {
        ChainFixture f;
        const auto copy = f.makeRecoverableCopy();
        f.start();
        ASSERT_EQ (f.prompts.boxes.size(), 1u) << button;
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

TEST (StartupChain, ACommandLineProjectOpensWithoutTheReopenBox)
{
    ChainFixture f;
    const auto project = f.saveAs ("Named");
    f.doc().newProject (false);
    f.p().getSettingsStore().set (ids::reopenLastProjectOnLaunch, true);
    f.chain.setPendingOpenPath (project.getFullPathName());
    f.start();

    EXPECT_TRUE (f.prompts.boxes.empty());
    EXPECT_EQ (f.doc().getCurrentFile(), project);
    EXPECT_EQ (f.window->getName(), "Named - Tulo Studio");
    EXPECT_TRUE (f.chain.isReadyToOpen());
    EXPECT_EQ (f.scanOffers, 1);
}

TEST (StartupChain, ASecondStartsDocumentWaitsForTheReopenAnswerAndWins)
{
    ChainFixture f;
    const auto last = f.saveAs ("Last");
    const auto handed = f.saveAs ("Handed");
    f.doc().newProject (false);
    f.p().getSettingsStore().set (ids::reopenLastProjectOnLaunch, true);
    f.p().getSettingsStore().set (ids::lastOpenedProject, last.getFullPathName());
    f.start();

    ASSERT_EQ (f.prompts.boxes.size(), 1u);
    EXPECT_EQ (f.prompts.boxes.front().box.title, "Reopen last project?");
    EXPECT_EQ (f.prompts.boxes.front().box.message, "Reopen \"Last\"?");
    EXPECT_EQ (f.prompts.boxes.front().box.buttons, (juce::StringArray { "Yes", "No" }));

    f.chain.documentHandedOver (handed.getFullPathName());
    EXPECT_FALSE (f.chain.isReadyToOpen());
    f.prompts.answer (0); // Yes, but the handed file wins
    pumpFor (30);
    EXPECT_EQ (f.doc().getCurrentFile(), handed);
    EXPECT_EQ (f.scanOffers, 1);
}

TEST (StartupChain, LegacyProjectsAreOfferedOnceWithTheirCount)
{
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
            builder.addEntry (new juce::MemoryInputStream (config, true), 0, "config.json", juce::Time::getCurrentTime());
            juce::FileOutputStream out (folder.getChildFile ("old" + juce::String (i) + ".tulo"));
            ASSERT_TRUE (builder.writeToStream (out, nullptr));
        }
        f.p().getSettingsStore().set (ids::legacyScanDone, false);
        f.start();
        ASSERT_EQ (f.prompts.boxes.size(), 1u) << c.count;
        EXPECT_EQ (f.prompts.boxes.front().box.title, "Import legacy projects?");
        EXPECT_EQ (f.prompts.boxes.front().box.message, c.message);
        f.prompts.answer (1);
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
    old.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (11));
    fresh.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5));

    const auto autosaves = project::autosaveFolder();
    autosaves.createDirectory();
    const auto weekOld = autosaves.getChildFile ("untitled-0123456789abcdef0123456789abcdef.tulo");
    const auto newest = autosaves.getChildFile ("untitled-fedcba9876543210fedcba9876543210.tulo");
    for (const auto& file : { weekOld, newest })
        ASSERT_TRUE (file.replaceWithText ("copy"));
    weekOld.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (8));
    newest.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (7.5));

    f.start();
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (fresh.exists());
    EXPECT_FALSE (weekOld.exists()); // older than 7 days and not the newest
    EXPECT_TRUE (newest.exists());
}
} // namespace tulo::test
