/*
 * Pins down the audio fingerprint and the byte format of the waveform thumbnail. The fingerprint
 * has to react to samples and sample rate but not to a mono signal being doubled to stereo. A
 * thumbnail is a four-byte header followed by a signed minimum and maximum byte per column, 256
 * columns when encoded. The tests build buffers with known levels, encode them and read the
 * columns back, then feed intact and damaged blobs to the decoder.
 */
#include "sampleproc/analysis/AudioFingerprint.h"

#include "sampleproc/analysis/AnalysisSignals.h"

#include <gtest/gtest.h>

#include <xxhash.h>

#include <cmath>
#include <cstring>

namespace
{
using namespace tulo::sampleAnalysis;

juce::AudioBuffer<float> filled (int channels, int length, float value)
{
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, length);
    return buffer;
}

// Returns the minimum and maximum of column c. The pairs start after the four header bytes, so
// column 2 sits at bytes 8 and 9. The cast to a signed byte matters: 0x81 has to read as -127, not
// 129.
std::pair<int, int> column (const std::vector<std::uint8_t>& blob, int c)
{
    return { static_cast<std::int8_t> (blob[static_cast<size_t> (4 + 2 * c)]), static_cast<std::int8_t> (blob[static_cast<size_t> (5 + 2 * c)]) };
}

TEST (AudioFingerprint, followsTheSamplesAndTheRateNotTheChannelCount)
{
    const auto mono = tulo::test::sines ({ 220.0, 331.0 }, 1.0);
    juce::AudioBuffer<float> stereo (2, mono.getNumSamples());
    stereo.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    stereo.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());

    EXPECT_EQ (audioFingerprint (mono, 44100.0), audioFingerprint (stereo, 44100.0));
    EXPECT_NE (audioFingerprint (mono, 44100.0), audioFingerprint (mono, 48000.0));

    auto changed = mono;
    // A change of 0.001 in a single sample must be enough to alter the hash.
    changed.setSample (0, 1000, changed.getSample (0, 1000) + 1.0e-3f);
    EXPECT_NE (audioFingerprint (mono, 44100.0), audioFingerprint (changed, 44100.0));

    double rate = 44100.0;
    std::uint64_t seed = 0;
    // The bit pattern of the rate is the hash seed, so even an empty buffer has a fingerprint that
    // depends on its rate.
    std::memcpy (&seed, &rate, sizeof (seed));
    EXPECT_EQ (audioFingerprint (juce::AudioBuffer<float>(), rate), XXH64 (nullptr, 0, seed));
    EXPECT_EQ (contentHash (mono, rate), audioFingerprint (mono, rate));
}

TEST (WaveformThumbnail, emptyBufferEncodesToAHeaderAndZeros)
{
    const auto blob = encodeWaveformThumbnail (juce::AudioBuffer<float>());
    // 4 + 256 * 2 bytes. The column count is stored low byte first, so 0x00, 0x01 in bytes 2 and 3
    // means 256.
    ASSERT_EQ (blob.size(), 516u);
    EXPECT_EQ (blob[0], 0xE1);
    EXPECT_EQ (blob[1], 0x01);
    EXPECT_EQ (blob[2], 0x00);
    EXPECT_EQ (blob[3], 0x01);
    for (size_t i = 4; i < blob.size(); ++i)
        ASSERT_EQ (blob[i], 0) << i;
    EXPECT_EQ (encodeWaveformPeaks (juce::AudioBuffer<float>()), blob);
}

TEST (WaveformThumbnail, shortBufferLeavesMostColumnsEmpty)
{
    const auto blob = encodeWaveformThumbnail (filled (1, 100, 0.25f));
    int filledColumns = 0;
    for (int c = 0; c < 256; ++c)
    {
        // Column c covers the samples from c * 100 / 256 up to, but not including, (c + 1) * 100 /
        // 256 in integer division. Column 1 covers 0 to 0 and is empty; column 2 covers 0 to 1 and
        // holds sample 0. A filled column gives 0.25 * 127 = 31.75, rounded to 32.
        const bool holdsSample = (c * 100) / 256 < ((c + 1) * 100) / 256;
        const auto expected = holdsSample ? std::pair { 32, 32 } : std::pair { 0, 0 };
        EXPECT_EQ (column (blob, c), expected) << c;
        filledColumns += holdsSample ? 1 : 0;
    }
    EXPECT_EQ (filledColumns, 100);
}

TEST (WaveformThumbnail, fullScaleAndClippedColumns)
{
    // Four samples per column, so each column sees both extremes. Full negative scale maps to
    // -127, never -128.
    juce::AudioBuffer<float> alternating (1, 256 * 4);
    for (int i = 0; i < alternating.getNumSamples(); ++i)
        alternating.setSample (0, i, i % 2 == 0 ? -1.0f : 1.0f);
    const auto swing = encodeWaveformThumbnail (alternating);
    for (int c = 0; c < 256; ++c)
        ASSERT_EQ (column (swing, c), (std::pair { -127, 127 })) << c;

    const auto clipped = encodeWaveformThumbnail (filled (2, 1000, 2.0f));
    for (int c = 0; c < 256; ++c)
        ASSERT_EQ (column (clipped, c), (std::pair { 127, 127 })) << c;

    // A non-finite sample counts as silence; the mono value is the mean of the channels.
    auto mixed = filled (2, 256, 0.5f);
    // With 256 samples each column holds exactly one. Column 0 averages 0.5 and 0 to 0.25, which
    // gives 32; column 1 averages -0.5 and 0.5 to 0; column 2 stays at 0.5, and 63.5 rounds to 64.
    mixed.setSample (1, 0, std::numeric_limits<float>::infinity());
    mixed.setSample (0, 1, -0.5f);
    const auto blob = encodeWaveformThumbnail (mixed);
    EXPECT_EQ (column (blob, 0), (std::pair { 32, 32 }));
    EXPECT_EQ (column (blob, 1), (std::pair { 0, 0 }));
    EXPECT_EQ (column (blob, 2), (std::pair { 64, 64 }));
}

// Levels whose scaled value lands exactly on a half go to the even neighbour.
TEST (WaveformThumbnail, halvesRoundToEven)
{
    struct Case
    {
        float half;
        int expected;
    };
    for (const auto& c : { Case { 2.5f, 2 }, Case { 3.5f, 4 }, Case { -2.5f, -2 }, Case { 63.5f, 64 } })
    {
        // The division may round, so multiplying by 127 need not return the exact half. The loop
        // moves one representable float at a time towards a level that does; without it the test
        // might not hit a tie at all.
        float level = c.half / 127.0f;
        for (int step = 0; step < 64 && level * 127.0f != c.half; ++step)
            level = std::nextafter (level, level * 127.0f < c.half ? 1.0f : -1.0f);
        ASSERT_EQ (level * 127.0f, c.half);
        const auto blob = encodeWaveformThumbnail (filled (1, 256, level));
        EXPECT_EQ (column (blob, 0), (std::pair { c.expected, c.expected })) << c.half;
    }
}

TEST (WaveformThumbnail, decodesOnlyValidBlobs)
{
    const auto blob = encodeWaveformThumbnail (tulo::test::sines ({ 100.0 }, 0.5));
    const auto decoded = decodeWaveformThumbnail (blob);
    ASSERT_TRUE (decoded.has_value());
    EXPECT_EQ (decoded->numChannels, 1);
    ASSERT_EQ (decoded->minMax.size(), 512u);
    for (size_t i = 0; i < decoded->minMax.size(); ++i)
        ASSERT_FLOAT_EQ (decoded->minMax[i], static_cast<float> (static_cast<std::int8_t> (blob[i + 4]) / 127.0));
    EXPECT_TRUE (decodeWaveformPeaks (blob).has_value());

    // Each blob breaks one rule: one byte missing, a different second byte, a different first
    // byte, a column count of zero, and fewer bytes than the header needs.
    const std::vector<std::uint8_t> shortBlob (blob.begin(), blob.begin() + static_cast<std::ptrdiff_t> (blob.size() - 1));
    auto otherVersion = blob;
    otherVersion[1] = 0x02;
    auto otherMagic = blob;
    otherMagic[0] = 0xE0;
    const std::vector<std::uint8_t> noColumns { 0xE1, 0x01, 0x00, 0x00 };
    const std::vector<std::uint8_t> tiny { 0xE1, 0x01, 0x01 };
    for (const auto* bad : std::vector<const std::vector<std::uint8_t>*> { &shortBlob, &otherVersion, &otherMagic, &noColumns, &tiny })
        EXPECT_FALSE (decodeWaveformThumbnail (*bad).has_value()) << bad->size();

    // Another column count is fine when the length matches it.
    const std::vector<std::uint8_t> twoColumns { 0xE1, 0x01, 0x02, 0x00, 0x81, 0x7F, 0x00, 0x40 };
    const auto two = decodeWaveformThumbnail (twoColumns);
    ASSERT_TRUE (two.has_value());
    EXPECT_EQ (two->minMax, (std::vector<float> { -1.0f, 1.0f, 0.0f, static_cast<float> (64 / 127.0) }));
}
} // namespace
