#pragma once

#include "engine/DeferredReleaseList.h"
#include "engine/LoadResult.h"
#include "engine/cache/SampleTable.h"
#include "engine/import/SampleImportProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace tulo
{
/** The engine's store of playable sample buffers, keyed by text (a file path, "pad:" and a
    number, a stock id or a render-variant key), with the rate and the input-stage settings
    generation each was processed under, and the engine's audio format registry. It owns the
    import chain that new audio passes through on its way in, the 600-second limit, and the
    conversion to the rate the engine renders at.

    Each entry keeps the audio as it was stored, at its own rate. When the engine renders at
    another rate, a copy converted to that rate plays in its place; the stored audio stays, so
    that saves keep what was stored and later conversions start from it, never from a copy.

    The entries belong to the message thread. What the audio thread reads is a published
    `SampleTable`, rebuilt and swapped whole on every store; replaced tables and buffers go
    through render-stamped deferred release lists, so a render or a voice still reading one
    never sees it freed.

    Everything runs on the message thread except `findForAudio`. */
class SampleCache
{
public:
    using Buffer = juce::AudioBuffer<float>;
    using GuardFactory = std::function<std::function<bool()> (const Buffer*)>;

    static constexpr double maxSampleSeconds = 600.0;

    /** A copy of an entry that is not at the rate asked for, for a job to convert. */
    struct ReresampleEntry
    {
        juce::String key;
        std::unique_ptr<Buffer> buffer;
        double rate = 0.0;
    };

    /** The import chain with its lock and the rate processed audio is converted to. Shared
        so that a job still running when the engine goes can finish; any thread but the
        audio thread. */
    class ImportProcessing
    {
    public:
        /** The chain over a copy of the audio, then conversion to the cache rate. NaN and
            infinite samples become 0 first and are counted. A run of the chain that fails
            keeps the audio as it was. "Buffer is empty" or the limit text fail it. */
        ImportResult prepare (const Buffer& buffer, double rate);

        void setSwitches (const InputStageSwitches& switches);
        InputStageSwitches getSwitches();
        void setBitDepth (int bits);
        void setTargetRate (double rate);
        void setSkipAnalogStage (bool skip);

        /** Runs something on the processor under the import lock (the sampling capture's
            commit, tests). */
        template <typename Function>
        auto withProcessor (Function&& function)
        {
            const std::lock_guard<std::mutex> held (importMutex);
            return function (*processor);
        }

        std::atomic<double> cacheRate { 0.0 };

    private:
        std::mutex importMutex;
        std::unique_ptr<SampleImportProcessor> processor = makeSampleImportProcessor();
    };

    SampleCache();
    ~SampleCache();

    //==============================================================================
    /** Loads a file under its full path as key, decoded by the rule every file load shares
        (`sampleFileDecoder`). A file already cached under the current settings, whose size and
        modification time are unchanged, is not read again. */
    LoadResult loadFile (const juce::File& file);

    /** Adds decoded audio under a key: processed and stored, replacing an entry whose audio
        differs and keeping one whose audio is the same. */
    LoadResult addBuffer (const juce::String& key, const Buffer& buffer, double rate);

    /** `prepareBuffer`, then `store`. */
    LoadResult processAndStore (const juce::String& key, const Buffer& buffer, double rate);

    /** The import chain and rate conversion over a copy. Any thread but the audio thread. */
    ImportResult prepareBuffer (const Buffer& buffer, double rate) const { return importProcessing->prepare (buffer, rate); }

    /** A pad's own recording under "pad:" and its number, unprocessed, replacing the entry. */
    LoadResult commitPadBuffer (int pad, const Buffer& buffer, double rate);

    /** Removes every entry whose key starts with the prefix and that `keep` does not hold
        back; returns how many went. */
    int removeWithPrefix (const juce::String& prefix, const std::function<bool (const juce::String&)>& keep = {});

    /** The entries whose playing audio is not within 0.5 Hz of the rate, each with a copy of
        its stored audio and the stored rate; none for a rate that is not positive. An entry
        whose stored audio is already at the rate comes without a buffer: it needs none. */
    std::vector<ReresampleEntry> collectReresampleEntries (double rate) const;

    /** Plays a converted copy of the stored audio when the key still plays at another rate;
        otherwise the buffer is dropped. At the stored rate the stored audio plays again. The
        stored audio, its rate and its store order stay. */
    void replaceIfRateDiffers (const juce::String& key, std::unique_ptr<Buffer> buffer, double rate);

    /** A reader from the first registered format that takes the stream (libsndfile's, the
        only one); null otherwise. */
    std::unique_ptr<juce::AudioFormatReader> createReaderForStream (std::unique_ptr<juce::InputStream> stream);

    ImportProcessing& getImportProcessing() noexcept { return *importProcessing; }
    std::shared_ptr<ImportProcessing> shareImportProcessing() const noexcept { return importProcessing; }

    /** The audio stored under the key, or null; the cache keeps ownership. */
    const Buffer* find (const juce::String& key) const;

    /** The rate of the key's stored audio, 0 when the key is absent. */
    double sourceRateFor (const juce::String& key) const;

    /** The buffer the engine plays for the key: the copy at the render rate when there is
        one, else the stored audio; null when absent. */
    const Buffer* findPlaying (const juce::String& key) const;

    bool contains (const juce::String& key) const;

    /** The order of the key's last store, 0 when absent. */
    juce::int64 sequenceFor (const juce::String& key) const;

    /** The key is stored and was processed under the current settings generation. */
    bool isCurrentGeneration (const juce::String& key) const;

    /** Puts processed audio under a key. An entry processed under the current generation
        whose audio (channels, length, rate, samples) is the same stays and the offered buffer
        is dropped; otherwise the buffer replaces the entry and the old one is retired. A null
        buffer fails with "Null processed buffer". `nonFiniteReplaced` is what processing
        silenced, reported again when the same file is loaded from the cache. */
    LoadResult store (const juce::String& key, std::unique_ptr<Buffer> buffer, double rate, int nonFiniteReplaced = 0);

    /** Audio thread: the buffer and rate of a key given as its UTF-8 bytes, from the
        published table. Never allocates, locks or waits. */
    CachedSample findForAudio (std::string_view key) const noexcept;

    //==============================================================================
    juce::AudioFormatManager& getFormatManager() noexcept { return *formatManager; }

    /** The same formats for a background job, which may outlive the cache. The registry is
        only read after construction, so jobs may use it concurrently. */
    std::shared_ptr<juce::AudioFormatManager> shareFormatManager() const noexcept { return formatManager; }

    /** Whether a registered format handles the extension (a leading "." is added when missing). */
    bool canReadExtension (juce::String extension) const;

    /** Starts a new input-stage settings generation: every stored entry becomes stale. */
    void incrementGeneration() noexcept { ++generation; }
    int getGeneration() const noexcept { return generation; }

    /** The rate the engine renders at (0 until prepared); processed audio is converted to it. */
    void setCacheRate (double rate) noexcept { importProcessing->cacheRate.store (rate); }
    double getCacheRate() const noexcept { return importProcessing->cacheRate.load(); }

    int numEntries() const noexcept { return static_cast<int> (entries.size()); }

    //==============================================================================
    void setRenderCounters (const RenderCounters* counters);

    /** Asked for a keep-while condition of every buffer that is retired. */
    void setRetireGuardFactory (GuardFactory factory) { retireGuardFactory = std::move (factory); }

    /** Retired buffers and tables that a collection at `now` would free. */
    int countRetired (juce::int64 now) const;

    /** Frees the retired buffers and tables whose time has come; returns how many. */
    int collectRetired (juce::int64 now);

    /** Makes every retired entry wait only for its guard. */
    void expireRetired();

    int numRetiredBuffers() const { return retiredBuffers.size(); }

private:
    /** What a file looked like when it was read, so a changed file is read again. */
    struct FileStamp
    {
        juce::int64 size = -1;
        juce::int64 modified = 0;

        bool operator== (const FileStamp&) const = default;
    };

    struct Entry
    {
        std::unique_ptr<Buffer> buffer;
        double rate = 0.0;
        std::unique_ptr<Buffer> converted; // plays instead of `buffer` when set
        double convertedRate = 0.0;
        int generation = 0;
        juce::int64 sequence = 0;
        FileStamp file;
        int nonFiniteReplaced = 0;
        juce::String notice; // what a load of the file said of it, said again by a load from here
    };

    LoadResult storeEntry (const juce::String& key, std::unique_ptr<Buffer> buffer, double rate, FileStamp stamp, int nonFiniteReplaced,
                           const juce::String& notice = {});
    LoadResult processAndStoreEntry (const juce::String& key, const Buffer& buffer, double rate, FileStamp stamp, const juce::String& notice = {});
    void replaceEntry (Entry& entry, std::unique_ptr<Buffer> buffer, double rate);
    static double playingRateOf (const Entry& entry) noexcept { return entry.converted != nullptr ? entry.convertedRate : entry.rate; }
    void publishTable();
    void retireBuffer (std::unique_ptr<Buffer> buffer);

    std::shared_ptr<juce::AudioFormatManager> formatManager = std::make_shared<juce::AudioFormatManager>();
    std::map<juce::String, Entry> entries;
    std::shared_ptr<ImportProcessing> importProcessing = std::make_shared<ImportProcessing>();
    int generation = 0;
    juce::int64 nextSequence = 1;

    std::unique_ptr<SampleTable> table;
    std::atomic<const SampleTable*> published { nullptr };
    DeferredReleaseList<SampleTable> retiredTables;
    DeferredReleaseList<Buffer> retiredBuffers;
    GuardFactory retireGuardFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleCache)
};
} // namespace tulo
