/*
 * Drives the import service through whole jobs on small generated files and checks the outcome in
 * the database, in the batch summaries and in the thumbnail reports. Work goes in from the message
 * thread, the service's thread carries it out, and results come back only while the test pumps the
 * message loop. Tests that depend on what is queued together call makeService, submit, and then
 * start, or hold the thread in a gate task; the others use startService and submit to a running
 * thread. In expectSummary the first three numbers are imported, failed and duplicate files, the
 * sixth is skipped entries and the seventh relinked files.
 */
#include "ImportServiceTestSupport.h"

#include <unistd.h>

namespace tulo::test
{
namespace
{
    using Status = library::LibraryStore::WriteStatus;

    class LibraryImportServiceTest : public ImportServiceFixture
    {
    };

    TEST_F (LibraryImportServiceTest, ImportedFolderIsRegisteredAnalysedAndSummarised)
    {
        tone ("Samples/Drums/a.wav", 1);
        tone ("Samples/Drums/b.wav", 2);
        tone ("Samples/c.wav", 3);
        samples.getChildFile ("Samples/notes.txt").replaceWithText ("notes");
        startService().importFolder (samples.getChildFile ("Samples"));

        ASSERT_TRUE (waitForSummaries (1));
        // The text file appears nowhere in the summary, not even among the skipped entries.
        expectSummary (summaries[0], { 3, 0, 0, 0, 0, 0, 0 });
        // Tags are the folder path from the imported folder's own name down to the file's
        // directory, so c.wav at the top gets just Samples.
        EXPECT_EQ (raw().column ("SELECT tags FROM samples ORDER BY name"), (juce::StringArray { "Samples/Drums", "Samples/Drums", "Samples" }));
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples WHERE analysis_status = 'done' AND hash IS NOT NULL AND length(waveform_blob) = 516"), 3);
        EXPECT_EQ (raw().column ("SELECT sample_rate || ' ' || num_channels || ' ' || duration_seconds FROM samples WHERE name = 'c.wav'"),
                   juce::StringArray { "44100 1 0.1" });
        EXPECT_FALSE (service->isBatchActive());
        EXPECT_EQ (service->getProcessedCount(), 3);
        EXPECT_EQ (service->getTotalCount(), 3);
        // The first thumbnail comes with the analysis and is not reported as a new one.
        EXPECT_TRUE (waveformGroups.empty());
    }

    TEST_F (LibraryImportServiceTest, FolderOfKnownFilesOpensNoBatchAndSkippedEntriesAreCounted)
    {
        tone ("Known/a.wav", 1);
        startService().importFolder (samples.getChildFile ("Known"));
        ASSERT_TRUE (waitForSummaries (1));

        // The only file is already registered, so this import must end without a summary. The next
        // import's summary is then at index 1.
        service->importFolder (samples.getChildFile ("Known"));
        pumpFor (300);
        EXPECT_EQ (summaries.size(), 1u);

        tone ("Skips/.hidden.wav", 2);
        for (int i = 0; i < 50; ++i)
            tone ("Skips/.cache/c" + juce::String (i) + ".wav", i, 100);
        samples.getChildFile ("Skips/clip.mp4").replaceWithText ("x");
        samples.getChildFile ("Skips/readme.txt").replaceWithText ("x");
        service->importFolder (samples.getChildFile ("Skips"));
        ASSERT_TRUE (waitForSummaries (2));
        // The three are the hidden file, the hidden directory and the video. The directory counts
        // once and its 50 files are not counted, and the text file is left out as in the test
        // above.
        expectSummary (summaries[1], { 0, 0, 0, 0, 0, 3, 0 });
    }

    TEST_F (LibraryImportServiceTest, SameFolderTwiceQueuesEachFileOnce)
    {
        for (int i = 0; i < 5; ++i)
            tone ("Twice/t" + juce::String (i) + ".wav", i);
        makeService();
        // Both imports are queued before the thread starts. The second finds the same five paths
        // and must add neither rows nor work: the summary says 5, not 10.
        service->importFolder (samples.getChildFile ("Twice"));
        service->importFolder (samples.getChildFile ("Twice"));
        service->start();
        ASSERT_TRUE (waitForSummaries (1));
        expectSummary (summaries[0], { 5, 0, 0, 0, 0, 0, 0 });
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples"), 5);
    }

    TEST_F (LibraryImportServiceTest, TwoCopiesGiveOneSampleAndOneDuplicateWithoutHash)
    {
        // The same seed gives both files the same content, and only their folders differ.
        tone ("Copies/One/kick.wav", 7);
        tone ("Copies/Two/kick.wav", 7);
        startService().importFolder (samples.getChildFile ("Copies"));
        ASSERT_TRUE (waitForSummaries (1));
        expectSummary (summaries[0], { 1, 0, 1, 0, 0, 0, 0 });
        EXPECT_EQ (raw().column ("SELECT analysis_status || ' ' || IFNULL(hash, 'NULL') || ' ' || IFNULL(sample_rate, 'NULL') FROM samples WHERE analysis_status = 'duplicate'").size(), 1);
        // The duplicate keeps a row of its own with its audio format, but its hash stays NULL, so
        // a hash leads to one row only.
        EXPECT_EQ (raw().scalar ("SELECT COUNT(*) FROM samples WHERE analysis_status = 'duplicate' AND hash IS NULL AND sample_rate = 44100"), "1");
    }

    TEST_F (LibraryImportServiceTest, SilentFilesOfOneLengthAreOneSampleAndADuplicate)
    {
        // Files without a tone and of equal length have identical content, so silence goes through
        // the same duplicate check as other audio.
        ASSERT_TRUE (writeWav (samples.getChildFile ("Silence/a.wav"), 22050));
        ASSERT_TRUE (writeWav (samples.getChildFile ("Silence/b.wav"), 22050));
        startService().importFolder (samples.getChildFile ("Silence"));
        ASSERT_TRUE (waitForSummaries (1));
        expectSummary (summaries[0], { 1, 0, 1, 0, 0, 0, 0 });
        // Silence is a successful analysis with no tempo and no key. IFNULL is needed because
        // joining a NULL with || would make the whole text NULL.
        EXPECT_EQ (raw().scalar ("SELECT tonal || ' ' || IFNULL(bpm, 'NULL') || ' ' || IFNULL(key_pc, 'NULL') || ' ' || IFNULL(key_mode, 'NULL') FROM samples WHERE analysis_status = 'done' AND hash IS NOT NULL"),
                   "0 NULL NULL NULL");
    }

    TEST_F (LibraryImportServiceTest, MovedFileIsRelinkedToItsEarlierRow)
    {
        const auto original = tone ("Old/kick.wav", 9);
        startService().importFolder (samples.getChildFile ("Old"));
        ASSERT_TRUE (waitForSummaries (1));
        const auto id = idOf (original);
        ASSERT_GT (id, 0);
        // The favourite mark and the collection entry hang on the row's id. They would be lost if
        // the moved file were given a new row in place of the old one.
        ASSERT_TRUE (raw().exec ("UPDATE samples SET favorite = 1 WHERE id = " + juce::String (id)));
        ASSERT_TRUE (raw().exec ("INSERT INTO collections (id, name, created_at) VALUES (5, 'Best', 0)"));
        ASSERT_TRUE (raw().exec ("INSERT INTO collection_members (collection_id, sample_id, added_at) VALUES (5, " + juce::String (id) + ", 0)"));

        // Folder and file name both change, so only the content can tie the file to its earlier
        // row.
        const auto moved = samples.getChildFile ("New/Sub/kick2.wav");
        moved.getParentDirectory().createDirectory();
        ASSERT_TRUE (original.moveFileTo (moved));
        service->importFolder (samples.getChildFile ("New"));
        ASSERT_TRUE (waitForSummaries (2));
        expectSummary (summaries[1], { 0, 0, 0, 0, 0, 0, 1 });

        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples"), 1);
        // The id and the favourite mark survive, while path, name and tags follow the new place.
        EXPECT_EQ (raw().scalar ("SELECT id || '|' || path || '|' || name || '|' || tags || '|' || favorite || '|' || present FROM samples"),
                   juce::String (id) + "|" + moved.getFullPathName() + "|kick2.wav|New/Sub|1|1");
        EXPECT_EQ (raw().scalar ("SELECT sample_id FROM collection_members WHERE collection_id = 5"), juce::String (id));
    }

    TEST_F (LibraryImportServiceTest, BadFilesFailOneByOneAndTheRestIsImported)
    {
        tone ("Bad/good1.wav", 1);
        tone ("Bad/good2.wav", 2);
        const auto truncated = tone ("Bad/truncated.wav", 3, 44100);
        // Cuts off the second half of the file while its header still announces the full length.
        ASSERT_EQ (::truncate (truncated.getFullPathName().toRawUTF8(), truncated.getSize() / 2), 0);
        ASSERT_TRUE (samples.getChildFile ("Bad/empty.wav").create().wasOk());
        juce::MemoryBlock noise (4096);
        // A fixed seed makes the noise the same in each run, so the file fails in the same way.
        juce::Random random (42);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        samples.getChildFile ("Bad/random.wav").replaceWithData (noise.getData(), noise.getSize());
        startService().importFolder (samples.getChildFile ("Bad"));

        ASSERT_TRUE (waitForSummaries (1));
        // A file cut short imports with the frames it holds, as a pad load plays them.
        expectSummary (summaries[0], { 3, 2, 0, 0, 0, 0, 0 });
        // Five files went in: the two good ones and the truncated one make the 3 imported, and
        // these are the 2 failed. A failed file keeps its row.
        EXPECT_EQ (raw().column ("SELECT name FROM samples WHERE analysis_status = 'failed' ORDER BY name").joinIntoString (","),
                   "empty.wav,random.wav");
        // The OR catches a failed row that holds even one value from a partly finished analysis.
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples WHERE analysis_status = 'failed' AND (hash IS NOT NULL OR sample_rate IS NOT NULL OR duration_seconds IS NOT NULL OR tonal IS NOT NULL)"), 0);
    }

    TEST_F (LibraryImportServiceTest, ReanalysisKeepsOrLosesEarlierValuesWhenTheFileIsGone)
    {
        const auto kept = tone ("Re/kept.wav", 1);
        const auto lost = tone ("Re/lost.wav", 2);
        startService().importFolder (samples.getChildFile ("Re"));
        ASSERT_TRUE (waitForSummaries (1));
        // With the files gone both analyses below must fail, and only their last argument differs.
        kept.deleteFile();
        lost.deleteFile();

        int done = 0;
        // With true as the last argument the failure leaves the earlier result alone: the row
        // stays done at 44100 although the summary counts one failed file.
        service->reanalyze (
            idOf (kept), kept.getFullPathName(), [&]
            { ++done; },
            true);
        ASSERT_TRUE (waitForSummaries (2));
        expectSummary (summaries[1], { 0, 1, 0, 0, 0, 0, 0 });
        // The completion runs once even though the analysis failed, so a caller waiting for it is
        // not left hanging.
        EXPECT_EQ (done, 1);
        EXPECT_EQ (raw().scalar ("SELECT analysis_status || ' ' || sample_rate FROM samples WHERE name = 'kept.wav'"), "done 44100");

        // With false the failure is written to the row and the earlier values are cleared. The
        // completion may be empty.
        service->reanalyze (idOf (lost), lost.getFullPathName(), {}, false);
        ASSERT_TRUE (waitForSummaries (3));
        expectSummary (summaries[2], { 0, 1, 0, 0, 0, 0, 0 });
        EXPECT_EQ (raw().scalar ("SELECT analysis_status || ' ' || IFNULL(sample_rate, 'NULL') || ' ' || IFNULL(hash, 'NULL') FROM samples WHERE name = 'lost.wav'"),
                   "failed NULL NULL");
    }

    TEST_F (LibraryImportServiceTest, CancelDeletesTheBatchRowsAndTheRootsItAdded)
    {
        for (int i = 0; i < 60; ++i)
            tone ("Big/t" + juce::String (i) + ".wav", i, 44100);
        // Rows left pending by an earlier run: dropped from the queue, their rows kept.
        const auto oldA = tone ("Old/a.wav", 100);
        const auto oldB = tone ("Old/b.wav", 101);
        addSample (oldA.getFullPathName());
        addSample (oldB.getFullPathName());
        makeService();
        service->importFolderAsRoot (samples.getChildFile ("Big"));
        service->start();

        // Waits until work is under way, so the cancel hits an open batch and not a queue that is
        // still untouched.
        ASSERT_TRUE (pumpUntil ([&]
                                { return service->getProcessedCount() >= 1; },
                                20000));
        service->cancel();
        ASSERT_TRUE (waitForSummaries (1));
        // The 60 files of this import lose their rows, and the root added with them goes too. The
        // 2 older rows only leave the queue and are counted apart as cancelled.
        EXPECT_EQ (summaries[0].removed, 60);
        EXPECT_EQ (summaries[0].cancelled, 2);
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples"), 2);
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM library_roots"), 0);

        // After a cancel only write tasks run.
        int ran = 0;
        service->enqueueWrite ([&] (library::LibraryStore&)
                               { ++ran; },
                               [&]
                               { ++ran; });
        // Two means that the task and its completion have each run once.
        ASSERT_TRUE (pumpUntil ([&]
                                { return ran == 2; }));
        pumpFor (200);
        // The pause gives the idle thread time to take up pending rows by itself; after a cancel
        // it must leave them alone.
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples WHERE analysis_status = 'pending'"), 2);
    }

    TEST_F (LibraryImportServiceTest, FolderAlreadyARootKeepsItsRootWhenCancelled)
    {
        tone ("Root/a.wav", 1);
        // The root exists before the import, so the import did not add it and the cancel must not
        // take it away.
        ASSERT_GE (store.addRoot (samples.getChildFile ("Root").getFullPathName()), 0);
        makeService();
        // The gate's task is queued ahead of the import and holds the thread, which keeps the
        // batch from starting until the release.
        gate.holdIn (*service);
        service->importFolderAsRoot (samples.getChildFile ("Root"));
        service->start();
        ASSERT_TRUE (gate.waitEntered());
        gate.release();
        // One file's batch may end between two looks under load: the root must stay either way.
        ASSERT_TRUE (pumpUntil ([&]
                                { return service->isBatchActive() || ! summaries.empty(); },
                                5000));
        service->cancel();
        ASSERT_TRUE (waitForSummaries (1));
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM library_roots"), 1);
    }

    TEST_F (LibraryImportServiceTest, ReconcileMarksMissingAndRestoredFilesAndRegistersNewOnes)
    {
        const auto root = samples.getChildFile ("Lib");
        const auto kept = tone ("Lib/a.wav", 1);
        ASSERT_GE (store.addRoot (root.getFullPathName()), 0);
        // The root was added directly to the store, so it is the reconcile that finds the file in
        // it and registers it.
        startService().requestReconcile();
        ASSERT_TRUE (waitForSummaries (1));
        expectSummary (summaries[0], { 1, 0, 0, 0, 0, 0, 0 });
        EXPECT_EQ (raw().scalar ("SELECT tags FROM samples"), "Lib");

        // This place lies outside the root, so the file counts as missing although it still exists
        // on disk.
        const auto moved = samples.getChildFile ("aside.wav");
        ASSERT_TRUE (kept.moveFileTo (moved));
        service->requestReconcile();
        ASSERT_TRUE (waitForSummaries (2));
        // A reconcile reports a summary even when it imported nothing, unlike the import of a
        // folder whose files are all known. The missing file's row is kept and only marked as not
        // present.
        expectSummary (summaries[1], { 0, 0, 0, 0, 0, 0, 0 });
        EXPECT_EQ (raw().scalar ("SELECT present FROM samples"), "0");

        ASSERT_TRUE (moved.moveFileTo (kept));
        service->requestReconcile();
        ASSERT_TRUE (waitForSummaries (3));
        EXPECT_EQ (raw().scalar ("SELECT present FROM samples"), "1");
        // The restored file gets its old row back and is not registered a second time.
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples"), 1);
    }

    TEST_F (LibraryImportServiceTest, AReconcileIsBusyFromItsRequestUntilItsSummary)
    {
        // A caller that waits for the import to go idle after asking for a reconcile (the
        // program's start does) must not see it idle before the thread has taken the work.
        startService();
        gate.holdIn (*service);
        ASSERT_TRUE (gate.waitEntered());
        service->requestReconcile();
        // The thread is held in the gate and cannot have seen the request, so the busy state must
        // be set by the request itself.
        EXPECT_TRUE (service->isBatchActive());
        pumpFor (50);
        EXPECT_TRUE (service->isBatchActive()) << "still queued behind the held write";
        EXPECT_TRUE (summaries.empty());
        gate.release();
        ASSERT_TRUE (waitForSummaries (1));
        EXPECT_FALSE (service->isBatchActive());
        EXPECT_EQ (summaries.size(), 1u) << "one batch, one summary";
    }

    TEST_F (LibraryImportServiceTest, PendingRowsOfAnEarlierRunAreAnalysedNewestFirst)
    {
        std::vector<int64_t> ids;
        for (int i = 0; i < 3; ++i)
            ids.push_back (addSample (tone ("Earlier/e" + juce::String (i) + ".wav", i).getFullPathName()));
        // Explicit creation times 1000, 1001 and 1002 give the rows a definite order, which rows
        // inserted in quick succession might not have.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (raw().exec ("UPDATE samples SET created_at = " + juce::String (1000 + i) + " WHERE id = " + juce::String (ids[(size_t) i])));
        ASSERT_TRUE (raw().exec ("CREATE TABLE analysed (sample_id INTEGER)"));
        // The trigger notes each row at the moment it becomes done, so the order of the log is the
        // order of analysis. The WHEN clause leaves out changes to other states.
        ASSERT_TRUE (raw().exec ("CREATE TRIGGER log_analysis AFTER UPDATE OF analysis_status ON samples WHEN new.analysis_status = 'done' "
                                 "BEGIN INSERT INTO analysed VALUES (new.id); END"));

        startService();
        ASSERT_TRUE (waitForSummaries (1));
        expectSummary (summaries[0], { 3, 0, 0, 0, 0, 0, 0 });
        // Newest first means creation times 1002, 1001, 1000, which are the ids in reverse.
        EXPECT_EQ (raw().column ("SELECT sample_id FROM analysed ORDER BY rowid"),
                   (juce::StringArray { juce::String (ids[2]), juce::String (ids[1]), juce::String (ids[0]) }));
    }

    TEST_F (LibraryImportServiceTest, WriteTasksRunBeforeQueuedImportsInSubmissionOrder)
    {
        for (int i = 0; i < 3; ++i)
            tone ("Order/o" + juce::String (i) + ".wav", i);
        makeService();
        gate.holdIn (*service);
        // The import is submitted before the write task, so plain submission order would run it
        // first.
        service->importFolder (samples.getChildFile ("Order"));
        std::vector<juce::String> seen;
        // The task records the row count at the time it runs. A count of 0 shows that the import
        // had not yet registered any of its three files.
        service->enqueueWrite ([&] (library::LibraryStore&)
                               { seen.push_back ("rows " + raw().scalar ("SELECT COUNT(*) FROM samples")); },
                               [&]
                               { seen.push_back ("done"); });
        service->start();
        ASSERT_TRUE (gate.waitEntered());
        gate.release();
        ASSERT_TRUE (waitForSummaries (1));
        EXPECT_EQ (seen, (std::vector<juce::String> { "rows 0", "done" }));
    }

    TEST_F (LibraryImportServiceTest, ThumbnailsOfTheBackfillAreReportedInGroupsOf32)
    {
        for (int i = 0; i < 40; ++i)
            addAnalysed (tone ("Thumbs/t" + juce::String (i) + ".wav", i, 2000).getFullPathName(), std::nullopt);
        startService().requestWaveformBackfill();
        ASSERT_TRUE (pumpUntil ([&]
                                { return waveformGroups.size() >= 2; },
                                20000));
        // The 40 thumbnails fill one group of 32, and the remaining 8 are still reported once the
        // work runs out.
        EXPECT_EQ (waveformGroups[0].size(), 32u);
        EXPECT_EQ (waveformGroups[1].size(), 8u);
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples WHERE length(waveform_blob) = 516"), 40);
    }

    TEST_F (LibraryImportServiceTest, ThumbnailRequestsStopAt1024AndRepeatsAreServedOnce)
    {
        startService();
        pumpFor (300); // the first idle pass finds no sample without a thumbnail

        // Rows written behind the service's back, so only requests reach them.
        ASSERT_TRUE (raw().exec ("BEGIN"));
        // One transaction around the 1030 inserts commits them together, so the service cannot see
        // a part of them.
        for (int i = 1; i <= 1030; ++i)
        {
            const auto file = samples.getChildFile ("Req/r" + juce::String (i) + ".wav");
            ASSERT_TRUE (writeWav (file, 64));
            ASSERT_TRUE (raw().exec ("INSERT INTO samples (id, path, name, analysis_status) VALUES (" + juce::String (i) + ", '" + file.getFullPathName() + "', 'r', 'done')"));
        }
        ASSERT_TRUE (raw().exec ("COMMIT"));

        // Holding the thread lets the requests pile up. If it served them meanwhile, the queue
        // might never reach its limit.
        gate.holdIn (*service);
        ASSERT_TRUE (gate.waitEntered());
        // Requests 1 to 1024 fill the queue and 1025 is dropped; the repeated request for 1 must
        // not be served a second time.
        for (int i = 1; i <= 1025; ++i)
            service->requestWaveform (i);
        service->requestWaveform (1);
        gate.release();

        ASSERT_TRUE (pumpUntil ([&]
                                {
            size_t total = 0;
            for (const auto& group : waveformGroups)
                total += group.size();
            return total >= 1024; },
                                20000));
        // Leaves time for a surplus group to arrive, which the checks below would then notice.
        pumpFor (300);
        std::set<int64_t> served;
        for (const auto& group : waveformGroups)
        {
            // 1024 is 32 times 32, so there is no smaller group at the end.
            EXPECT_EQ (group.size(), 32u);
            served.insert (group.begin(), group.end());
        }
        EXPECT_EQ (served.size(), 1024u);
        // The set is sorted, so its last element is the highest id served; 1024 shows that it was
        // the latest request that was dropped.
        EXPECT_EQ (*served.rbegin(), 1024);
        // Rows 1025 to 1030 remain without a thumbnail, the first because its request was dropped
        // and the others because none was made.
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM samples WHERE waveform_blob IS NULL"), 6);
    }

    TEST_F (LibraryImportServiceTest, ThumbnailOfAnUnreadableFileIsNotTriedAgain)
    {
        const auto id = addAnalysed (samples.getChildFile ("missing.wav").getFullPathName(), std::nullopt);
        startService().requestWaveformBackfill();
        pumpFor (300);
        // The table and trigger are created after the first attempt, so they log only later writes
        // to the thumbnail column.
        ASSERT_TRUE (raw().exec ("CREATE TABLE touched (sample_id INTEGER)"));
        ASSERT_TRUE (raw().exec ("CREATE TRIGGER log_touch AFTER UPDATE OF waveform_blob ON samples BEGIN INSERT INTO touched VALUES (new.id); END"));
        // The file now exists and could be read. If neither the request nor the backfill writes a
        // thumbnail, the service has remembered the failure for this run.
        tone ("missing.wav", 1);
        service->requestWaveform (id);
        service->requestWaveformBackfill();
        pumpFor (300);
        EXPECT_EQ (raw().number ("SELECT COUNT(*) FROM touched"), 0);
        EXPECT_TRUE (waveformGroups.empty());
    }

    TEST_F (LibraryImportServiceTest, ClosedStoreStartsNoThreadAndDropsWork)
    {
        // This store is never opened, so the service has no database to work on.
        library::LibraryStore closed;
        library::LibraryImportService idle (closed);
        idle.start();
        EXPECT_FALSE (idle.isThreadRunning());
        bool called = false;
        idle.enqueueWrite ([&] (library::LibraryStore&)
                           { called = true; },
                           [&]
                           { called = true; });
        // One flag serves the write task and both completions: dropped work runs nothing, and its
        // completion is not called either.
        idle.reanalyze (
            1, "/x.wav", [&]
            { called = true; },
            false);
        pumpFor (50);
        EXPECT_FALSE (called);
        EXPECT_FALSE (idle.isBatchActive());
    }
} // namespace
} // namespace tulo::test
