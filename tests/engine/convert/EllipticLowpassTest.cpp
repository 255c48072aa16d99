/*
 * Measures the filter's gain at single frequencies on both sides of its cutoff, then checks that
 * block and per-sample processing give identical output.
 */
#include "engine/convert/EllipticLowpass.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

namespace test = tulo::test;

TEST (EllipticLowpass, PassesTheBandFlatAndStopsAbove)
{
    constexpr double rate = 48000.0;
    // Comes to about 12812 Hz, so 12500 must still pass and 14500 must already be stopped.
    constexpr double cutoff = 0.492 * 26040.0; // the anti-alias filter in front of 48 kHz → engine rate
    struct Case
    {
        double frequency, lowestDb, highestDb;
    };
    for (const auto& c : { Case { 1000.0, -0.06, 0.06 }, Case { 10000.0, -0.06, 0.06 }, Case { 12500.0, -0.06, 0.06 },
                           Case { 14500.0, -200.0, -94.0 }, Case { 20000.0, -200.0, -94.0 } })
    {
        tulo::EllipticLowpass filter;
        filter.design (cutoff, rate);
        auto signal = test::makeSine (c.frequency, rate, (int) rate, 0.5f);
        filter.process (signal.data(), signal.data(), (int) signal.size());

        // Skips the first half second, where the filter is still settling, and divides by the
        // input amplitude to get the gain.
        const auto gain = test::toneAmplitude (signal.data() + 24000, 24000, rate, c.frequency) / 0.5;
        // The floor keeps the logarithm finite; total silence would read -240 dB and fail the -200
        // dB lower bound.
        const auto decibels = 20.0 * std::log10 (std::max (gain, 1.0e-12));
        EXPECT_GE (decibels, c.lowestDb) << c.frequency;
        EXPECT_LE (decibels, c.highestDb) << c.frequency;
    }
}

TEST (EllipticLowpass, BlockAndSampleProcessingAgree)
{
    tulo::EllipticLowpass perSample, perBlock;
    perSample.design (5000.0, 26040.0);
    perBlock.design (5000.0, 26040.0);

    const auto noise = test::makeNoise (1000, 0.9f);
    auto block = noise;
    // The uneven split shows that filter state carries over from one call to the next.
    perBlock.process (block.data(), block.data(), 600);
    perBlock.process (block.data() + 600, block.data() + 600, 400);
    for (size_t i = 0; i < noise.size(); ++i)
        ASSERT_EQ (block[i], perSample.processSample (noise[i])) << i;

    EXPECT_EQ (perBlock.impulsePeakIndex(), perSample.impulsePeakIndex());
}
