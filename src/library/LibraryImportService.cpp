/*
 * One background thread turns folder imports, rescans of the stored roots and single re-analyses
 * into store rows and analysed samples, one step at a time. Callers leave work in queues or flags
 * and notify; processNextStep picks the next piece by priority, and the thread sleeps when there
 * is none. A folder's files travel from `folderRequests` through `insertBatches` to `pending`,
 * whose items are analysed. This work forms a batch that stays open until the queues are empty,
 * when finishBatchIfDone posts its summary, or after a cancel deletes the rows it inserted.
 * Nothing runs until start() is called with an open store.
 */
#include "library/LibraryImportService.h"

#include "engine/cache/SampleCache.h"
#include "library/FolderScan.h"
#include "sampleproc/FileTypes.h"
#include "sampleproc/SndfileAudioFormat.h"

#include <algorithm>

namespace tulo::library
{
bool LibraryImportService::fileExists (const juce::String& path)
{
    return path.isNotEmpty() && juce::File (path).existsAsFile();
}

LibraryImportService::LibraryImportService (LibraryStore& libraryStore)
    : juce::Thread ("tulo-library-import"), store (libraryStore)
{
    // Users' files are read by libsndfile alone; what it does not read goes to FFmpeg.
    formatManager.registerFormat (new SndfileAudioFormat (SampleCache::maxSampleSeconds), true);
}

LibraryImportService::~LibraryImportService()
{
    {
        // Set under the lock, so a request either got its work into a queue before this point or
        // sees the flag and drops it.
        const std::lock_guard<std::mutex> held (lock);
        stopping = true;
    }
    signalThreadShouldExit();
    notify();
    // Waits without limit, because run() still writes the queued batches and tasks to the store
    // after its loop ends.
    stopThread (-1);
}

void LibraryImportService::start()
{
    if (store.isOpen())
        startThread();
}

void LibraryImportService::requestReconcile()
{
    if (! store.isOpen())
        return;
    {
        // The batch shows from the request on: a caller waiting for the import to end must
        // not see it idle before the thread has picked the work up.
        const std::lock_guard<std::mutex> held (lock);
        if (stopping)
            return;
        // A new request lifts an earlier cancel; left set, the flag would make processNextStep
        // stop before the rescan.
        cancelRequested = false;
        reconcileRequested = true;
        beginBatch();
    }
    notify();
}

void LibraryImportService::requestWaveformBackfill()
{
    if (! store.isOpen())
        return;
    waveformBackfillRequested = true;
    notify();
}

void LibraryImportService::requestWaveform (int64_t id)
{
    if (! store.isOpen() || id < 0)
        return;
    {
        const std::lock_guard<std::mutex> held (lock);
        if (stopping)
            return;
        // At the limit a further id is dropped without notice to the caller.
        if (waveformRequests.size() < static_cast<size_t> (maxWaveformRequests))
            waveformRequests.insert (id);
    }
    notify();
}

void LibraryImportService::cancel()
{
    // Only flags change here. The thread leaves its current work at its next check, and
    // finishBatchIfDone then empties the queues and rolls back.
    cancelRequested = true;
    reconcileRequested = false;
    notify();
}

void LibraryImportService::importFolder (const juce::File& folder)
{
    requestFolder ({ folder, false });
}

void LibraryImportService::importFolderAsRoot (const juce::File& folder)
{
    requestFolder ({ folder, true });
}

void LibraryImportService::requestFolder (FolderRequest request)
{
    if (! request.folder.isDirectory())
        return;
    {
        const std::lock_guard<std::mutex> held (lock);
        // The batch is not opened here but in enqueueFiles, once the walk has shown that there is
        // something to insert or count.
        cancelRequested = false;
        if (stopping)
            return;
        folderRequests.push_back (std::move (request));
    }
    notify();
}

void LibraryImportService::reanalyze (int64_t id, const juce::String& path, std::function<void()> onDone, bool keepOnFailure)
{
    if (! store.isOpen() || id < 0)
        return;
    // Queued before the lock is taken, since enqueueWrite takes the same non-recursive mutex.
    // Write tasks run ahead of analyses, so the row is marked before its analysis starts. `onDone`
    // follows that marking, not the analysis.
    enqueueWrite ([id] (LibraryStore& s)
                  { s.markAnalysisPending (id); },
                  std::move (onDone));
    {
        const std::lock_guard<std::mutex> held (lock);
        if (stopping)
            return;
        auto existing = std::find_if (pending.begin(), pending.end(), [id] (const PendingItem& item)
                                      { return item.id == id; });
        if (existing != pending.end())
        {
            // An item already waiting only moves to the front and is not counted again.
            existing->seq = ++nextSeq;
        }
        else
        {
            beginBatch();
            ++totalCount;
            pending.push_back ({ id, path, ++nextSeq, keepOnFailure });
        }
    }
    notify();
}

void LibraryImportService::enqueueWrite (std::function<void (LibraryStore&)> task, std::function<void()> onDone)
{
    if (! store.isOpen() || ! task)
        return;
    {
        const std::lock_guard<std::mutex> held (lock);
        if (stopping)
            return;
        writeTasks.push_back ({ std::move (task), std::move (onDone) });
    }
    notify();
}

void LibraryImportService::setOnFinished (std::function<void (const Summary&)> callback)
{
    const std::lock_guard<std::mutex> held (onFinishedMutex);
    onFinished = std::move (callback);
}

void LibraryImportService::setOnWaveformsReady (std::function<void (const std::vector<int64_t>&)> callback)
{
    const std::lock_guard<std::mutex> held (onWaveformsReadyMutex);
    onWaveformsReady = std::move (callback);
}

//==============================================================================
void LibraryImportService::run()
{
    if (! store.isOpen())
        return;
    loadPendingOnce();

    while (! threadShouldExit())
    {
        bool worked = false;
        try
        {
            worked = processNextStep();
        }
        catch (...)
        {
            // Counts as work done, so the loop goes on to the next step instead of sleeping.
            // Folders, batches and pending items leave their queues before they are worked on, so
            // one that throws is not retried for ever.
            worked = true;
        }

        if (! worked && ! threadShouldExit())
        {
            flushWaveformsReady();
            finishBatchIfDone();
            // A notify that arrives just before this wait is kept by the thread's event and ends
            // it at once, so no request is slept through.
            wait (-1);
        }
    }

    // Shutdown leaves the loop with work still queued. Files already found are stored and queued
    // writes carried out, but no completion is posted and nothing more is analysed.
    drainInsertBatches();
    while (runOneWriteTask (false))
    {
    }
}

bool LibraryImportService::shouldStopWork() const
{
    return cancelRequested.load() || threadShouldExit();
}

bool LibraryImportService::processNextStep()
{
    // Writes come first and even while cancelled, so an edit waits for one step at most, not for a
    // whole import.
    if (runOneWriteTask (true))
        return true;
    if (cancelRequested)
        return false;
    if (reconcileRequested.exchange (false))
    {
        performReconcile();
        return true;
    }
    // All queued folders are walked before anything is inserted, and all inserts precede the
    // analyses, so the total is largely known before the slow part begins.
    if (scanOneFolder())
        return true;

    std::vector<LibraryStore::FileRecord> batch;
    {
        const std::lock_guard<std::mutex> held (lock);
        if (! insertBatches.empty())
        {
            batch = std::move (insertBatches.front());
            insertBatches.pop_front();
        }
    }
    if (! batch.empty())
    {
        insertBatch (batch);
        return true;
    }

    if (auto item = popNextPending())
    {
        analyseOne (*item);
        return true;
    }
    return waveformStep();
}

bool LibraryImportService::runOneWriteTask (bool notifyDone)
{
    WriteTask next;
    {
        const std::lock_guard<std::mutex> held (lock);
        if (writeTasks.empty())
            return false;
        next = std::move (writeTasks.front());
        writeTasks.pop_front();
    }
    // The lock is free here, so a task may itself queue another write. One that throws is dropped,
    // yet its completion is still posted.
    try
    {
        next.task (store);
    }
    catch (...)
    {
    }
    // A task that ends after shutdown began posts nothing: its owner may be gone.
    if (notifyDone && next.onDone && ! threadShouldExit())
        juce::MessageManager::callAsync (std::move (next.onDone));
    return true;
}

std::optional<LibraryImportService::PendingItem> LibraryImportService::popNextPending()
{
    const std::lock_guard<std::mutex> held (lock);
    if (pending.empty())
        return std::nullopt;
    // The highest number wins, so the latest request is served first: with 5, 6 and 7 waiting, 7
    // is next, and re-requesting item 5 renumbers it 8 and puts it ahead.
    auto best = std::max_element (pending.begin(), pending.end(), [] (const PendingItem& a, const PendingItem& b)
                                  { return a.seq < b.seq; });
    auto item = *best;
    pending.erase (best);
    return item;
}

void LibraryImportService::beginBatch()
{
    // The caller holds the lock. Joining an open batch keeps its counts and its list of rows to
    // roll back.
    if (batchActive)
        return;
    batchActive = true;
    processedCount = 0;
    totalCount = 0;
    skippedCount = 0;
    insertedIds.clear();
    rootsAdded.clear();
}

void LibraryImportService::loadPendingOnce()
{
    if (pendingLoaded)
        return;
    pendingLoaded = true;
    const auto rows = store.listPendingAnalyses();
    if (rows.empty())
        return;
    // These rows were in the store before this batch, so they stay out of `insertedIds` and a
    // cancel leaves them there.
    const std::lock_guard<std::mutex> held (lock);
    beginBatch();
    totalCount += static_cast<int> (rows.size());
    for (const auto& row : rows)
        pending.push_back ({ row.id, row.path, ++nextSeq, false });
}

bool LibraryImportService::scanOneFolder()
{
    FolderRequest request;
    {
        const std::lock_guard<std::mutex> held (lock);
        if (folderRequests.empty())
            return false;
        request = folderRequests.front();
        folderRequests.pop_front();
    }

    const auto scan = scanFolder (request.folder, [this]
                                  { return shouldStopWork(); });
    // A walk cut short returns only part of the folder, which is thrown away rather than imported.
    if (shouldStopWork())
        return true;
    const auto rootName = rootNameOf (request.folder);
    enqueueFiles (
        scan.accepted, [&] (const juce::File& file)
        { return folderTagFor (file, request.folder, rootName); },
        scan.skipped);
    // Comes after enqueueFiles, which opens the batch the new root is recorded in. If that found
    // nothing to insert or count and no batch was open, the root is simply kept.
    if (request.asRoot)
        addRootOfBatch (request.folder);
    return true;
}

void LibraryImportService::enqueueFiles (const std::vector<juce::File>& files,
                                         const std::function<std::optional<juce::String> (const juce::File&)>& tagFor, int skipCount)
{
    if (! store.isOpen())
        return;

    std::vector<LibraryStore::FileRecord> batch;
    std::set<juce::String> seen;
    for (const auto& file : files)
    {
        if (shouldStopWork())
            return;
        const auto path = file.getFullPathName();
        if (path.isEmpty() || ! file.existsAsFile())
            continue;
        if (! fileTypes::isAudioFile (path) && ! fileTypes::isVideoFile (path))
            continue;
        if (! seen.insert (path).second)
            continue;
        if (store.findIdByPathForImport (path).has_value())
            continue;
        {
            const std::lock_guard<std::mutex> held (lock);
            // A path stays in `queuedPaths` from here until its insert has been tried. This
            // catches a file found by two overlapping folder requests before either has a row in
            // the store.
            if (! queuedPaths.insert (path).second)
                continue;
        }
        batch.push_back (makeFileRecord (file, tagFor (file)));
    }

    if (batch.empty() && skipCount <= 0)
        return;

    // The cancel flag was cleared when the folder was queued; a cancel since then stands.
    const std::lock_guard<std::mutex> held (lock);
    beginBatch();
    skippedCount += skipCount;
    if (! batch.empty())
    {
        totalCount += static_cast<int> (batch.size());
        insertBatches.push_back (std::move (batch));
    }
}

void LibraryImportService::addRootOfBatch (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    // Read before addRoot, to tell a new root from one already listed. Only a new one is recorded,
    // so cancelling a repeated import does not remove a root the user had before.
    const auto roots = store.listRoots();
    const auto listed = std::any_of (roots.begin(), roots.end(), [&] (const LibraryStore::RootRow& root)
                                     { return root.path == path; });
    const auto added = store.addRoot (path);
    if (added >= 0 && ! listed)
    {
        const std::lock_guard<std::mutex> held (lock);
        if (batchActive)
            rootsAdded.push_back (path);
    }
}

void LibraryImportService::insertBatch (const std::vector<LibraryStore::FileRecord>& batch)
{
    const auto ids = store.insertPendingBatch (batch);
    {
        // Released after the insert, whether or not it worked: stored paths are now found through
        // the store, and failed ones can be imported again.
        const std::lock_guard<std::mutex> held (lock);
        for (const auto& record : batch)
            queuedPaths.erase (record.path);
    }

    // The ids are matched to the records by position, so a differing count makes the whole batch
    // count as failed: 40 records with no ids add 40 to both counters.
    if (ids.size() == batch.size())
    {
        {
            const std::lock_guard<std::mutex> held (lock);
            for (size_t i = 0; i < batch.size(); ++i)
            {
                insertedIds.push_back (ids[i]);
                pending.push_back ({ ids[i], batch[i].path, ++nextSeq, false });
            }
        }
        waveformIdle = false;
    }
    else
    {
        failedCount += static_cast<int> (batch.size());
        processedCount += static_cast<int> (batch.size());
    }
}

void LibraryImportService::performReconcile()
{
    {
        const std::lock_guard<std::mutex> held (lock);
        beginBatch();
    }
    waveformIdle = false;

    for (const auto& row : store.listPresence())
    {
        if (shouldStopWork())
            return;
        const auto exists = fileExists (row.path);
        // Only a changed state is written, so a rescan of an unchanged library makes no presence
        // writes.
        if (exists != (row.present != 0))
            store.setPresent (row.id, exists);
    }

    int skipped = 0;
    std::vector<PendingItem> found;
    for (const auto& root : store.listRoots())
    {
        // Leaves the loop instead of returning: rows inserted so far must still reach
        // `insertedIds` below, or a cancel could not delete them.
        if (shouldStopWork())
            break;
        const juce::File folder (root.path);
        // A root that is not there now, such as an unplugged drive, is passed over and stays
        // listed.
        if (! folder.isDirectory())
            continue;
        const auto scan = scanFolder (folder, [this]
                                      { return shouldStopWork(); });
        skipped += scan.skipped;
        const auto rootName = rootNameOf (folder);
        for (const auto& file : scan.accepted)
        {
            if (shouldStopWork())
                break;
            // A positive id is a new row to analyse and a negative one a failure; zero counts as
            // neither. The item's number stays 0 until the lock is held, because `nextSeq` is
            // shared with callers.
            const auto id = store.insertPending (makeFileRecord (file, folderTagFor (file, folder, rootName)));
            if (id > 0)
                found.push_back ({ id, file.getFullPathName(), 0, false });
            else if (id < 0)
                ++failedCount;
        }
    }

    const std::lock_guard<std::mutex> held (lock);
    skippedCount += skipped;
    totalCount += static_cast<int> (found.size());
    for (auto& item : found)
    {
        insertedIds.push_back (item.id);
        item.seq = ++nextSeq;
        pending.push_back (item);
    }
}

void LibraryImportService::finishBatchIfDone()
{
    std::vector<int64_t> idsToDelete;
    std::vector<juce::String> rootsToRemove;
    int cancelled = 0;
    bool rollBack = false;
    {
        const std::lock_guard<std::mutex> held (lock);
        // Folder requests are dropped even without an open batch, since a cancel may come before
        // the first folder has been walked.
        if (cancelRequested)
            folderRequests.clear();
        if (! batchActive)
            return;

        if (cancelRequested)
        {
            rollBack = true;
            // Waiting items this batch inserted are left out because their rows are deleted and
            // counted as removed. With 10 rows inserted, 6 of them waiting, 2 re-analyses waiting
            // and 5 files not yet inserted, `cancelled` is 2 + 5 = 7 and up to 10 are removed, the
            // 4 already analysed included.
            const std::set<int64_t> inserted (insertedIds.begin(), insertedIds.end());
            for (const auto& item : pending)
                if (inserted.count (item.id) == 0)
                    ++cancelled;
            for (const auto& batch : insertBatches)
                cancelled += static_cast<int> (batch.size());
            insertBatches.clear();
            pending.clear();
            queuedPaths.clear();
            // The rows are deleted after the lock is released, so the message thread never
            // waits on a write.
            idsToDelete.swap (insertedIds);
            rootsToRemove.swap (rootsAdded);
        }
        else if (! insertBatches.empty() || ! pending.empty() || ! folderRequests.empty() || reconcileRequested)
        {
            // A request can arrive between the last empty step and this lock; the batch then stays
            // open and its notify wakes the thread again.
            return;
        }
    }

    int removed = 0;
    if (rollBack)
    {
        if (! idsToDelete.empty())
            removed = std::max (0, store.deleteSamples (idsToDelete));
        for (const auto& path : rootsToRemove)
            store.removeRootByPath (path);
    }

    Summary summary;
    {
        const std::lock_guard<std::mutex> held (lock);
        // Work queued while the rows were being deleted joins the batch that stays open.
        if (! rollBack && (! insertBatches.empty() || ! pending.empty() || ! folderRequests.empty() || reconcileRequested))
            return;
        summary = { importedCount, failedCount, duplicateCount, cancelled, removed, skippedCount, relinkedCount };
        importedCount = failedCount = duplicateCount = relinkedCount = 0;
        skippedCount = 0;
        insertedIds.clear();
        rootsAdded.clear();
        batchActive = false;
    }

    std::function<void (const Summary&)> callback;
    {
        // Copied under its own mutex and posted by value, so replacing the callback later does not
        // affect a summary already on its way.
        const std::lock_guard<std::mutex> held (onFinishedMutex);
        callback = onFinished;
    }
    if (callback)
        juce::MessageManager::callAsync ([callback, summary]
                                         { callback (summary); });
}

void LibraryImportService::drainInsertBatches()
{
    for (;;)
    {
        std::vector<LibraryStore::FileRecord> batch;
        {
            const std::lock_guard<std::mutex> held (lock);
            if (insertBatches.empty())
                return;
            batch = std::move (insertBatches.front());
            insertBatches.pop_front();
        }
        // The returned ids are not used: the thread is ending, so these rows are stored but not
        // queued for analysis.
        store.insertPendingBatch (batch);
        const std::lock_guard<std::mutex> held (lock);
        for (const auto& record : batch)
            queuedPaths.erase (record.path);
    }
}
} // namespace tulo::library
