#include "project/format/PadAudioEntry.h"

#include "project/format/ContainerZip.h"
#include "project/format/FormatHelpers.h"
#include "project/format/ProjectBundle.h"
#include "project/format/SharedSampleStore.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <zlib.h>

#include <cmath>

namespace tulo::project
{
namespace
{
    constexpr int kBlockFrames = 4096;
    constexpr int kBitsPerSample = 24;
    constexpr double kMaxFrames = 2147483648.0; // 2^31

    int gainShiftForPeak (float peak)
    {
        if (! (peak > 1.0f))
            return 0;
        for (int shift = 1; shift <= kMaxGainShift; ++shift)
            if (peak * std::ldexp (1.0f, -shift) <= 1.0f)
                return shift;
        return kMaxGainShift;
    }

    float finiteOrSilence (float sample) { return std::isfinite (sample) ? sample : 0.0f; }

    int quantise (float sample, double scale)
    {
        // nearbyint rounds halves to even in the default rounding mode.
        const auto value = std::nearbyint (static_cast<double> (sample) * scale);
        return static_cast<int> (juce::jlimit (-8388608.0, 8388607.0, value));
    }

    void fillEntry (EncodedEntry& out, juce::MemoryBlock&& bytes, int gainShift)
    {
        out.crc32 = crc32Of (bytes);
        out.gainShift = gainShift;
        out.bytes = std::make_shared<const juce::MemoryBlock> (std::move (bytes));
    }

    LoadResult encodeThrough (const juce::AudioBuffer<float>& buffer,
                              const EncodeKey& key,
                              EntryEncodeCache* cache,
                              EncodedEntry& out,
                              bool storeFresh)
    {
        if (cache != nullptr && key.text.isNotEmpty())
        {
            if (const auto* hit = cache->find (key))
            {
                out = *hit;
                return LoadResult::success();
            }
        }

        juce::MemoryBlock bytes;
        int gainShift = 0;
        if (auto written = writeWavEntry (buffer, key.sampleRate, bytes, gainShift); ! written.ok)
            return written;

        if (cache != nullptr)
            cache->noteEncode();
        fillEntry (out, std::move (bytes), gainShift);
        if (storeFresh && cache != nullptr && key.text.isNotEmpty())
            cache->store (key, out);
        return LoadResult::success();
    }
} // namespace

juce::uint32 crc32Of (const void* data, size_t size)
{
    auto crc = ::crc32 (0L, Z_NULL, 0);
    const auto* bytes = static_cast<const Bytef*> (data);
    while (size > 0)
    {
        const auto part = static_cast<uInt> (juce::jmin<size_t> (size, 1u << 30));
        crc = ::crc32 (crc, bytes, part);
        bytes += part;
        size -= part;
    }
    return static_cast<juce::uint32> (crc);
}

juce::uint32 crc32Of (const juce::MemoryBlock& bytes)
{
    return crc32Of (bytes.getData(), bytes.getSize());
}

LoadResult writeWavEntry (const juce::AudioBuffer<float>& buffer, double sampleRate, juce::MemoryBlock& out, int& gainShift)
{
    const auto channels = buffer.getNumChannels();
    const auto frames = buffer.getNumSamples();
    if (channels <= 0 || frames <= 0)
        return LoadResult::failure ("empty buffer");
    if (! (sampleRate > 0.0))
        return LoadResult::failure ("invalid sample rate");

    float peak = 0.0f;
    for (int channel = 0; channel < channels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int frame = 0; frame < frames; ++frame)
            peak = juce::jmax (peak, std::abs (finiteOrSilence (samples[frame])));
    }
    gainShift = gainShiftForPeak (peak);
    const auto scale = std::ldexp (1.0, 23 - gainShift);

    out.reset();
    auto stream = std::make_unique<juce::MemoryOutputStream> (out, false);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (channels), kBitsPerSample, {}, 0));
    if (writer == nullptr)
        return LoadResult::failure ("could not create the WAV writer");
    stream.release(); // the writer owns it now

    juce::HeapBlock<int> scratch (static_cast<size_t> (kBlockFrames) * static_cast<size_t> (channels));
    juce::HeapBlock<const int*> pointers (static_cast<size_t> (channels) + 1, true);
    for (int channel = 0; channel < channels; ++channel)
        pointers[channel] = scratch.get() + static_cast<size_t> (channel) * kBlockFrames;

    for (int start = 0; start < frames; start += kBlockFrames)
    {
        const auto count = juce::jmin (kBlockFrames, frames - start);
        for (int channel = 0; channel < channels; ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel, start);
            auto* into = scratch.get() + static_cast<size_t> (channel) * kBlockFrames;
            for (int frame = 0; frame < count; ++frame)
                into[frame] = static_cast<int> (static_cast<juce::uint32> (quantise (finiteOrSilence (samples[frame]), scale)) << 8);
        }
        if (! writer->write (pointers.get(), count))
            return LoadResult::failure ("WAV write failed");
    }

    writer.reset(); // completes the header
    return LoadResult::success();
}

LoadResult readWavEntry (const juce::MemoryBlock& bytes,
                         juce::AudioBuffer<float>& out,
                         double& fileSampleRate,
                         int gainShift,
                         std::optional<juce::int64> expectedFrames)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (bytes.getData(), bytes.getSize(), false), true));
    if (reader == nullptr)
        return LoadResult::failure ("not a readable WAV");

    const auto channels = static_cast<juce::int64> (reader->numChannels);
    const auto frames = reader->lengthInSamples;
    if (channels <= 0 || frames <= 0)
        return LoadResult::failure ("empty WAV");
    if (static_cast<double> (frames) >= kMaxFrames)
        return LoadResult::failure ("WAV too long");
    if (expectedFrames.has_value() && frames != *expectedFrames)
        return LoadResult::failure ("lengthSamples mismatch (manifest " + juce::String (*expectedFrames) + ", entry "
                                    + juce::String (frames) + ")");

    // The header's counts are claims: they must fit in the bytes before anything is sized by them.
    const auto bytesPerSample = juce::jmax<juce::int64> (1, static_cast<juce::int64> (reader->bitsPerSample) / 8);
    if (channels > 1024 || frames > static_cast<juce::int64> (bytes.getSize()) / (channels * bytesPerSample))
        return LoadResult::failure ("WAV read failed");

    juce::AudioBuffer<float> decoded (static_cast<int> (channels), static_cast<int> (frames));
    if (! reader->read (&decoded, 0, static_cast<int> (frames), 0, true, true))
        return LoadResult::failure ("WAV read failed");

    if (gainShift > 0)
        decoded.applyGain (static_cast<float> (std::ldexp (1.0, juce::jmin (gainShift, kMaxGainShift))));

    fileSampleRate = reader->sampleRate;
    out = std::move (decoded);
    return LoadResult::success();
}

EncodeKey makeEncodeKey (const juce::String& cacheKey, juce::uint64 cacheToken, double sampleRate)
{
    EncodeKey key;
    if (cacheKey.isNotEmpty() && cacheToken != 0)
        key.text = cacheKey + "#" + juce::String (cacheToken);
    key.sampleRate = sampleRate;
    return key;
}

LoadResult encodePadAudio (const juce::AudioBuffer<float>& buffer, const EncodeKey& key, EntryEncodeCache* cache, EncodedEntry& out)
{
    return encodeThrough (buffer, key, cache, out, true);
}

LoadResult encodeHashedEntry (const juce::AudioBuffer<float>& buffer, const EncodeKey& key, EntryEncodeCache* cache, EncodedEntry& out)
{
    if (auto encoded = encodeThrough (buffer, key, cache, out, false); ! encoded.ok)
        return encoded;
    if (out.contentHash.isEmpty())
        out.contentHash = contentHashHex (*out.bytes);
    return LoadResult::success();
}

bool decodePadEntry (const juce::MemoryBlock& bytes,
                     juce::uint32 expectedCrc,
                     juce::int64 expectedLength,
                     int gainShift,
                     std::unique_ptr<juce::AudioBuffer<float>>& out,
                     juce::String& message)
{
    if (const auto crc = crc32Of (bytes); crc != expectedCrc)
    {
        message = "crc32 mismatch (manifest " + hex8 (expectedCrc) + ", entry " + hex8 (crc) + ")";
        return false;
    }

    auto decoded = std::make_unique<juce::AudioBuffer<float>>();
    double rate = 0.0;
    if (auto read = readWavEntry (bytes, *decoded, rate, gainShift, expectedLength); ! read.ok)
    {
        message = read.message;
        return false;
    }

    out = std::move (decoded);
    return true;
}

bool readPadEntry (const PadEntryReadContext& context,
                   const juce::String& entryName,
                   const std::optional<Receipt>& receipt,
                   juce::uint32 crc,
                   juce::int64 lengthSamples,
                   int gainShift,
                   std::unique_ptr<juce::AudioBuffer<float>>& out,
                   juce::String& message,
                   bool& receiptProblem)
{
    receiptProblem = false;

    if (const auto index = context.zip != nullptr ? context.zip->indexOf (entryName) : -1; index >= 0)
    {
        juce::MemoryBlock bytes;
        // The manifest's CRC checks pad entries, with a message that names both values.
        if (auto read = context.zip->read (index, bytes, false); ! read.ok)
        {
            message = read.message;
            return false;
        }
        if (! decodePadEntry (bytes, crc, lengthSamples, gainShift, out, message))
            return false;
        registerLiveBlob (context.liveBlobs, std::make_shared<const juce::MemoryBlock> (std::move (bytes)));
        return true;
    }

    if (! receipt.has_value())
    {
        message = "entry '" + entryName + "' missing";
        return false;
    }

    receiptProblem = true;
    const auto shortHash = receipt->hash.substring (0, 8);
    if (context.sampleStoreRoot == nullptr)
    {
        message = "receipt missing (" + shortHash + ")";
        return false;
    }

    juce::MemoryBlock fetched;
    const auto fetch = SharedSampleStore (*context.sampleStoreRoot).readEntry (receipt->hash, receipt->bytes, fetched);
    if (! fetch.ok)
    {
        message = fetch.message == "missing" ? "receipt missing (" + shortHash + ")" : "receipt mismatch (" + fetch.message + ")";
        return false;
    }

    juce::String problem;
    if (! decodePadEntry (fetched, crc, lengthSamples, gainShift, out, problem))
    {
        message = "receipt mismatch (" + problem + ")";
        return false;
    }

    receiptProblem = false;
    registerLiveBlob (context.liveBlobs, std::make_shared<const juce::MemoryBlock> (std::move (fetched)));
    return true;
}

void registerLiveBlob (LiveBlobRegistry* registry, const std::shared_ptr<const juce::MemoryBlock>& bytes)
{
    if (registry == nullptr || ! registry->active || bytes == nullptr)
        return;
    const auto hash = contentHashHex (*bytes);
    registry->blobs.emplace (hash, bytes);
}
} // namespace tulo::project
