/*
 * Checks how low/high peak pairs are built from an audio buffer and read back as columns for
 * drawing. Building reduces each lane to level 0, one pair per 8 frames, then merges neighbouring
 * pairs into coarser levels. Reading picks a level by the frames per column and fills the caller's
 * vector. A new build replaces what the cache held, so a test can reuse one cache.
 */
#include "ui/mixer/WaveformPeakCache.h"

#include <gtest/gtest.h>

namespace
{
using Buffer = juce::AudioBuffer<float>;

/** A ramp 0, 1, 2, ... so every pair tells which frames it covers. */
Buffer ramp (int channels, int frames)
{
    Buffer buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, static_cast<float> (i) * (c == 0 ? 1.0f : -1.0f));
    return buffer;
}

TEST (WaveformPeakCache, PyramidHalvesUntilOnePairIsLeft)
{
    WaveformPeakCache cache;
    cache.build (ramp (1, 1), 0);
    ASSERT_EQ (cache.getNumLevels (0), 1);
    EXPECT_EQ (cache.getLevel (0, 0), (WaveformPeakCache::Level { { 0.0f, 0.0f } }));

    // 17 frames make 3 pairs, then 2, then 1. Frame 16 is alone in its pair, so that pair's low
    // and high are equal.
    cache.build (ramp (1, 17), 0);
    EXPECT_EQ (cache.getNumSamples(), 17);
    ASSERT_EQ (cache.getNumLevels (0), 3);
    EXPECT_EQ (cache.getLevel (0, 0), (WaveformPeakCache::Level { { 0.0f, 7.0f }, { 8.0f, 15.0f }, { 16.0f, 16.0f } }));
    EXPECT_EQ (cache.getLevel (0, 1), (WaveformPeakCache::Level { { 0.0f, 15.0f }, { 16.0f, 16.0f } })) << "the second pair is built from pair 2 alone";
    EXPECT_EQ (cache.getLevel (0, 2), (WaveformPeakCache::Level { { 0.0f, 16.0f } }));
}

TEST (WaveformPeakCache, LanesFollowTheAudioMode)
{
    Buffer stereo (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        const auto v = (i % 2 == 0 ? 0.8f : -0.8f);
        stereo.setSample (0, i, v);
        stereo.setSample (1, i, -v);
    }
    WaveformPeakCache cache;
    std::vector<WaveformPeakCache::Peak> peaks;

    cache.build (stereo, 0);
    EXPECT_EQ (cache.getNumLanes(), 2);

    cache.build (stereo, 1);
    ASSERT_EQ (cache.getNumLanes(), 1);
    cache.readPeaks (0, 0, 64, 8, peaks);
    for (const auto& [low, high] : peaks)
    {
        EXPECT_EQ (low, 0.0f) << "opposite channels sum to silence";
        EXPECT_EQ (high, 0.0f);
    }

    Buffer leftRight (2, 8);
    leftRight.clear();
    leftRight.setSample (0, 3, 0.5f);
    leftRight.setSample (1, 3, -0.25f);
    // Modes 2 and 3 keep the left or the right channel, and mode 7 reads like mode 2. The silent
    // frames around the one sample supply the 0 at the other end of each pair.
    for (const auto& [mode, high, low] : std::vector<std::tuple<int, float, float>> { { 2, 0.5f, 0.0f }, { 3, 0.0f, -0.25f }, { 7, 0.5f, 0.0f } })
    {
        cache.build (leftRight, mode);
        ASSERT_EQ (cache.getNumLanes(), 1) << mode;
        EXPECT_EQ (cache.getLevel (0, 0)[0], (WaveformPeakCache::Peak { low, high })) << mode;
    }

    cache.build (Buffer (2, 0), 0);
    EXPECT_EQ (cache.getNumSamples(), 0);
    EXPECT_EQ (cache.getNumLanes(), 0);
}

TEST (WaveformPeakCache, ReadingPicksTheLevelThatFitsTheZoom)
{
    // A lone spike at frame 130: level 4 (128-frame pairs) shows it in column 1 of a
    // 250-frame-per-column read, the exact levels below do not.
    const auto spiked = [] (int frames)
    {
        Buffer buffer (1, frames);
        buffer.clear();
        buffer.setSample (0, 130, 1.0f);
        return buffer;
    };
    WaveformPeakCache cache;
    std::vector<WaveformPeakCache::Peak> peaks;

    cache.build (spiked (100000), 0);
    ASSERT_GE (cache.getNumLevels (0), 5);
    // 100000 / 400 is 250 frames per column: level 4 with 128 frames a pair still fits, level 5
    // with 256 does not. Column 1 starts at frame 250, inside the pair 128..255, while column 2
    // starts at 500, past it.
    cache.readPeaks (0, 0, 100000, 400, peaks);
    ASSERT_EQ (peaks.size(), 400u);
    EXPECT_EQ (peaks[0].second, 1.0f);
    EXPECT_EQ (peaks[1].second, 1.0f) << "read from level 4, whose pair spans frames 128..255";
    EXPECT_EQ (peaks[2].second, 0.0f);

    cache.build (spiked (1000), 0);
    cache.readPeaks (0, 0, 1000, 400, peaks);
    ASSERT_EQ (peaks.size(), 400u);
    // 2.5 frames per column on level 0: the spike's pair (128..135) is all that shows it.
    int lit = 0;
    for (const auto& peak : peaks)
        lit += peak.second == 1.0f ? 1 : 0;
    // Columns 51 to 54 cover frames 127.5 to 137.5 and so touch the pair 128..135; column 55
    // starts just after them.
    EXPECT_EQ (lit, 4);
    EXPECT_EQ (peaks[51].second, 1.0f);
    EXPECT_EQ (peaks[55].second, 0.0f);
}

TEST (WaveformPeakCache, BadLanesAndEmptyRangesReadAsZeros)
{
    WaveformPeakCache cache;
    // The wrong size and the non-zero values show that reading both resizes and overwrites the
    // vector.
    std::vector<WaveformPeakCache::Peak> peaks (3, { 5.0f, 5.0f });
    cache.readPeaks (0, 0, 10, 4, peaks);
    EXPECT_EQ (peaks, (std::vector<WaveformPeakCache::Peak> (4, { 0.0f, 0.0f }))) << "empty cache";

    cache.build (ramp (1, 100), 0);
    for (const auto& [lane, start, end] : std::vector<std::tuple<int, juce::int64, juce::int64>> { { 1, 0, 100 }, { -1, 0, 100 }, { 0, 50, 50 }, { 0, 60, 20 } })
    {
        peaks.assign (2, { 9.0f, 9.0f });
        cache.readPeaks (lane, start, end, 5, peaks);
        EXPECT_EQ (peaks, (std::vector<WaveformPeakCache::Peak> (5, { 0.0f, 0.0f }))) << lane << " " << start << " " << end;
    }
    cache.readPeaks (0, 0, 100, 0, peaks);
    EXPECT_TRUE (peaks.empty());

    // Clamped to 0..100, a column covers 50 frames and reads pairs of 32. Column 0 ends inside the
    // pair 32..63, hence the high of 63.
    cache.readPeaks (0, -500, 5000, 2, peaks);
    ASSERT_EQ (peaks.size(), 2u);
    EXPECT_EQ (peaks[0], (WaveformPeakCache::Peak { 0.0f, 63.0f })) << "clamped to the sample, widened to whole pairs";
    EXPECT_EQ (peaks[1].second, 99.0f);
}
} // namespace
