/*
 * Takes audio from a file or a caller's buffer through the import chain into the entry map, then
 * shows the result to the audio thread as a fresh lookup table. Files are decoded first, and both
 * routes meet in `processAndStoreEntry`; pad recordings skip the chain and go straight to
 * `replaceEntry`. A change of render rate is handled in two steps: `collectReresampleEntries`
 * copies out what needs converting and `replaceIfRateDiffers` puts the results back. Wherever
 * buffers leave an entry, the new table is published before they are retired.
 */
#include "engine/cache/SampleCache.h"

#include "engine/cache/SampleFileDecoder.h"
#include "engine/convert/BufferResampler.h"
#include "sampleproc/SndfileAudioFormat.h"

#include <cstring>
#include <new>

namespace tulo
{
namespace
{
    juce::String limitText() { return "Sample exceeds " + juce::String (static_cast<int> (SampleCache::maxSampleSeconds)) + "s limit"; }

    // The limit itself is allowed: at 48000 Hz, 28,800,000 samples last exactly 600 s and pass,
    // and one more fails. A rate that is not positive gives no duration, so it does not count as
    // too long.
    bool exceedsLimit (juce::int64 samples, double rate)
    {
        return rate > 0.0 && static_cast<double> (samples) / rate > SampleCache::maxSampleSeconds;
    }

    // Compares sample bytes rather than values, so 0.0 and -0.0 count as different. The rates must
    // be exactly equal, without the 0.5 Hz tolerance used for conversion.
    bool sameAudio (const juce::AudioBuffer<float>& a, double rateA, const juce::AudioBuffer<float>& b, double rateB)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || rateA != rateB)
            return false;
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }
} // namespace

//==============================================================================
ImportResult SampleCache::ImportProcessing::prepare (const Buffer& buffer, double rate)
{
    ImportResult result;
    // Set before the checks so that a refused buffer still reports the rate it came with.
    result.sourceRate = result.outputRate = rate;

    if (buffer.getNumSamples() <= 0 || buffer.getNumChannels() <= 0)
    {
        result.error = "Buffer is empty";
        return result;
    }
    if (exceedsLimit (buffer.getNumSamples(), rate))
    {
        result.error = limitText();
        return result;
    }

    try
    {
        // The chain works in place, so it gets a copy and the caller's audio stays untouched. The
        // copy is made inside the try because a long sample may not fit in memory.
        auto scratch = std::make_unique<Buffer> (buffer);
        {
            // The lock covers only the processor. The rate conversion below runs without it, so a
            // long conversion does not hold up a settings change.
            const std::lock_guard<std::mutex> held (importMutex);
            result = processor->processImportedSample (*scratch, rate);
        }
        const auto replaced = result.nonFiniteReplaced; // the scratch is already cleaned of them

        if (! result.ok || result.buffer == nullptr)
        {
            // A failed run never fails the load: the audio plays as it came.
            result.buffer = std::move (scratch);
            result.sourceRate = result.outputRate = rate;
            result.ok = true;
            result.error.clear();
            result.nonFiniteReplaced = replaced;
        }

        // Read once, so the test, the conversion and the reported rate agree even if another
        // thread changes the cache rate meanwhile. At 0 nothing is converted. With a target of
        // 48000, audio at 44100 is converted while audio at 47999.6 stays as it is.
        const auto target = cacheRate.load();
        if (result.ok && target > 0.0 && std::abs (result.outputRate - target) > 0.5)
        {
            // If no converted buffer comes back, the audio is kept at its own rate and
            // `outputRate` still describes it correctly.
            if (auto converted = resampleBuffer (*result.buffer, result.outputRate, target))
            {
                result.buffer = std::move (converted);
                result.outputRate = target;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        // Drops any partial result, then restores the rates that the reset cleared.
        result = {};
        result.sourceRate = result.outputRate = rate;
        result.error = "Out of memory";
    }
    return result;
}

void SampleCache::ImportProcessing::setSwitches (const InputStageSwitches& switches)
{
    const std::lock_guard<std::mutex> held (importMutex);
    processor->setSwitches (switches);
}

InputStageSwitches SampleCache::ImportProcessing::getSwitches()
{
    const std::lock_guard<std::mutex> held (importMutex);
    return processor->getSwitches();
}

void SampleCache::ImportProcessing::setBitDepth (int bits)
{
    const std::lock_guard<std::mutex> held (importMutex);
    processor->setBitDepth (bits);
}

void SampleCache::ImportProcessing::setTargetRate (double rate)
{
    const std::lock_guard<std::mutex> held (importMutex);
    processor->setTargetRate (rate);
}

void SampleCache::ImportProcessing::setSkipAnalogStage (bool skip)
{
    const std::lock_guard<std::mutex> held (importMutex);
    processor->setSkipAnalogStage (skip);
}

//==============================================================================
SampleCache::SampleCache()
{
    // Users' files are read by libsndfile alone; what it does not read goes to FFmpeg.
    formatManager->registerFormat (new SndfileAudioFormat (maxSampleSeconds), true);
    // Publishes an empty table, so lookups have one to read before the first store.
    publishTable();
}

SampleCache::~SampleCache()
{
    // Withdraws the table pointer before the members, the table among them, are destroyed.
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

const SampleCache::Buffer* SampleCache::findPlaying (const juce::String& key) const
{
    const auto it = entries.find (key);
    if (it == entries.end())
        return nullptr;
    return it->second.converted != nullptr ? it->second.converted.get() : it->second.buffer.get();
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

LoadResult SampleCache::store (const juce::String& key, std::unique_ptr<Buffer> buffer, double rate, int nonFiniteReplaced)
{
    // The empty stamp has size -1, which no real file has, so a later `loadFile` on this key reads
    // the file again instead of taking this entry for it.
    return storeEntry (key, std::move (buffer), rate, {}, nonFiniteReplaced);
}

LoadResult SampleCache::storeEntry (const juce::String& key, std::unique_ptr<Buffer> buffer, double rate, FileStamp stamp, int nonFiniteReplaced,
                                    const juce::String& notice)
{
    if (buffer == nullptr)
        return LoadResult::failure ("Null processed buffer");

    // Creates an empty entry for a new key. The stamp, count and notice are updated even when the
    // audio turns out the same, so a file that was only rewritten with equal content is found by
    // its new stamp next time.
    auto& entry = entries[key];
    entry.file = stamp;
    entry.nonFiniteReplaced = nonFiniteReplaced;
    entry.notice = notice;
    // The generation must match too: equal audio from an older generation is replaced, which marks
    // the entry as current.
    if (entry.buffer != nullptr && entry.generation == generation && sameAudio (*entry.buffer, entry.rate, *buffer, rate))
        return LoadResult::success(); // voices already playing it keep the same buffer

    replaceEntry (entry, std::move (buffer), rate);
    return LoadResult::success();
}

void SampleCache::replaceEntry (Entry& entry, std::unique_ptr<Buffer> buffer, double rate)
{
    // The converted copy goes along with the stored audio because it was made from it. Until a new
    // copy arrives, the entry plays at its stored rate.
    auto old = std::move (entry.buffer);
    auto oldConverted = std::move (entry.converted);
    entry.buffer = std::move (buffer);
    entry.rate = rate;
    entry.convertedRate = 0.0;
    entry.generation = generation;
    entry.sequence = nextSequence++;

    // The new table goes out before the old buffers are stamped, so every render that could
    // still hold one began before the retirement and is waited for.
    publishTable();
    retireBuffer (std::move (old));
    retireBuffer (std::move (oldConverted));
}

LoadResult SampleCache::loadFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (const auto refusal = sampleFileDecoder::refusalFor (file); refusal.isNotEmpty())
        return LoadResult::failure (refusal);

    // Taken before decoding: if the file changes while it is being read, the stored stamp is the
    // older one and the next load reads the file again.
    const FileStamp stamp { file.getSize(), file.getLastModificationTime().toMilliseconds() };
    if (const auto it = entries.find (path); it != entries.end() && it->second.buffer != nullptr && it->second.generation == generation
                                             && it->second.file == stamp)
        return LoadResult::successReplacing (it->second.nonFiniteReplaced, it->second.notice);

    auto decoded = sampleFileDecoder::decode (file, *formatManager, maxSampleSeconds);
    if (decoded.buffer == nullptr)
        return LoadResult::failure (decoded.error);
    return processAndStoreEntry (path, *decoded.buffer, decoded.rate, stamp, decoded.notice);
}

LoadResult SampleCache::addBuffer (const juce::String& key, const Buffer& buffer, double rate)
{
    if (buffer.getNumSamples() <= 0 || buffer.getNumChannels() <= 0)
        return LoadResult::failure ("Buffer is empty");
    if (exceedsLimit (buffer.getNumSamples(), rate))
        return LoadResult::failure (limitText());
    return processAndStore (key, buffer, rate);
}

LoadResult SampleCache::processAndStore (const juce::String& key, const Buffer& buffer, double rate)
{
    return processAndStoreEntry (key, buffer, rate, {});
}

LoadResult SampleCache::processAndStoreEntry (const juce::String& key, const Buffer& buffer, double rate, FileStamp stamp, const juce::String& notice)
{
    // The stored rate is `outputRate`, the rate after the chain and conversion, not the rate
    // passed in.
    auto prepared = prepareBuffer (buffer, rate);
    if (! prepared.ok || prepared.buffer == nullptr)
        return LoadResult::failure (prepared.error.isNotEmpty() ? prepared.error : juce::String ("Processing failed"));
    const auto stored = storeEntry (key, std::move (prepared.buffer), prepared.outputRate, stamp, prepared.nonFiniteReplaced, notice);
    return stored.ok ? LoadResult::successReplacing (prepared.nonFiniteReplaced, notice) : stored;
}

LoadResult SampleCache::commitPadBuffer (int pad, const Buffer& buffer, double rate)
{
    if (buffer.getNumSamples() <= 0 || buffer.getNumChannels() <= 0)
        return LoadResult::failure ("Buffer is empty");
    if (pad < 0 || pad >= 32)
        return LoadResult::failure ("Invalid pad index: " + juce::String (pad));

    std::unique_ptr<Buffer> copy;
    try
    {
        // Copied before the entry is touched, so running out of memory here leaves the pad's
        // earlier recording in place.
        copy = std::make_unique<Buffer> (buffer);
    }
    catch (const std::bad_alloc&)
    {
        return LoadResult::failure ("Out of memory");
    }

    auto& entry = entries["pad:" + juce::String (pad)];
    entry.file = {};
    // Unlike `storeEntry`, this does not compare the audio, so committing the same recording again
    // still gives the pad a new buffer and a new sequence number.
    replaceEntry (entry, std::move (copy), rate);
    return LoadResult::success();
}

int SampleCache::removeWithPrefix (const juce::String& prefix, const std::function<bool (const juce::String&)>& keep)
{
    // Keys are gathered first because erasing inside the loop would invalidate its iterator.
    // `keep` is therefore asked about each matching key while the map is still whole.
    std::vector<juce::String> doomed;
    for (const auto& [key, entry] : entries)
        if (key.startsWith (prefix) && ! (keep && keep (key)))
            doomed.push_back (key);
    if (doomed.empty())
        return 0;

    // Holds the buffers between erasing their entries and publishing the new table, since the old
    // table still points at them.
    std::vector<std::unique_ptr<Buffer>> removed;
    for (const auto& key : doomed)
    {
        const auto it = entries.find (key);
        removed.push_back (std::move (it->second.buffer));
        removed.push_back (std::move (it->second.converted));
        entries.erase (it);
    }

    publishTable();
    for (auto& buffer : removed)
        retireBuffer (std::move (buffer));
    return static_cast<int> (doomed.size());
}

std::vector<SampleCache::ReresampleEntry> SampleCache::collectReresampleEntries (double rate) const
{
    std::vector<ReresampleEntry> list;
    // Written as a negation so that NaN is refused as well.
    if (! (rate > 0.0))
        return list;

    for (const auto& [key, entry] : entries)
    {
        if (entry.buffer == nullptr || ! (entry.rate > 0.0) || std::abs (playingRateOf (entry) - rate) <= 0.5)
            continue;
        // An entry stored at 44100 and playing a 48000 copy is listed for 44100 without a buffer,
        // because dropping the copy is enough. For 96000 it comes with a copy of the stored 44100
        // audio.
        const auto storedAtRate = std::abs (entry.rate - rate) <= 0.5;
        list.push_back ({ key, storedAtRate ? nullptr : std::make_unique<Buffer> (*entry.buffer), entry.rate });
    }
    return list;
}

void SampleCache::replaceIfRateDiffers (const juce::String& key, std::unique_ptr<Buffer> buffer, double rate)
{
    const auto it = entries.find (key);
    // The entry may have been removed, or may already play at this rate, since its copy was
    // collected.
    if (it == entries.end() || it->second.buffer == nullptr || std::abs (playingRateOf (it->second) - rate) <= 0.5)
        return;

    auto& entry = it->second;
    const auto storedAtRate = std::abs (entry.rate - rate) <= 0.5;
    // A conversion that produced nothing leaves the entry playing as before.
    if (! storedAtRate && buffer == nullptr)
        return;

    // The stored audio is what the entry is: the converted copy only plays, so the store
    // order, which names the audio to saves, does not move.
    auto old = std::move (entry.converted);
    // At the stored rate `converted` stays empty after the move above, so the stored audio plays.
    // The leftover `convertedRate` is ignored while there is no copy.
    if (! storedAtRate)
    {
        entry.converted = std::move (buffer);
        entry.convertedRate = rate;
    }
    publishTable();
    retireBuffer (std::move (old));
}

std::unique_ptr<juce::AudioFormatReader> SampleCache::createReaderForStream (std::unique_ptr<juce::InputStream> stream)
{
    return sampleFileDecoder::createReader (stream, *formatManager);
}

CachedSample SampleCache::findForAudio (std::string_view key) const noexcept
{
    // The acquire load pairs with the release store in `publishTable`, so the table's rows are
    // complete when seen here.
    const auto* current = published.load (std::memory_order_acquire);
    return current != nullptr ? current->find (key) : CachedSample {};
}

bool SampleCache::canReadExtension (juce::String extension) const
{
    // Formats list extensions with the dot, so "wav" becomes ".wav"; the comparison ignores case.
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
    // Tables hold raw pointers into the buffers, so both lists are expired together.
    retiredTables.expireAll (true);
    retiredBuffers.expireAll (true);
}

// Call after every change to which buffer an entry plays, and before the buffers it replaced are
// retired. The rows hold plain pointers and own nothing.
void SampleCache::publishTable()
{
    std::vector<SampleTable::Row> rows;
    rows.reserve (entries.size());
    for (const auto& [key, entry] : entries)
        if (entry.buffer != nullptr)
            rows.push_back ({ 0,
                              key.toStdString(),
                              entry.converted != nullptr ? entry.converted.get() : entry.buffer.get(),
                              playingRateOf (entry) });

    auto next = std::make_unique<SampleTable> (std::move (rows));
    published.store (next.get(), std::memory_order_release);
    // Retired only after the swap, so a render that starts from here on finds the new table.
    // `table` must be handed over before it is assigned, or the old table would be freed at once.
    retiredTables.retire (std::move (table));
    table = std::move (next);
}

void SampleCache::retireBuffer (std::unique_ptr<Buffer> buffer)
{
    if (buffer == nullptr)
        return;

    // The guard is made while `buffer` still owns the audio, because the move on the next line
    // empties it. Without a factory the guard is empty.
    auto guard = retireGuardFactory ? retireGuardFactory (buffer.get()) : std::function<bool()> {};
    retiredBuffers.retire (std::move (buffer), std::move (guard));
}
} // namespace tulo
