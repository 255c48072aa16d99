/*
 * Checks recovery copies against real child processes: one edits and autosaves in a loop until it
 * is killed, another holds the lock of a copy. The looping child tells its progress only through
 * the disk, by adding a number to a report file after each finished copy. The parent kills it at a
 * random moment, recovers what is offered and compares the marker found there with the last number
 * reported.
 */
#include "project/document/AutosaveController.h"
#include "project/document/DocumentTestSupport.h"
#include "project/document/OwnerLock.h"
#include "state/Identifiers.h"
#include "support/ChildProcess.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace tulo::project
{
namespace
{
    // The name of pad 1 carries the marker, while the sample sits on pad 0, so the edits leave the
    // compared audio alone.
    juce::String markerOf (PluginProcessor& processor)
    {
        return processor.getPadManager().getPadParametersByIndex (1)->getTree()[ids::padName].toString();
    }

    /** Opens --project=, then edits, writes a recovery copy and reports the edit's number to
        --report= once the copy is written, over and over until it is killed. */
    int autosaveLoop (const juce::StringArray& args)
    {
        ::setenv ("HOME", test::childArgument (args, "home").toRawUTF8(), 1);
        setFolderRootOverride (test::childArgument (args, "root"));
        const juce::File project (test::childArgument (args, "project"));
        const juce::File report (test::childArgument (args, "report"));

        PluginProcessor processor;
        auto& document = *processor.getProjectDocument();
        auto& controller = *processor.getAutosaveController();
        juce::int64 clock = juce::Time::currentTimeMillis();
        controller.setClock ([&clock]
                             { return clock; });
        // The return values tell the failures apart: 2 for a project that does not load, 3 for a
        // copy still unfinished after 20 seconds, 4 for no copy at all.
        if (! document.loadFileNow (project).ok)
            return 2;

        // Markers start at 1, which leaves 0 free to mean that nothing was reported.
        for (int marker = 1;; ++marker)
        {
            juce::ValueTree (processor.getPadManager().getPadParametersByIndex (1)->getTree()).setProperty (ids::padName, "m" + juce::String (marker), nullptr);
            // Moving the clock by a full interval makes the copy due at once, with no real
            // waiting.
            clock += controller.intervalMs();
            controller.onTick();
            if (! test::pumpUntil ([&]
                                   { return ! document.isSavingQuietly(); },
                                   20000))
                return 3;
            if (controller.getCurrentAutosaveFile() == juce::File())
                return 4;
            // Comes after the copy is finished, so a reported number is a lower bound for what is
            // on disk. A kill between the two leaves marker n + 1 in the copy and n in the report.
            report.appendText (juce::String (marker) + "\n");
        }
    }
    const test::ChildMode autosaveLoopMode ("autosave-loop", autosaveLoop);

    // At least one round is run: "0" or text without a number gives 1, an unset variable gives 4.
    int roundsFromEnvironment()
    {
        if (const char* text = std::getenv ("TULO_AUTOSAVE_CRASH_ROUNDS"))
            return juce::jmax (1, juce::String (text).getIntValue());
        return 4;
    }

    // A missing or empty report gives 0; one holding "1", "2" and "3" on its lines gives 3.
    int lastReported (const juce::File& report)
    {
        juce::StringArray lines;
        lines.addLines (report.loadFileAsString());
        lines.removeEmptyStrings();
        return lines.isEmpty() ? 0 : lines[lines.size() - 1].getIntValue();
    }

    // Returns its own copy of channel 0, so that it can still be compared after later loads. A
    // sample the cache does not find gives an empty vector.
    std::vector<float> padAudio (PluginProcessor& processor, int index)
    {
        const auto id = processor.getPadManager().getPadParametersByIndex (index)->getSampleId();
        const auto* buffer = processor.getAudioEngine().getSampleCache().find (id);
        if (buffer == nullptr)
            return {};
        return { buffer->getReadPointer (0), buffer->getReadPointer (0) + buffer->getNumSamples() };
    }

    // SIGKILL cannot be handled, so no destructor runs and the files stay as they were at that
    // moment. Reaping matters as well: until then the pid still exists as a zombie.
    void killAndReap (pid_t pid)
    {
        ::kill (pid, SIGKILL);
        test::reapChild (pid, true);
    }
} // namespace

TEST (AutosaveConcurrency, AKilledInstanceLeavesTheLastCopyOrTheNextBoundToItsProject)
{
    test::DocumentFixture f;
    f.doc().setRunJobsInline (true);
    f.giveSample (0, "stock:kick", 0.5f, 20000);
    const auto project = f.root.getChildFile ("Elsewhere").getChildFile ("Song.tulo");
    project.getParentDirectory().createDirectory();
    ASSERT_TRUE (f.doc().saveTo (project).ok);
    // One hour old, so a copy written during the test is newer than its project. A copy older than
    // its project would not be offered.
    project.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
    // A decoy in the projects folder: binding a copy by file name instead of by its recorded path
    // would end up here.
    const auto sameName = projectsFolder().getChildFile ("Song.tulo");
    sameName.getParentDirectory().createDirectory();
    sameName.replaceWithText ("another project of the same name");

    ASSERT_TRUE (f.doc().loadFileNow (project).ok);
    const auto original = padAudio (f.p(), 0);
    ASSERT_FALSE (original.empty());

    const auto report = f.root.getChildFile ("report.txt");
    const auto home = juce::String (std::getenv ("HOME"));
    juce::Random random;
    const auto rounds = roundsFromEnvironment();
    for (int round = 0; round < rounds; ++round)
    {
        // A copy or a report left from the round before would otherwise be taken for the result of
        // this one.
        autosaveFolder().deleteRecursively();
        report.deleteFile();
        const auto child = test::spawnChildMode ("autosave-loop",
                                                 { "--home=" + home, "--root=" + f.root.getFullPathName(), "--project=" + project.getFullPathName(), "--report=" + report.getFullPathName() });
        ASSERT_GT (child, 0);

        // Mostly in the middle of the copies, sometimes before or in the first one.
        const auto copiesFirst = random.nextInt (4);
        // Bounded by the clock: on a loaded machine a short sleep takes far longer than asked.
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        while (lastReported (report) < copiesFirst && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (2);
        // When no copy was waited for, 0 to 399 ms reach from the start of the child towards its
        // first copies; after a reported copy, 0 to 39 ms aim at the ones that follow.
        juce::Thread::sleep (random.nextInt (copiesFirst == 0 ? 400 : 40));
        killAndReap (child);

        // Read again after the kill, since the child may have finished more copies during the
        // sleep.
        const auto reported = lastReported (report);
        ASSERT_GE (reported, copiesFirst) << "the helper stopped early";
        const auto offered = AutosaveController::findRecoverableAutosave (autosaveFolder());
        if (! offered.has_value())
        {
            // Finding nothing is right only if the child never reported a finished copy.
            EXPECT_EQ (reported, 0) << "round " << round;
            continue;
        }
        EXPECT_FALSE (isTempFileName (offered->autosaveFile.getFileName()));
        EXPECT_FALSE (offered->untitled);
        EXPECT_EQ (offered->projectFile, project);

        const auto recovered = f.doc().loadRecoveredFile (offered->autosaveFile, offered->projectFile);
        ASSERT_TRUE (recovered.ok) << recovered.message;
        const auto marker = markerOf (f.p());
        // With 3 reported, "m3" means that the fourth copy was not yet in place, and "m4" that it
        // was but its report line was not.
        EXPECT_TRUE (marker == "m" + juce::String (reported) || marker == "m" + juce::String (reported + 1))
            << "round " << round << ": " << marker << " after " << reported;
        EXPECT_TRUE (f.doc().isModified());
        EXPECT_EQ (f.doc().getCurrentFile(), project);
        EXPECT_EQ (padAudio (f.p(), 0), original);
        EXPECT_EQ (f.doc().getLastReadReport().missingPads, 0);
    }
    EXPECT_EQ (sameName.loadFileAsString(), "another project of the same name");
}

TEST (AutosaveConcurrency, ALiveOwnersCopyIsNeitherOfferedNorPruned)
{
    test::DocumentFixture f;
    const auto folder = ensureFolder (autosaveFolder());
    const auto held = folder.getChildFile ("untitled-11111111111111111111111111111111.tulo");
    const auto newest = folder.getChildFile ("untitled-22222222222222222222222222222222.tulo");
    held.replaceWithText ("copy");
    newest.replaceWithText ("copy");
    const auto child = test::spawnChildMode ("hold-lock", { "--file=" + held.getFullPathName() });
    ASSERT_GT (child, 0);
    // The child needs time to start; until its lock file exists, the copy would count as free.
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return OwnerLock::pathFor (held).existsAsFile(); },
                                  10000));

    // Eight days, past the limit of 604800 seconds (seven days) given to the pruning below. The
    // held copy is an hour older still, so it is not the newest untitled one and only its lock
    // keeps it.
    const auto week = juce::RelativeTime::days (8);
    held.setLastModificationTime (juce::Time::getCurrentTime() - week - juce::RelativeTime::hours (1));
    newest.setLastModificationTime (juce::Time::getCurrentTime() - week);
    EXPECT_EQ (AutosaveController::pruneAutosaves (folder, 604800.0), 0);
    EXPECT_TRUE (held.existsAsFile());

    // The held copy is now the only one left, so an empty result shows that the lock excludes it.
    newest.deleteFile();
    EXPECT_FALSE (AutosaveController::findRecoverableAutosave (folder).has_value());

    // The killed child had no chance to remove its lock file, yet the copy is offered: a lock
    // counts only while its owner lives.
    killAndReap (child);
    const auto offered = AutosaveController::findRecoverableAutosave (folder);
    ASSERT_TRUE (offered.has_value());
    EXPECT_EQ (offered->autosaveFile, held);
}
} // namespace tulo::project
