/*
 * Hashes a buffer's samples so that copies can be found, and packs its outline into a small blob
 * that can be read back. Both work on the average of the channels: the hash takes the exact float
 * bits, the outline one low and one high byte per column. The decoder checks the header the
 * encoder writes, so a change of layout has to reach both.
 */
#include "sampleproc/analysis/AudioFingerprint.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tulo::sampleAnalysis
{
namespace
{
    constexpr int thumbnailColumns = 256;
    constexpr std::uint8_t thumbnailMagic = 0xE1;
    constexpr std::uint8_t thumbnailVersion = 0x01;

    // The seed is the bit pattern of the rate, not its rounded value, so even a fractional
    // difference in rate changes it.
    std::uint64_t rateSeed (double sampleRate)
    {
        std::uint64_t seed = 0;
        std::memcpy (&seed, &sampleRate, sizeof (seed));
        return seed;
    }

    std::uint8_t toThumbnailByte (float value)
    {
        // Halves go to even, as the framework's rounding does.
        const auto scaled = juce::roundToInt (std::clamp (value, -1.0f, 1.0f) * 127.0f);
        return static_cast<std::uint8_t> (static_cast<std::int8_t> (scaled));
    }
} // namespace

std::uint64_t audioFingerprint (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const auto seed = rateSeed (sampleRate);
    const int channels = buffer.getNumChannels();
    const int length = buffer.getNumSamples();
    // An empty buffer still gets a hash, which depends on the rate alone.
    if (channels < 1 || length < 1)
        return XXH64 (nullptr, 0, seed);

    static_assert (sizeof (float) == 4);
    if (channels == 1)
        return XXH64 (buffer.getReadPointer (0), static_cast<size_t> (length) * sizeof (float), seed);

    // Channels holding 0.25 and 0.75 hash as one mono sample of 0.5. A change to the order or
    // precision of this sum can change the hash of the same audio.
    std::vector<float> mono (static_cast<size_t> (length), 0.0f);
    const float scale = 1.0f / static_cast<float> (channels);
    for (int i = 0; i < length; ++i)
    {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += buffer.getSample (c, i);
        mono[static_cast<size_t> (i)] = sum * scale;
    }
    return XXH64 (mono.data(), mono.size() * sizeof (float), seed);
}

std::vector<std::uint8_t> encodeWaveformThumbnail (const juce::AudioBuffer<float>& buffer)
{
    std::vector<std::uint8_t> blob { thumbnailMagic, thumbnailVersion, thumbnailColumns & 0xff, thumbnailColumns >> 8 };
    blob.reserve (4 + 2 * thumbnailColumns);

    const int channels = buffer.getNumChannels();
    const auto length = static_cast<std::int64_t> (channels > 0 ? buffer.getNumSamples() : 0);
    const float scale = channels > 0 ? 1.0f / static_cast<float> (channels) : 0.0f;
    for (std::int64_t column = 0; column < thumbnailColumns; ++column)
    {
        // A column ends where the next begins, so no sample is missed or counted twice: 1000
        // samples give 0 to 3, 3 to 7 and so on. Under 256 samples some columns are empty and stay
        // at zero. The product is 64-bit because 256 times a long buffer's length overflows an
        // int.
        const auto from = column * length / thumbnailColumns;
        const auto to = (column + 1) * length / thumbnailColumns;
        float low = 0.0f, high = 0.0f;
        for (auto i = from; i < to; ++i)
        {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
            {
                const float v = buffer.getSample (c, static_cast<int> (i));
                // A sample that is not finite counts as silence, so no NaN reaches the rounding to
                // a byte.
                sum += std::isfinite (v) ? v : 0.0f;
            }
            const float mono = sum * scale;
            low = i == from ? mono : std::min (low, mono);
            high = i == from ? mono : std::max (high, mono);
        }
        blob.push_back (toThumbnailByte (low));
        blob.push_back (toThumbnailByte (high));
    }
    return blob;
}

std::optional<WaveformThumbnail> decodeWaveformThumbnail (const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 4 || bytes[0] != thumbnailMagic || bytes[1] != thumbnailVersion)
        return std::nullopt;
    // Low byte first: 0 and 1 give 256 columns, for which the size must be exactly 516.
    const size_t count = static_cast<size_t> (bytes[2]) | (static_cast<size_t> (bytes[3]) << 8);
    if (count == 0 || bytes.size() != 4 + 2 * count)
        return std::nullopt;

    WaveformThumbnail thumbnail;
    thumbnail.minMax.reserve (2 * count);
    for (size_t i = 4; i < bytes.size(); ++i)
        thumbnail.minMax.push_back (static_cast<float> (static_cast<std::int8_t> (bytes[i]) / 127.0));
    return thumbnail;
}
} // namespace tulo::sampleAnalysis
