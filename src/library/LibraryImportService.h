#pragma once

#include "engine/cache/SampleFileDecoder.h"
#include "library/ILibraryWriter.h"
#include "library/LibraryStore.h"
#include "sampleproc/DecoderPool.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace tulo::library
{
/** The one background worker of the sample library and the only code that writes to its
    database. Its thread registers the audio files of imported folders as pending samples,
    analyses them one at a time, rescans the library roots, runs the browser's write tasks and,
    when idle, makes waveform thumbnails. Each loop step does one piece of work, so a write task
    waits for at most one analysis. Results reach the message thread through posted calls.

    Public operations belong to the message thread unless they say otherwise. */
class LibraryImportService : public juce::Thread, public ILibraryWriter
{
public:
    struct PendingItem
    {
        int64_t id = -1;
        juce::String path;
        int64_t seq = 0; ///< a higher value is analysed sooner
        bool keepOnFailure = false;
    };

    struct WriteTask
    {
        std::function<void (LibraryStore&)> task;
        std::function<void()> onDone;
    };

    struct Summary
    {
        int imported = 0;
        int failed = 0;
        int duplicates = 0;
        int cancelled = 0;
        int removed = 0;
        int skipped = 0;
        int relinked = 0;
    };

    explicit LibraryImportService (LibraryStore& store);
    /** Stops the thread after its current step, storing queued files as pending rows; waits
        for it however long the step takes, since a killed thread could leave a decode or a
        transaction half done. */
    ~LibraryImportService() override;

    void start();
    void requestReconcile();
    void requestWaveformBackfill();
    void requestWaveform (int64_t id);
    void cancel();
    /** Queues the folder and returns at once; the walk and the checks of each file run on
        the import thread. */
    void importFolder (const juce::File& folder);
    void importFolderAsRoot (const juce::File& folder);
    void reanalyze (int64_t id, const juce::String& path, std::function<void()> onDone, bool keepOnFailure);
    void enqueueWrite (std::function<void (LibraryStore&)> task, std::function<void()> onDone) override;
    void setOnFinished (std::function<void (const Summary&)> callback);
    void setOnWaveformsReady (std::function<void (const std::vector<int64_t>&)> callback);

    /** Progress; any thread. */
    bool isBatchActive() const noexcept { return batchActive.load(); }
    int getProcessedCount() const noexcept { return processedCount.load(); }
    int getTotalCount() const noexcept { return totalCount.load(); }

    /** Import thread, and tests: the file's audio, decoded the way a pad load decodes it. */
    sampleFileDecoder::Decoded decode (const juce::String& path);
    static bool readerWithinLimits (double sampleRate, int64_t length, int channels);

    static constexpr int maxWaveformRequests = 1024;
    static constexpr size_t waveformReportGroup = 32;

private:
    // First, so it goes last: a scan reuses the decoder processes it starts.
    DecoderPool::Use decoderUse;

    /** A folder handed to `importFolder`, walked on the import thread. */
    struct FolderRequest
    {
        juce::File folder;
        bool asRoot = false;
    };

    void requestFolder (FolderRequest request);
    void run() override;
    bool processNextStep();
    bool runOneWriteTask (bool notify);
    std::optional<PendingItem> popNextPending();
    void beginBatch();
    void loadPendingOnce();
    bool scanOneFolder();
    void enqueueFiles (const std::vector<juce::File>& files, const std::function<std::optional<juce::String> (const juce::File&)>& tagFor, int skipCount);
    void addRootOfBatch (const juce::File& folder);
    void insertBatch (const std::vector<LibraryStore::FileRecord>& batch);
    void performReconcile();
    void finishBatchIfDone();
    void drainInsertBatches();
    bool shouldStopWork() const;
    static bool fileExists (const juce::String& path);

    void analyseOne (const PendingItem& item);
    void countFailure (const PendingItem& item);
    bool waveformStep();
    bool makeWaveform (int64_t id, const juce::String& path);
    void flushWaveformsReady();

    LibraryStore& store;
    juce::AudioFormatManager formatManager;

    std::mutex lock;
    std::deque<std::vector<LibraryStore::FileRecord>> insertBatches;
    std::vector<PendingItem> pending;
    std::deque<WriteTask> writeTasks;
    bool stopping = false;
    std::set<juce::String> queuedPaths;
    std::set<int64_t> waveformRequests;
    std::deque<FolderRequest> folderRequests;
    std::atomic<bool> waveformBackfillRequested { false };
    std::atomic<int> processedCount { 0 };
    std::atomic<int> totalCount { 0 };
    std::atomic<bool> batchActive { false };
    int importedCount = 0;
    int failedCount = 0;
    int duplicateCount = 0;
    int relinkedCount = 0;
    bool pendingLoaded = false;
    int skippedCount = 0;
    std::vector<int64_t> insertedIds;
    std::vector<juce::String> rootsAdded;
    std::atomic<bool> cancelRequested { false };
    std::atomic<bool> reconcileRequested { false };
    bool waveformIdle = false;
    std::set<int64_t> waveformFailed;
    std::vector<int64_t> waveformsReady;
    std::mutex onFinishedMutex;
    std::function<void (const Summary&)> onFinished;
    std::mutex onWaveformsReadyMutex;
    std::function<void (const std::vector<int64_t>&)> onWaveformsReady;
    int64_t nextSeq = 0;

    JUCE_DECLARE_NON_COPYABLE (LibraryImportService)
};
} // namespace tulo::library
