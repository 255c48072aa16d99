/*
 * Feeds blocks with known peaks to a meter and checks the left, right and mid readings and the
 * clip flag. Updates raise the held peaks, a read takes them and starts again from zero, and the
 * clip flag lasts until it is cleared. The last test runs a writer against a reader to show that
 * no peak is lost between them.
 */
#include "engine/meter/MeterTap.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using tulo::MeterTap;

namespace
{
// Needs at least one channel, and every channel must be as long as the first, whose length is used
// for each copy.
juce::AudioBuffer<float> filled (std::initializer_list<std::vector<float>> channels)
{
    const auto length = (int) channels.begin()->size();
    juce::AudioBuffer<float> buffer ((int) channels.size(), length);
    int c = 0;
    for (const auto& samples : channels)
        buffer.copyFrom (c++, 0, samples.data(), length);
    return buffer;
}
} // namespace

TEST (MeterTap, RecordsTheBlockPeaksOfEachSide)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> block;
        MeterTap::Reading expected;
    };
    // The peak is that of the mid signal, (left + right) / 2, so opposite full scale gives 0. In
    // the NaN case only the last pair has two numbers, and (0.1 + 0.3) / 2 is 0.2. The absurd
    // level is dropped without setting the clip flag.
    const Case cases[] {
        { "mono", filled ({ { 0.1f, -0.5f, 0.25f } }), { 0.5f, 0.5f, 0.5f, false } },
        { "opposite full scale", filled ({ { 1.0f, 1.0f }, { -1.0f, -1.0f } }), { 1.0f, 1.0f, 0.0f, true } },
        { "NaN among samples", filled ({ { nan, 0.3f, nan, 0.1f }, { 0.2f, nan, -0.4f, 0.3f } }), { 0.3f, 0.4f, 0.2f, false } },
        { "absurd level", filled ({ { 2.0e6f }, { 0.5f } }), { 0.0f, 0.5f, 0.0f, false } },
    };

    for (const auto& c : cases)
    {
        MeterTap tap;
        tap.update (c.block, c.block.getNumSamples());
        const auto reading = tap.read();
        EXPECT_FLOAT_EQ (reading.left, c.expected.left) << c.name;
        EXPECT_FLOAT_EQ (reading.right, c.expected.right) << c.name;
        EXPECT_FLOAT_EQ (reading.peak, c.expected.peak) << c.name;
        EXPECT_EQ (reading.clipped, c.expected.clipped) << c.name;
    }
}

TEST (MeterTap, FindsThePeaksWhereverTheyFallInALongBlock)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Lengths on and off multiples of eight, with peaks at the start, middle and end, would show
    // samples skipped at either edge of a block.
    for (const int length : { 5, 8, 9, 15, 21, 128, 131 })
        for (const int at : { 0, 3, length / 2, length - 1 })
        {
            juce::AudioBuffer<float> block (2, length);
            for (int i = 0; i < length; ++i)
            {
                block.setSample (0, i, 0.01f * (float) (i % 7) - 0.03f);
                block.setSample (1, i, 0.02f - 0.005f * (float) (i % 5));
            }
            // The background stays within 0.03, so the planted values are the peaks. At length 5
            // both fall on one sample and the mid there is 0.05; otherwise each meets a small
            // value and the mid is near 0.35.
            block.setSample (0, at, -0.7f);
            block.setSample (1, (at + 5) % length, 0.6f);
            block.setSample (0, (at + 1) % length, nan);

            auto mid = 0.0f;
            for (int i = 0; i < length; ++i)
            {
                const auto m = std::abs ((block.getSample (0, i) + block.getSample (1, i)) * 0.5f);
                // A comparison with NaN is false, so the pair holding the NaN leaves the maximum
                // as it was.
                mid = m > mid ? m : mid;
            }

            MeterTap tap;
            tap.update (block, length);
            const auto reading = tap.read();
            EXPECT_EQ (reading.left, 0.7f) << length << " at " << at;
            EXPECT_EQ (reading.right, 0.6f) << length << " at " << at;
            EXPECT_EQ (reading.peak, mid) << length << " at " << at;
        }
}

TEST (MeterTap, PeaksOnlyRiseUntilReadAndTheClipFlagStaysUntilCleared)
{
    MeterTap tap;
    tap.update (filled ({ { 1.2f } }), 1);
    tap.update (filled ({ { 0.3f, 0.9f } }), 1); // only the first sample counts
    // Peeking does not take the peak, so the read below still finds 1.2.
    EXPECT_FLOAT_EQ (tap.peek().left, 1.2f);

    const auto first = tap.read();
    EXPECT_FLOAT_EQ (first.left, 1.2f);
    EXPECT_TRUE (first.clipped);

    const auto second = tap.read();
    EXPECT_EQ (second.left, 0.0f);
    EXPECT_TRUE (second.clipped);
    tap.clearClip();
    EXPECT_FALSE (tap.read().clipped);

    tulo::MeterBank bank;
    // Group 32 lies at index 128, the slot checked again after the reset.
    bank[tulo::meterTaps::groupPreFader (32)].update (filled ({ { 0.7f } }), 1);
    EXPECT_EQ (tulo::meterTaps::groupPreFader (32), 128);
    tulo::resetMeterBank (bank);
    EXPECT_EQ (bank[128].peek().left, 0.0f);
}

TEST (MeterTapConcurrency, ARaisingWriterAndATakingReaderLoseNoPeak)
{
    MeterTap tap;
    constexpr int steps = 20000;
    std::atomic<bool> done { false };
    float largestSeen = 0.0f;
    bool onlyWrittenValues = true;

    std::thread reader ([&]
                        {
                            for (bool last = false; ! last;)
                            {
                                // The flag is loaded before the read, so one more read follows the
                                // writer's last update. Loading it afterwards could end the loop
                                // with the final peak of 1.0 still in the meter.
                                last = done.load();
                                const auto reading = tap.read();
                                largestSeen = juce::jmax (largestSeen, reading.left);
                                // Every value written is k / steps for a whole k.
                                const auto k = reading.left * steps;
                                // The tolerance allows for float rounding when k / 20000 is
                                // multiplied back. An empty reading gives k = 0 and passes too.
                                onlyWrittenValues = onlyWrittenValues && std::abs (k - std::round (k)) < 1.0e-2f;
                            } });

    juce::AudioBuffer<float> block (2, 32);
    for (int k = 1; k <= steps; ++k)
    {
        block.clear();
        block.setSample (0, 7, (float) k / steps);
        tap.update (block, 32);
    }
    done = true;
    // Joining first makes it sound to read the two plain variables that the reader wrote.
    reader.join();

    EXPECT_FLOAT_EQ (largestSeen, 1.0f);
    EXPECT_TRUE (onlyWrittenValues);
}
