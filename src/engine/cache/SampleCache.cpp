#include "engine/cache/SampleCache.h"

namespace tulo
{
SampleCache::SampleCache()
{
    formatManager->registerBasicFormats();
#if JUCE_USE_MP3AUDIOFORMAT
    if (formatManager->findFormatForFileExtension (".mp3") == nullptr)
        formatManager->registerFormat (new juce::MP3AudioFormat(), false);
#endif
    publishTable();
}

SampleCache::~SampleCache()
{
    published.store (nullptr, std::memory_order_release);
}

const SampleCache::Buffer* SampleCache::find (const juce::String& key) const
{
    const auto it = entries.find (key);
    return it != entries.end() ? it->second.buffer.get() : nullptr;
}

double SampleCache::sourceRateFor (const juce::String& key) const
{
    const auto it = entries.find (key);
    return it != entries.end() ? it->second.rate : 0.0;
}

bool SampleCache::contains (const juce::String& key) const
{
    return entries.find (key) != entries.end();
}

juce::int64 SampleCache::sequenceFor (const juce::String& key) const
{
    const auto it = entries.find (key);
    return it != entries.end() ? it->second.sequence : 0;
}

bool SampleCache::isCurrentGeneration (const juce::String& key) const
{
    const auto it = entries.find (key);
    return it != entries.end() && it->second.generation == generation;
}

LoadResult SampleCache::store (const juce::String& key, std::unique_ptr<Buffer> buffer, double rate)
{
    if (buffer == nullptr)
        return LoadResult::failure ("Null processed buffer");

    auto& entry = entries[key];
    if (entry.buffer != nullptr && entry.generation == generation)
        return LoadResult::success();

    auto old = std::move (entry.buffer);
    entry.buffer = std::move (buffer);
    entry.rate = rate;
    entry.generation = generation;
    entry.sequence = nextSequence++;

    // The new table goes out before the old buffer is stamped, so every render that could
    // still hold the old one began before the retirement and is waited for.
    publishTable();
    retireBuffer (std::move (old));
    return LoadResult::success();
}

CachedSample SampleCache::findForAudio (std::string_view key) const noexcept
{
    const auto* current = published.load (std::memory_order_acquire);
    return current != nullptr ? current->find (key) : CachedSample {};
}

bool SampleCache::canReadExtension (juce::String extension) const
{
    if (! extension.startsWithChar ('.'))
        extension = "." + extension;

    for (auto* format : *formatManager)
        if (format->getFileExtensions().contains (extension, true))
            return true;
    return false;
}

void SampleCache::setRenderCounters (const RenderCounters* counters)
{
    retiredTables.setRenderCounters (counters);
    retiredBuffers.setRenderCounters (counters);
}

int SampleCache::countRetired (juce::int64 now) const
{
    return retiredTables.countExpired (now) + retiredBuffers.countExpired (now);
}

int SampleCache::collectRetired (juce::int64 now)
{
    return retiredTables.collect (now) + retiredBuffers.collect (now);
}

void SampleCache::expireRetired()
{
    retiredTables.expireAll (true);
    retiredBuffers.expireAll (true);
}

void SampleCache::publishTable()
{
    std::vector<SampleTable::Row> rows;
    rows.reserve (entries.size());
    for (const auto& [key, entry] : entries)
        if (entry.buffer != nullptr)
            rows.push_back ({ 0, key.toStdString(), entry.buffer.get(), entry.rate });

    auto next = std::make_unique<SampleTable> (std::move (rows));
    published.store (next.get(), std::memory_order_release);
    retiredTables.retire (std::move (table));
    table = std::move (next);
}

void SampleCache::retireBuffer (std::unique_ptr<Buffer> buffer)
{
    if (buffer == nullptr)
        return;

    auto guard = retireGuardFactory ? retireGuardFactory (buffer.get()) : std::function<bool()> {};
    retiredBuffers.retire (std::move (buffer), std::move (guard));
}
} // namespace tulo
