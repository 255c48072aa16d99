/*
 * Runs the import service under real concurrency: queries while a walk is in progress, destruction
 * in the middle of a batch, a child process killed while importing, and reader threads beside a
 * writing import. A test submits work from the message thread, pumps the message loop until
 * progress or a summary arrives, then checks the rows through raw SQL. The database is the state
 * shared between runs: a row left pending by one service or process is what the next one picks up
 * at its start. The exact counts therefore depend on interrupting an import early enough that some
 * rows are still waiting.
 */
#include "ImportServiceTestSupport.h"
#include "support/ChildProcess.h"

#include <csignal>
#include <thread>

namespace tulo::test
{
namespace
{
    using library::LibraryImportService;
    using library::LibraryStore;

    class LibraryImportConcurrency : public ImportServiceFixture
    {
    };

    TEST_F (LibraryImportConcurrency, ImportFolderReturnsBeforeTheWalkEndsAndQueriesAnswerMeanwhile)
    {
        const auto folder = samples.getChildFile ("Many");
        // The remainder spreads the files over 50 directories of 200 each. The folder must be big
        // enough for its walk to outlast the two checks that follow importFolder.
        for (int i = 0; i < 10000; ++i)
            ASSERT_TRUE (writeWav (folder.getChildFile ("d" + juce::String (i % 50) + "/s" + juce::String (i) + ".wav"), 16));
        startService();

        const auto before = juce::Time::getHighResolutionTicks();
        service->importFolder (folder);
        const auto took = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - before);
        EXPECT_LT (took, 0.05);
        EXPECT_EQ (service->getTotalCount(), 0) << "the walk is not over yet";

        // The message thread's reader answers while the import thread walks and writes.
        int queries = 0;
        double slowest = 0.0;
        // Loops until a batch is open and 100 files are processed, so the timed queries overlap
        // both the walk and the first analyses.
        while (! service->isBatchActive() || service->getProcessedCount() < 100)
        {
            const auto start = juce::Time::getHighResolutionTicks();
            store.queryRecords ({});
            slowest = std::max (slowest, juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start));
            ++queries;
            pumpFor (5);
            // Turns a stalled import into a failure instead of an endless loop.
            ASSERT_LT (queries, 20000);
        }
        EXPECT_LT (slowest, 1.0);
        service->cancel();
        ASSERT_TRUE (waitForSummaries (1, 60000));
        // At least 100 files were already processed at the cancel, yet all 10000 count as removed:
        // a cancel takes back finished rows of the batch as well as waiting ones.
        EXPECT_EQ (summaries[0].removed, 10000);
    }

    TEST_F (LibraryImportConcurrency, WorkSubmittedDuringShutdownIsDroppedAndPendingRowsWaitForTheNextStart)
    {
        for (int i = 0; i < 30; ++i)
            tone ("Stop/s" + juce::String (i) + ".wav", i, 44100);
        startService().importFolder (samples.getChildFile ("Stop"));
        ASSERT_TRUE (pumpUntil ([&]
                                { return service->getProcessedCount() >= 1; },
                                20000));

        // A task that is running when the destructor begins submits more work.
        std::atomic<bool> lateTaskRan { false };
        std::atomic<bool> lateDone { false };
        // The task needs its own pointer, because resetting the smart pointer empties it before
        // the destructor runs, and the task is still using the service then.
        auto* running = service.get();
        service->enqueueWrite ([&, running] (LibraryStore&)
                               {
            // Waiting for the exit request ensures that the three submissions below come after
            // shutdown has begun.
            while (! running->threadShouldExit())
                juce::Thread::sleep (1);
            running->enqueueWrite ([&] (LibraryStore&) { lateTaskRan = true; }, [&] { lateDone = true; });
            running->reanalyze (1, "/x.wav", [&] { lateDone = true; }, false);
            running->requestWaveform (1); },
                               [&]
                               { lateDone = true; });
        service.reset();
        // A completion would arrive through the message loop, so without pumping the checks below
        // could pass merely because nothing had been delivered yet.
        pumpFor (100);
        EXPECT_FALSE (lateTaskRan);
        EXPECT_FALSE (lateDone) << "completions of work run during shutdown are not posted";

        const auto done = raw().number ("SELECT COUNT(*) FROM samples WHERE analysis_status = 'done'");
        const auto waiting = raw().number ("SELECT COUNT(*) FROM samples WHERE analysis_status = 'pending'");
        // Each registered row is either finished or still pending; with 4 done, 26 must wait, and
        // the restarted service then reports 26 imported.
        EXPECT_EQ (done + waiting, 30);
        ASSERT_GT (waiting, 0);

        startService();
        ASSERT_TRUE (waitForSummaries (1, 30000));
        EXPECT_EQ (summaries.back().imported, waiting);
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples WHERE analysis_status = 'done'"), 30);
    }

    /** The importing process of the crash check: imports a folder until killed. */
    int importUntilKilled (const juce::StringArray& args)
    {
        LibraryStore childStore;
        childStore.open (juce::File (childArgument (args, "db")));
        if (! childStore.isOpen())
            return 2;
        LibraryImportService importer (childStore);
        importer.importFolder (juce::File (childArgument (args, "folder")));
        importer.start();
        // Never returns, so the importer and the store are not destroyed in an orderly way; the
        // process ends by being killed.
        for (;;)
            juce::Thread::sleep (100);
    }

    // Registers the function under the name that the crash test passes to spawnChildMode; the two
    // strings must match.
    const ChildMode importUntilKilledMode ("library-import-until-killed", importUntilKilled);

    TEST_F (LibraryImportConcurrency, KilledImportLeavesAnIntactDatabaseWhosePendingRowsAreAnalysedNext)
    {
        for (int i = 0; i < 80; ++i)
            tone ("Crash/c" + juce::String (i) + ".wav", i, 44100);
        const auto child = spawnChildMode ("library-import-until-killed",
                                           { "--db=" + library.file.getFullPathName(), "--folder=" + samples.getChildFile ("Crash").getFullPathName() });
        ASSERT_GT (child, 0);
        {
            RawDatabase watcher (library.file, true);
            const auto deadline = juce::Time::getMillisecondCounter() + 30000;
            // Stops at three finished rows, at the deadline, or as soon as the child has ended by
            // itself, for example because its database did not open.
            while (juce::Time::getMillisecondCounter() < deadline && ! reapChild (child, false)
                   && watcher.number ("SELECT COUNT(*) FROM samples WHERE analysis_status = 'done'") < 3)
                juce::Thread::sleep (2);
        }
        ::kill (child, SIGKILL);
        // The signal is only sent by kill, so the child has to be reaped before its database is
        // examined.
        reapChild (child, true);

        EXPECT_EQ (raw().scalar ("PRAGMA integrity_check"), "ok");
        const auto waiting = raw().number ("SELECT COUNT(*) FROM samples WHERE analysis_status = 'pending'");
        // All 80 rows exist although few are analysed, since files are registered ahead of their
        // analysis. Killed at 3 done, 77 would be left for the next start.
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples"), 80);
        ASSERT_GT (waiting, 0) << "killed before the import was over";

        startService();
        ASSERT_TRUE (waitForSummaries (1, 60000));
        EXPECT_EQ (summaries[0].imported, waiting);
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples WHERE analysis_status = 'done'"), 80);
    }

    TEST_F (LibraryImportConcurrency, ContentPathsResolveOnOtherThreadsWhileTheImportWrites)
    {
        for (int i = 0; i < 40; ++i)
            tone ("Res/r" + juce::String (i) + ".wav", i);
        startService().importFolder (samples.getChildFile ("Res"));
        ASSERT_TRUE (waitForSummaries (1));
        // Both queries order by id, so the same index in the two lists means the same row.
        const auto hashes = raw().column ("SELECT hash FROM samples ORDER BY id");
        const auto paths = raw().column ("SELECT path FROM samples ORDER BY id");
        ASSERT_EQ (hashes.size(), 40);

        // Seeds from 100 up keep these files different from the first 40, which would otherwise
        // make them duplicates.
        for (int i = 0; i < 40; ++i)
            tone ("More/m" + juce::String (i) + ".wav", 100 + i);
        service->importFolder (samples.getChildFile ("More"));

        std::atomic<int> wrong { 0 };
        std::vector<std::thread> readers;
        for (int t = 0; t < 4; ++t)
            readers.emplace_back ([&, t]
                                  {
                for (int round = 0; round < 200; ++round)
                {
                    // As 7 and 40 share no factor, 40 rounds visit each index once and 200 rounds
                    // visit it five times; t starts each reader at a different row.
                    const auto index = (round * 7 + t) % 40;
                    const auto path = store.resolveContentPath (static_cast<uint64_t> (hashes[index].getLargeIntValue()));
                    // An empty result also compares unequal to a path, so a failed lookup counts
                    // as wrong.
                    if (path != paths[index])
                        ++wrong;
                } });
        for (auto& reader : readers)
            reader.join();
        EXPECT_EQ (wrong, 0);
        EXPECT_FALSE (store.resolveContentPath (12345).has_value());
        ASSERT_TRUE (waitForSummaries (2));
    }
} // namespace
} // namespace tulo::test
