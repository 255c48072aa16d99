#pragma once

#include "engine/DeferredReleaseList.h"
#include "engine/LoadResult.h"
#include "engine/cache/SampleTable.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

namespace tulo
{
/** The engine's store of playable sample buffers, keyed by text (a file path, "pad:" and a
    number, a stock id or a render-variant key), with the rate and the input-stage settings
    generation each was processed under, and the engine's audio format registry.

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

    SampleCache();
    ~SampleCache();

    /** The cached buffer of the key, or null; the cache keeps ownership. */
    const Buffer* find (const juce::String& key) const;

    /** The rate the key's buffer is at, 0 when the key is absent. */
    double sourceRateFor (const juce::String& key) const;

    bool contains (const juce::String& key) const;

    /** The order of the key's last store, 0 when absent. */
    juce::int64 sequenceFor (const juce::String& key) const;

    /** The key is stored and was processed under the current settings generation. */
    bool isCurrentGeneration (const juce::String& key) const;

    /** Puts processed audio under a key. An entry processed under the current generation
        stays and the offered buffer is dropped; otherwise the buffer replaces the entry and
        the old one is retired. A null buffer fails with "Null processed buffer". */
    LoadResult store (const juce::String& key, std::unique_ptr<Buffer> buffer, double rate);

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

    /** The rate the engine renders at (0 until prepared). */
    void setCacheRate (double rate) noexcept { cacheRate = rate; }
    double getCacheRate() const noexcept { return cacheRate; }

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
    struct Entry
    {
        std::unique_ptr<Buffer> buffer;
        double rate = 0.0;
        int generation = 0;
        juce::int64 sequence = 0;
    };

    void publishTable();
    void retireBuffer (std::unique_ptr<Buffer> buffer);

    std::shared_ptr<juce::AudioFormatManager> formatManager = std::make_shared<juce::AudioFormatManager>();
    std::map<juce::String, Entry> entries;
    int generation = 0;
    juce::int64 nextSequence = 1;
    double cacheRate = 0.0;

    std::unique_ptr<SampleTable> table;
    std::atomic<const SampleTable*> published { nullptr };
    DeferredReleaseList<SampleTable> retiredTables;
    DeferredReleaseList<Buffer> retiredBuffers;
    GuardFactory retireGuardFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleCache)
};
} // namespace tulo
