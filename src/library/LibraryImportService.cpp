#include "library/LibraryImportService.h"

#include "library/FfmpegMp3AudioFormat.h"
#include "library/FolderScan.h"
#include "sampleproc/FileTypes.h"
#include "sampleproc/analysis/AudioFingerprint.h"
#include "sampleproc/analysis/MusicAnalysis.h"
#include "sampleproc/analysis/SampleAnalysis.h"

#include <algorithm>

namespace tulo::library
{
namespace
{
    /** Frames read per call, so a request to stop is seen within one block of a long file. */
    constexpr int readBlockFrames = 1 << 16;

    bool fileExists (const juce::String& path)
    {
        if (path.isEmpty())
            return false;
        const juce::File file (path);
        return file.existsAsFile();
    }

    /** Thrown inside an analysis when the thread is asked to exit: the row stays pending. */
    struct StopRequested
    {
    };

    LibraryStore::AnalysisUpdate failedRow()
    {
        LibraryStore::AnalysisUpdate row;
        row.analysisStatus = "failed";
        return row;
    }
} // namespace

LibraryImportService::LibraryImportService (LibraryStore& libraryStore)
    : juce::Thread ("tulo-library-import"), store (libraryStore)
{
    // The framework's MP3 decoder is not used: ours goes through FFmpeg.
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    formatManager.registerFormat (new juce::FlacAudioFormat(), false);
    formatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);
    if (formatManager.findFormatForFileExtension ("mp3") == nullptr)
        formatManager.registerFormat (new FfmpegMp3AudioFormat(), false);
}

LibraryImportService::~LibraryImportService()
{
    {
        const std::lock_guard<std::mutex> held (lock);
        stopping = true;
    }
    signalThreadShouldExit();
    notify();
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
        const std::lock_guard<std::mutex> held (lock);
        cancelRequested = false;
        reconcileRequested = true;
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
        if (waveformRequests.size() < static_cast<size_t> (maxWaveformRequests))
            waveformRequests.insert (id);
    }
    notify();
}

void LibraryImportService::cancel()
{
    cancelRequested = true;
    reconcileRequested = false;
    notify();
}

void LibraryImportService::importFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;
    {
        const std::lock_guard<std::mutex> held (lock);
        cancelRequested = false;
        if (stopping)
            return;
        folderRequests.push_back ({ folder, false });
    }
    notify();
}

void LibraryImportService::importFolderAsRoot (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;
    {
        const std::lock_guard<std::mutex> held (lock);
        cancelRequested = false;
        if (stopping)
            return;
        folderRequests.push_back ({ folder, true });
    }
    notify();
}

void LibraryImportService::reanalyze (int64_t id, const juce::String& path, std::function<void()> onDone, bool keepOnFailure)
{
    if (! store.isOpen() || id < 0)
        return;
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
            worked = true;
        }

        if (! worked && ! threadShouldExit())
        {
            flushWaveformsReady();
            finishBatchIfDone();
            wait (-1);
        }
    }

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
    if (runOneWriteTask (true))
        return true;
    if (cancelRequested)
        return false;
    if (reconcileRequested.exchange (false))
    {
        performReconcile();
        return true;
    }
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
    try
    {
        next.task (store);
    }
    catch (...)
    {
    }
    if (notifyDone && next.onDone)
        juce::MessageManager::callAsync (std::move (next.onDone));
    return true;
}

std::optional<LibraryImportService::PendingItem> LibraryImportService::popNextPending()
{
    const std::lock_guard<std::mutex> held (lock);
    if (pending.empty())
        return std::nullopt;
    auto best = std::max_element (pending.begin(), pending.end(), [] (const PendingItem& a, const PendingItem& b)
                                  { return a.seq < b.seq; });
    auto item = *best;
    pending.erase (best);
    return item;
}

void LibraryImportService::beginBatch()
{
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
    if (shouldStopWork())
        return true;
    const auto rootName = rootNameOf (request.folder);
    enqueueFiles (
        scan.accepted, [&] (const juce::File& file)
        { return folderTagFor (file, request.folder, rootName); },
        scan.skipped);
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
        const std::lock_guard<std::mutex> held (lock);
        for (const auto& record : batch)
            queuedPaths.erase (record.path);
    }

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
        if (exists != (row.present != 0))
            store.setPresent (row.id, exists);
    }

    int skipped = 0;
    std::vector<PendingItem> found;
    for (const auto& root : store.listRoots())
    {
        if (shouldStopWork())
            break;
        const juce::File folder (root.path);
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
        if (cancelRequested)
            folderRequests.clear();
        if (! batchActive)
            return;

        if (cancelRequested)
        {
            rollBack = true;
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
        else if (! insertBatches.empty() || ! pending.empty() || ! folderRequests.empty())
        {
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
        if (! rollBack && (! insertBatches.empty() || ! pending.empty() || ! folderRequests.empty()))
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
        store.insertPendingBatch (batch);
        const std::lock_guard<std::mutex> held (lock);
        for (const auto& record : batch)
            queuedPaths.erase (record.path);
    }
}

//==============================================================================
std::unique_ptr<juce::AudioFormatReader> LibraryImportService::createReader (const juce::String& path)
{
    if (path.isEmpty())
        return nullptr;
    const juce::File file (path);
    if (file.isDirectory())
        return nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    // The framework reads a cut-off WAV or AIFF file as if silence followed: a file shorter
    // than its header claims is refused instead.
    if (reader != nullptr && ! reader->getFormatName().startsWith ("MP3"))
    {
        const auto isPcm = reader->getFormatName().startsWith ("WAV") || reader->getFormatName().startsWith ("AIFF");
        const auto claimedBytes = reader->lengthInSamples * static_cast<int64_t> (reader->numChannels) * (reader->bitsPerSample / 8);
        if (isPcm && claimedBytes > file.getSize())
            return nullptr;
    }
    return reader;
}

bool LibraryImportService::readerWithinLimits (double sampleRate, int64_t length, int channels)
{
    constexpr int64_t maxSamples = 300000000;
    if (! (sampleRate > 0.0 && sampleRate < 10000000.0))
        return false;
    if (length < 1 || length > maxSamples || channels < 1 || channels > 512)
        return false;
    if (length * channels > maxSamples)
        return false;
    return static_cast<double> (length) / sampleRate <= 600.0;
}

bool LibraryImportService::readWhole (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer)
{
    const auto channels = static_cast<int> (reader.numChannels);
    const auto frames = static_cast<int> (reader.lengthInSamples);
    buffer.setSize (channels, frames);
    for (int start = 0; start < frames; start += readBlockFrames)
    {
        if (threadShouldExit())
            throw StopRequested();
        const auto count = std::min (readBlockFrames, frames - start);
        if (! reader.read (&buffer, start, count, start, true, true))
            return false;
    }
    return true;
}

void LibraryImportService::analyseOne (const PendingItem& item)
{
    try
    {
        auto reader = createReader (item.path);
        if (reader == nullptr || ! readerWithinLimits (reader->sampleRate, reader->lengthInSamples, static_cast<int> (reader->numChannels)))
            return countFailure (item);

        juce::AudioBuffer<float> buffer;
        if (! readWhole (*reader, buffer))
            return countFailure (item);
        const auto rate = reader->sampleRate;
        reader.reset();

        const auto checkStop = [this]
        {
            if (threadShouldExit())
                throw StopRequested();
        };
        const auto hash = sampleAnalysis::contentHash (buffer, rate);
        checkStop();
        const auto music = musicAnalysis::analyse (buffer, rate);
        checkStop();
        const auto features = sampleAnalysis::analyseFile (buffer, rate, music.hasKey, music.keyConfidence, 0.5, item.path);
        checkStop();

        LibraryStore::AnalysisUpdate row;
        row.hash = static_cast<int64_t> (hash);
        row.analysisStatus = "done";
        row.durationSeconds = buffer.getNumSamples() / rate;
        row.sampleRate = static_cast<int> (rate);
        row.numChannels = buffer.getNumChannels();
        row.bpm = music.bpm;
        row.tonal = music.hasKey ? 1 : 0;
        if (music.hasKey)
        {
            row.keyPc = music.keyPitchClass;
            row.keyMode = music.keyMinor ? 1 : 0;
            row.keyConfidence = music.keyConfidence;
        }
        row.centroid = features.centroid;
        row.energy = features.rms;
        row.sampleClass = features.sampleClass;
        row.classConfidence = features.classConfidence;

        const auto written = store.updateAnalysis (item.id, row);
        if (written == LibraryStore::WriteStatus::Ok)
        {
            ++importedCount;
            ++processedCount;
            if (store.setWaveform (item.id, sampleAnalysis::encodeWaveformPeaks (buffer)) != LibraryStore::WriteStatus::Ok)
                waveformIdle = false;
            return;
        }
        if (written != LibraryStore::WriteStatus::Conflict)
        {
            // The row stays pending for the next start, but the batch must still complete.
            ++failedCount;
            ++processedCount;
            return;
        }

        const auto known = store.findByHash (hash);
        if (known.has_value() && known->id != item.id && ! fileExists (known->path) && fileExists (item.path)
            && store.relinkSample (item.id, known->id) == LibraryStore::WriteStatus::Ok)
        {
            ++relinkedCount;
            ++processedCount;
            waveformIdle = false;
            return;
        }

        auto duplicate = row;
        duplicate.hash.reset();
        duplicate.analysisStatus = "duplicate";
        if (store.updateAnalysis (item.id, duplicate) == LibraryStore::WriteStatus::Ok)
        {
            ++duplicateCount;
            ++processedCount;
        }
        else
        {
            ++failedCount;
            ++processedCount;
        }
    }
    catch (const StopRequested&)
    {
        // Shutting down: the row stays pending and is analysed at the next start.
    }
    catch (...)
    {
        countFailure (item);
    }
}

void LibraryImportService::countFailure (const PendingItem& item)
{
    const auto written = item.keepOnFailure ? store.markAnalysisDone (item.id) : store.updateAnalysis (item.id, failedRow());
    // Counted even when the write fails, so the batch still completes.
    juce::ignoreUnused (written);
    ++failedCount;
    ++processedCount;
}

bool LibraryImportService::waveformStep()
{
    if (waveformBackfillRequested.exchange (false))
        waveformIdle = false;

    std::optional<int64_t> requested;
    {
        const std::lock_guard<std::mutex> held (lock);
        if (! waveformRequests.empty())
        {
            requested = *waveformRequests.begin();
            waveformRequests.erase (waveformRequests.begin());
        }
    }

    if (requested.has_value())
    {
        if (waveformFailed.count (*requested) > 0)
            return true;
        if (const auto needed = store.pathNeedingWaveform (*requested))
            return makeWaveform (*requested, needed->path);
        return true;
    }

    if (waveformIdle)
        return false;
    const auto list = store.listNeedingWaveform (std::vector<int64_t> (waveformFailed.begin(), waveformFailed.end()));
    if (list.empty())
    {
        const std::lock_guard<std::mutex> held (lock);
        if (waveformRequests.empty())
            waveformIdle = true;
        return false;
    }
    return makeWaveform (list.front().id, list.front().path);
}

bool LibraryImportService::makeWaveform (int64_t id, const juce::String& path)
{
    try
    {
        auto reader = createReader (path);
        juce::AudioBuffer<float> buffer;
        if (reader == nullptr || ! readerWithinLimits (reader->sampleRate, reader->lengthInSamples, static_cast<int> (reader->numChannels))
            || ! readWhole (*reader, buffer))
        {
            waveformFailed.insert (id);
            return true;
        }
        const auto written = store.setWaveform (id, sampleAnalysis::encodeWaveformPeaks (buffer));
        if (written == LibraryStore::WriteStatus::Ok)
        {
            waveformsReady.push_back (id);
            if (waveformsReady.size() >= waveformReportGroup)
                flushWaveformsReady();
        }
        else if (written != LibraryStore::WriteStatus::Busy)
        {
            waveformFailed.insert (id);
        }
    }
    catch (const StopRequested&)
    {
    }
    catch (...)
    {
        waveformFailed.insert (id);
    }
    return true;
}

void LibraryImportService::flushWaveformsReady()
{
    if (waveformsReady.empty())
        return;
    std::vector<int64_t> ids;
    ids.swap (waveformsReady);
    std::function<void (const std::vector<int64_t>&)> callback;
    {
        const std::lock_guard<std::mutex> held (onWaveformsReadyMutex);
        callback = onWaveformsReady;
    }
    if (callback)
        juce::MessageManager::callAsync ([callback, ids]
                                         { callback (ids); });
}
} // namespace tulo::library
