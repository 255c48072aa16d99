/*
 * Turns float audio buffers into 24-bit WAV entries and back, and finds the bytes of an entry to
 * read. Encoding scans the peak, picks a power-of-two shift, quantises and writes the WAV; the
 * shift travels beside the bytes, so decoding must be given the same one to restore the level.
 * Reading takes bytes from the container or, through a receipt, from the shared store; both ways
 * pass the same CRC, length and layout checks before the bytes are offered to the live blob
 * registry. Encodings can be reused through a cache the caller passes in, and no state is kept
 * here between calls.
 */
#include "project/format/PadAudioEntry.h"

#include "project/format/ContainerLimits.h"
#include "project/format/ContainerZip.h"
#include "project/format/FormatHelpers.h"
#include "project/format/ProjectBundle.h"
#include "project/format/SharedSampleStore.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <zlib.h>

#include <cmath>
#include <cstring>

namespace tulo::project
{
namespace
{
    // Frames converted per write. The scratch memory depends on this and the channel count, not on
    // the length of the buffer.
    constexpr int kBlockFrames = 4096;
    constexpr int kBitsPerSample = 24;

    // Finds the smallest shift that brings the peak to 1.0 or below. A peak of 3.0 gives 1.5 at
    // shift 1 and 0.75 at shift 2, so the answer is 2.
    int gainShiftForPeak (float peak)
    {
        // Written as a negation so that a NaN peak also takes this way out.
        if (! (peak > 1.0f))
            return 0;
        for (int shift = 1; shift <= ContainerLimits::maxGainShift; ++shift)
            if (peak * std::ldexp (1.0f, -shift) <= 1.0f)
                return shift;
        // The peak is still above 1.0 here; quantise clips what does not fit.
        return ContainerLimits::maxGainShift;
    }

    float finiteOrSilence (float sample) { return std::isfinite (sample) ? sample : 0.0f; }

    // With no shift the scale is 2^23, so 0.5 becomes 4194304. A sample of exactly 1.0 would
    // become 8388608, one more than 24 bits hold, and is limited to 8388607; -1.0 fits as it is.
    int quantise (float sample, double scale)
    {
        // nearbyint rounds halves to even in the default rounding mode.
        const auto value = std::nearbyint (static_cast<double> (sample) * scale);
        // The limit comes before the cast because converting a double outside the range of int is
        // undefined.
        return static_cast<int> (juce::jlimit (-8388608.0, 8388607.0, value));
    }

    void fillEntry (EncodedEntry& out, juce::MemoryBlock&& bytes, int gainShift)
    {
        // The checksum must be taken before the bytes are moved into the shared block below.
        out.crc32 = crc32Of (bytes);
        out.gainShift = gainShift;
        out.bytes = std::make_shared<const juce::MemoryBlock> (std::move (bytes));
    }

    /** Where a WAV file's samples lie and how they are stored, read from its chunks. */
    struct WavLayout
    {
        int channels = 0;
        // Size of one sample of one channel; a frame takes this times the channel count.
        int bytesPerSample = 0;
        bool isFloat = false;
        double sampleRate = 0.0;
        // Offset from the start of the file. Without a data chunk both this and the length stay 0,
        // which the reader reports as an empty WAV.
        juce::int64 dataStart = 0;
        juce::int64 dataBytes = 0; // as the data chunk claims it
    };

    // Reads four bytes, so the caller must have checked that they are present.
    bool chunkIs (const juce::uint8* at, const char* name) { return std::memcmp (at, name, 4) == 0; }

    /** The sub-format of a WAVE_FORMAT_EXTENSIBLE chunk: PCM (also the ambisonic PCM the
        framework reads) or IEEE float. */
    std::optional<bool> extensibleIsFloat (const juce::uint8* guid)
    {
        static constexpr juce::uint8 standardTail[] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        static constexpr juce::uint8 ambisonicTail[] = { 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
        // The first four bytes give the kind and the other twelve must equal one of the tails.
        // Kind 3 is accepted with the standard tail only.
        const auto kind = juce::ByteOrder::littleEndianInt (guid);
        if ((kind == 1 || kind == 3) && std::memcmp (guid + 4, standardTail, sizeof (standardTail)) == 0)
            return kind == 3;
        if (kind == 1 && std::memcmp (guid + 4, ambisonicTail, sizeof (ambisonicTail)) == 0)
            return false;
        return std::nullopt;
    }

    /** The chunks of a RIFF/WAVE file, walked within the bytes present: no claimed length is
        believed beyond them, and nothing is allocated. None when the format chunk is missing,
        cut short or names a sample format the decoder does not read. */
    std::optional<WavLayout> readWavLayout (const juce::MemoryBlock& bytes)
    {
        const auto size = static_cast<juce::int64> (bytes.getSize());
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        if (size < 12 || ! chunkIs (data, "RIFF") || ! chunkIs (data + 8, "WAVE"))
            return std::nullopt;

        // The smaller of the real size and the claimed one: a claim of 36 in a longer file ends
        // the walk at byte 44. The sum is done in 64 bits, so a claim near 2^32 does not wrap.
        const auto riffEnd = juce::jmin (size, 8 + static_cast<juce::int64> (juce::ByteOrder::littleEndianInt (data + 4)));
        WavLayout layout;
        bool hasFormat = false;
        for (juce::int64 at = 12; at + 8 <= riffEnd;)
        {
            const auto* chunk = data + at;
            const auto length = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt (chunk + 4));
            const auto body = at + 8;
            if (chunkIs (chunk, "fmt "))
            {
                // Sixteen bytes of the body are read below, so both the claimed length and the
                // real size must cover them.
                if (length < 16 || body + 16 > size)
                    return std::nullopt;
                const auto* fmt = chunk + 8;
                const auto tag = juce::ByteOrder::littleEndianShort (fmt);
                // Read as signed, so a rate of 2^31 or more turns negative and is refused with
                // zero below.
                const auto rate = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (fmt + 4));
                const auto bits = static_cast<int> (juce::ByteOrder::littleEndianShort (fmt + 14));
                layout.channels = static_cast<int> (juce::ByteOrder::littleEndianShort (fmt + 2));
                layout.sampleRate = static_cast<double> (rate);

                if (tag == 1 || tag == 3)
                {
                    layout.isFloat = tag == 3;
                }
                else if (tag == 0xfffe)
                {
                    // The sub-format takes the sixteen bytes from offset 24, hence the forty
                    // needed.
                    if (length < 40 || body + 40 > size)
                        return std::nullopt;
                    const auto isFloat = extensibleIsFloat (fmt + 24);
                    if (! isFloat.has_value())
                        return std::nullopt;
                    layout.isFloat = *isFloat;
                }
                else
                {
                    return std::nullopt;
                }

                const auto knownBits = layout.isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
                // At least one channel and a known sample size also keep the frame size above
                // zero, which readWavEntry divides by.
                if (! knownBits || rate <= 0 || layout.channels < 1 || layout.channels > ContainerLimits::maxEntryChannels)
                    return std::nullopt;
                layout.bytesPerSample = bits / 8;
                hasFormat = true;
            }
            else if (chunkIs (chunk, "data"))
            {
                // Noted before the length is compared with the end of the file, so a chunk cut
                // short still leaves its claim behind. If several data chunks are reached, the
                // last one counts.
                layout.dataStart = body;
                layout.dataBytes = length;
            }

            // Chunks start at even distances: a body of 5 bytes is followed by one byte of padding
            // that its length does not count.
            const auto next = body + length + (length & 1);
            if (next > riffEnd)
                break; // a chunk cut short ends the walk; a short data chunk is refused later
            at = next;
        }

        if (! hasFormat)
            return std::nullopt;
        return layout;
    }

    /** One channel of interleaved samples, scaled as the framework's reader scales them. */
    void decodeChannel (const WavLayout& layout, const juce::uint8* from, juce::int64 stride, float* into, int frames)
    {
        // 0x7fffffff rounds up to 2^31 as a float, so the factor is exactly 2^-31. The 24-bit
        // value 4194304, shifted up by 8, is 2^30 and reads back as 0.5.
        constexpr auto intToFloat = 1.0f / static_cast<float> (0x7fffffff);
        for (int frame = 0; frame < frames; ++frame, from += stride)
        {
            if (layout.isFloat)
            {
                // The bits are copied unchanged, so NaN and infinity can come through here;
                // readWavEntry silences them afterwards.
                const auto word = juce::ByteOrder::littleEndianInt (from);
                std::memcpy (into + frame, &word, sizeof (float));
                continue;
            }
            juce::uint32 value = 0;
            // Each width is moved to the top of a 32-bit word, which puts its sign in the top bit
            // and lets one factor serve them all. 8-bit samples are unsigned around 128, so 128
            // becomes 0 and 0 becomes -1.0.
            switch (layout.bytesPerSample)
            {
                case 1: value = static_cast<juce::uint32> (static_cast<int> (from[0]) - 128) << 24; break;
                case 2: value = static_cast<juce::uint32> (juce::ByteOrder::littleEndianShort (from)) << 16; break;
                case 3: value = static_cast<juce::uint32> (juce::ByteOrder::littleEndian24Bit (from)) << 8; break;
                default: value = juce::ByteOrder::littleEndianInt (from); break;
            }
            into[frame] = static_cast<float> (static_cast<juce::int32> (value)) * intToFloat;
        }
    }

    // Answers from the cache when it can and encodes otherwise. With storeFresh false the cache is
    // still searched, but a new encoding is left out of it.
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
                // Copies the entry, while the audio bytes stay shared with the cache.
                out = *hit;
                return LoadResult::success();
            }
        }

        juce::MemoryBlock bytes;
        int gainShift = 0;
        if (auto written = writeWavEntry (buffer, key.sampleRate, bytes, gainShift); ! written.ok)
            return written;

        // Counts each real encoding, including those whose key is empty or that are not stored.
        if (cache != nullptr)
            cache->noteEncode();
        fillEntry (out, std::move (bytes), gainShift);
        if (storeFresh && cache != nullptr && key.text.isNotEmpty())
            cache->store (key, out);
        return LoadResult::success();
    }
} // namespace

// zlib takes its length as an unsigned int, so a long input goes in parts of at most 1 GiB, each
// continuing from the CRC so far. Empty input gives 0.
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
    // The negated test refuses NaN as well as zero and negative rates.
    if (! (sampleRate > 0.0))
        return LoadResult::failure ("invalid sample rate");

    // One peak is taken over all channels, because a single shift serves the whole buffer and
    // keeps the balance between them.
    float peak = 0.0f;
    for (int channel = 0; channel < channels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int frame = 0; frame < frames; ++frame)
            peak = juce::jmax (peak, std::abs (finiteOrSilence (samples[frame])));
    }
    gainShift = gainShiftForPeak (peak);
    // The division by 2^gainShift is folded into the scale. A peak of 3.0 has shift 2 and scale
    // 2^21, giving 6291456; reading yields 0.75, and the gain of 4 restores 3.0.
    const auto scale = std::ldexp (1.0, 23 - gainShift);

    out.reset();
    // The stream writes straight into out, which therefore has to outlive the writer.
    auto stream = std::make_unique<juce::MemoryOutputStream> (out, false);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (channels), kBitsPerSample, {}, 0));
    // Ownership passes only on success; until the release below, the stream is still freed here.
    if (writer == nullptr)
        return LoadResult::failure ("could not create the WAV writer");
    stream.release(); // the writer owns it now

    juce::HeapBlock<int> scratch (static_cast<size_t> (kBlockFrames) * static_cast<size_t> (channels));
    // One zeroed slot more than there are channels, since the writer expects a null-terminated
    // list.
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
            // The writer takes samples from the top of a 32-bit int, so 24-bit values move up by
            // 8. The shift is done unsigned because the value may be negative.
            for (int frame = 0; frame < count; ++frame)
                into[frame] = static_cast<int> (static_cast<juce::uint32> (quantise (finiteOrSilence (samples[frame]), scale)) << 8);
        }
        if (! writer->write (pointers.get(), count))
            return LoadResult::failure ("WAV write failed");
    }

    // Also destroys the stream, so out has its final size and content only after this.
    writer.reset(); // completes the header
    return LoadResult::success();
}

LoadResult readWavEntry (const juce::MemoryBlock& bytes,
                         juce::AudioBuffer<float>& out,
                         double& fileSampleRate,
                         int gainShift,
                         std::optional<juce::int64> expectedFrames)
{
    const auto layout = readWavLayout (bytes);
    if (! layout.has_value())
        return LoadResult::failure ("not a readable WAV");

    const auto channels = static_cast<juce::int64> (layout->channels);
    // Whole frames only: 605 bytes of 24-bit stereo, at 6 bytes a frame, count as 100.
    const auto frames = layout->dataBytes / (channels * layout->bytesPerSample);
    if (frames <= 0)
        return LoadResult::failure ("empty WAV");
    // The count is narrowed to int below, so this limit must stay within the range of int.
    if (frames > ContainerLimits::maxEntryFrames)
        return LoadResult::failure ("WAV too long");
    if (expectedFrames.has_value() && frames != *expectedFrames)
        return LoadResult::failure ("lengthSamples mismatch (manifest " + juce::String (*expectedFrames) + ", entry "
                                    + juce::String (frames) + ")");

    // The data chunk's length is a claim: the frames must be in the bytes before a buffer is
    // sized by them.
    const auto frameBytes = channels * layout->bytesPerSample;
    if (frames > (static_cast<juce::int64> (bytes.getSize()) - layout->dataStart) / frameBytes)
        return LoadResult::failure ("WAV read failed");

    juce::AudioBuffer<float> decoded (layout->channels, static_cast<int> (frames));
    const auto* data = static_cast<const juce::uint8*> (bytes.getData()) + layout->dataStart;
    // Channels are interleaved: in 24-bit stereo the second one starts 3 bytes in, and both
    // advance by 6.
    for (int channel = 0; channel < layout->channels; ++channel)
        decodeChannel (*layout, data + channel * layout->bytesPerSample, frameBytes, decoded.getWritePointer (channel), static_cast<int> (frames));

    // A shift of zero or less leaves the level alone, and one above the limit is treated as the
    // limit.
    if (gainShift > 0)
        decoded.applyGain (static_cast<float> (std::ldexp (1.0, juce::jmin (gainShift, ContainerLimits::maxGainShift))));
    // Float data, or a large shift, may hold what the engine must never be given.
    for (int channel = 0; channel < layout->channels; ++channel)
    {
        auto* samples = decoded.getWritePointer (channel);
        for (int frame = 0; frame < static_cast<int> (frames); ++frame)
            samples[frame] = finiteOrSilence (samples[frame]);
    }

    // The outputs are assigned only here, so a failed read leaves the caller's buffer and rate as
    // they were.
    fileSampleRate = layout->sampleRate;
    out = std::move (decoded);
    return LoadResult::success();
}

// Joins key and token, so "kick" with token 7 gives "kick#7" and a new token misses the old
// encoding. An empty key or a zero token leaves the text empty, which bypasses the cache.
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
    // A cache hit may already carry its hash. One computed here goes into the caller's copy only,
    // not back into the cache.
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
    // Checked before parsing, so damaged bytes are reported with both CRC values and not as a WAV
    // fault.
    if (const auto crc = crc32Of (bytes); crc != expectedCrc)
    {
        message = "crc32 mismatch (manifest " + hex8 (expectedCrc) + ", entry " + hex8 (crc) + ")";
        return false;
    }

    auto decoded = std::make_unique<juce::AudioBuffer<float>>();
    double rate = 0.0;
    // The frame count must equal the expected length; the file's own sample rate is read but not
    // passed on.
    if (auto read = readWavEntry (bytes, *decoded, rate, gainShift, expectedLength); ! read.ok)
    {
        message = read.message;
        return false;
    }

    out = std::move (decoded);
    return true;
}

// An entry present in the container decides the result: if it fails to read or decode, the receipt
// is not tried. On failure receiptProblem tells whether the receipt path was the one that failed.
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

    // A null container counts as one without the entry.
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
        // Registered only after decoding, which still needs the bytes that are moved away here.
        registerLiveBlob (context.liveBlobs, std::make_shared<const juce::MemoryBlock> (std::move (bytes)));
        return true;
    }

    if (! receipt.has_value())
    {
        message = "entry '" + entryName + "' missing";
        return false;
    }

    // Set ahead of the steps below so that each early return reports a receipt problem; cleared
    // once the entry has decoded.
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
        // Depends on the store's exact text "missing"; if that wording changes, an absent blob is
        // reported as a mismatch.
        message = fetch.message == "missing" ? "receipt missing (" + shortHash + ")" : "receipt mismatch (" + fetch.message + ")";
        return false;
    }

    juce::String problem;
    // The manifest's CRC and length are checked for store bytes too, in addition to the hash and
    // size given to the store.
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
    // Leaves before hashing, so the cost is paid only while the registry is active.
    if (registry == nullptr || ! registry->active || bytes == nullptr)
        return;
    const auto hash = contentHashHex (*bytes);
    // A hash already present keeps its first block, and the new one is not added.
    registry->blobs.emplace (hash, bytes);
}
} // namespace tulo::project
