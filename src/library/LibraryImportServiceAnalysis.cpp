/*
 * Turns audio files into analysis rows and waveform thumbnails. An analysis runs from decoding
 * through the limits check, the content hash, the music analysis and the sound features to one
 * store update; a hash conflict there leads to a relink or a duplicate row. Thumbnails come from
 * that same decoded buffer or from waveformStep, which serves requested ids before it asks the
 * store for others. The lock covers the request set, while waveformIdle, waveformFailed and
 * waveformsReady are used without it and rely on staying on the import thread.
 */
#include "library/LibraryImportService.h"

#include "engine/cache/SampleCache.h"
#include "sampleproc/FileTypes.h"

#include "sampleproc/analysis/AudioFingerprint.h"
#include "sampleproc/analysis/MusicAnalysis.h"
#include "sampleproc/analysis/SampleAnalysis.h"

#include <algorithm>

// The import thread's work on audio files: the analysis of one sample and the thumbnails.

namespace tulo::library
{
namespace
{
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

sampleFileDecoder::Decoded LibraryImportService::decode (const juce::String& path)
{
    // Decided by content, as a pad load decides, so a file that loads onto a pad imports: an
    // AIFF named .wav, a FLAC named .wav, a file cut short of its header's length. A video's
    // sound track is no sample of the library, though a pad takes it.
    if (path.isEmpty() || fileTypes::isVideoFile (path))
    {
        sampleFileDecoder::Decoded refused;
        refused.error = "Not a sample: " + path;
        return refused;
    }
    return sampleFileDecoder::decode (juce::File (path), formatManager, SampleCache::maxSampleSeconds);
}

// The longest length is inclusive: at 48000 Hz, 28800000 frames last exactly 600 seconds and pass,
// one frame more is refused.
bool LibraryImportService::readerWithinLimits (double sampleRate, int64_t length, int channels)
{
    constexpr int64_t maxSamples = 300000000;
    // Written as a negation because NaN fails both comparisons and is refused this way.
    if (! (sampleRate > 0.0 && sampleRate < 10000000.0))
        return false;
    if (length < 1 || length > maxSamples || channels < 1 || channels > 512)
        return false;
    // The bounds above keep the product at 300000000 * 512 at most, so it cannot overflow 64 bits.
    if (length * channels > maxSamples)
        return false;
    return static_cast<double> (length) / sampleRate <= 600.0;
}

void LibraryImportService::analyseOne (const PendingItem& item)
{
    try
    {
        auto decoded = decode (item.path);
        // Tested before the buffer, so that a decode that comes back empty during shutdown is not
        // recorded as a failure.
        if (threadShouldExit())
            return;
        if (decoded.buffer == nullptr || ! readerWithinLimits (decoded.rate, decoded.buffer->getNumSamples(), decoded.buffer->getNumChannels()))
            return countFailure (item);
        const auto& buffer = *decoded.buffer;
        const auto rate = decoded.rate;

        // Called between the stages; a stage under way runs to its end. The throw leaves before
        // the row is written or counted.
        const auto checkStop = [this]
        {
            if (threadShouldExit())
                throw StopRequested();
        };
        const auto hash = sampleAnalysis::contentHash (buffer, rate);
        checkStop();
        const auto music = musicAnalysis::analyse (buffer, rate);
        checkStop();
        // Takes the key result as input, so the music analysis has to run first.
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

        // The hash column is unique, so Conflict means that another row already holds this hash.
        const auto written = store.updateAnalysis (item.id, row);
        if (written == LibraryStore::WriteStatus::Ok)
        {
            ++importedCount;
            ++processedCount;
            // Uses the buffer at hand and so spares a second decode. A failed write does not undo
            // the import; clearing waveformIdle makes waveformStep ask the store again.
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

        // A moved file: the row that holds the hash names a path that is gone, while this item's
        // file exists. If one of these conditions or the relink itself fails, the item is treated
        // as a duplicate.
        const auto known = store.findByHash (hash);
        if (known.has_value() && known->id != item.id && ! fileExists (known->path) && fileExists (item.path)
            && store.relinkSample (item.id, known->id) == LibraryStore::WriteStatus::Ok)
        {
            ++relinkedCount;
            ++processedCount;
            waveformIdle = false;
            return;
        }

        // The hash is dropped because repeating it would hit the unique column again; the other
        // results are kept.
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

// With keepOnFailure the row is marked done instead of failed.
void LibraryImportService::countFailure (const PendingItem& item)
{
    const auto written = item.keepOnFailure ? store.markAnalysisDone (item.id) : store.updateAnalysis (item.id, failedRow());
    // Counted even when the write fails, so the batch still completes.
    juce::ignoreUnused (written);
    ++failedCount;
    ++processedCount;
}

// Handles at most one id per call and returns false only when it found nothing to do.
bool LibraryImportService::waveformStep()
{
    // Reads and clears the flag in one step, so a request made after it stays set for the next
    // call.
    if (waveformBackfillRequested.exchange (false))
        waveformIdle = false;

    std::optional<int64_t> requested;
    {
        // Held only to take one id, not during the decode. The set is ordered: requests 7, 3 and
        // 12 are served as 3, 7, 12.
        const std::lock_guard<std::mutex> held (lock);
        if (! waveformRequests.empty())
        {
            requested = *waveformRequests.begin();
            waveformRequests.erase (waveformRequests.begin());
        }
    }

    if (requested.has_value())
    {
        // A file that failed before is not decoded again; the request still counts as handled.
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
        // A request that arrived during the query keeps the flag clear, so the store is asked
        // again after it is served.
        const std::lock_guard<std::mutex> held (lock);
        if (waveformRequests.empty())
            waveformIdle = true;
        return false;
    }
    return makeWaveform (list.front().id, list.front().path);
}

// A busy database leaves the id unmarked, so it can be tried again; other failures put it in
// waveformFailed.
bool LibraryImportService::makeWaveform (int64_t id, const juce::String& path)
{
    try
    {
        const auto decoded = decode (path);
        if (decoded.buffer == nullptr || ! readerWithinLimits (decoded.rate, decoded.buffer->getNumSamples(), decoded.buffer->getNumChannels()))
        {
            waveformFailed.insert (id);
            return true;
        }
        const auto written = store.setWaveform (id, sampleAnalysis::encodeWaveformPeaks (*decoded.buffer));
        if (written == LibraryStore::WriteStatus::Ok)
        {
            waveformsReady.push_back (id);
            // Of 70 new thumbnails, 64 are reported here in two groups; the other 6 wait for a
            // later flush.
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
    // Empties the member, so no id is reported twice; without a callback the ids are dropped.
    ids.swap (waveformsReady);
    std::function<void (const std::vector<int64_t>&)> callback;
    {
        const std::lock_guard<std::mutex> held (onWaveformsReadyMutex);
        callback = onWaveformsReady;
    }
    // The posted call owns copies of the callback and the ids and does not refer to the service,
    // so it may run after the service is gone.
    if (callback)
        juce::MessageManager::callAsync ([callback, ids]
                                         { callback (ids); });
}
} // namespace tulo::library
