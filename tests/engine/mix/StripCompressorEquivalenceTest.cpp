#include "engine/mix/StripCompressor.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

namespace
{
constexpr double engineRate = 26040.0;

// The compressor as it was written before its levels and gains were vectorised: one sample
// at a time through libm's log10 and exp.
struct ReferenceCompressor
{
    explicit ReferenceCompressor (double rate) : timeRate (rate)
    {
        amount.reset (static_cast<int> (std::floor (rate * 0.025f)));
        amount.setCurrentAndTargetValue (0.0f);
    }

    void process (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        const auto value = amount.skip (numSamples);
        if (value == 0.0f)
            return;

        const auto a = juce::jlimit (0.0f, 1.0f, value);
        const auto ratio = 1.0f + 5.0f * a;
        const auto threshold = -30.0f * a;
        const auto makeup = juce::jmin ((1.0f - 1.0f / ratio) * (-threshold * 0.5f), 6.0f);
        const auto slope = 1.0f / ratio - 1.0f;
        const auto rate = static_cast<float> (timeRate);
        const auto detector = std::exp (-1.0f / (0.03f * rate));
        const auto attack = std::exp (-1.0f / (0.01f * rate));
        const auto release = std::exp (-1.0f / (0.12f * rate));

        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto l = left[i];
            const auto r = right[i];
            meanSquare += ((l * l + r * r) * 0.5f - meanSquare) * (1.0f - detector);
            const auto power = juce::jmax (meanSquare, 0.0f);
            const auto level = power > 0.0f ? juce::jmax (10.0f * std::log10 (power), -120.0f) : -120.0f;
            const auto over = level - threshold;
            const auto above = (over > -3.0f && over < 3.0f) ? (over + 3.0f) * (over + 3.0f) / 12.0f : juce::jmax (over, 0.0f);
            const auto target = above * slope;
            gainDb = target + (gainDb - target) * (gainDb > target ? attack : release);
            const auto totalDb = gainDb + makeup;
            const auto g = totalDb <= -100.0f ? 0.0f : std::exp (totalDb * 0.11512925465f);
            left[i] = l * g;
            right[i] = r * g;
        }
    }

    double timeRate;
    juce::SmoothedValue<float> amount;
    float meanSquare = 0.0f;
    float gainDb = 0.0f;
};

// Bursts of noise between near-silence, so that the detector attacks, releases and falls to
// the floor, and the knee is crossed both ways.
juce::AudioBuffer<float> bursts (int length)
{
    juce::AudioBuffer<float> input (2, length);
    const auto noise = tulo::test::makeNoise (length, 1.0f, 21);
    for (int i = 0; i < length; ++i)
    {
        const auto envelope = (i / 2000) % 3 == 0 ? 0.9f : ((i / 2000) % 3 == 1 ? 0.05f : 1.0e-7f);
        input.setSample (0, i, noise[(size_t) i] * envelope);
        input.setSample (1, i, noise[(size_t) (length - 1 - i)] * envelope * 0.5f);
    }
    return input;
}
} // namespace

// The compressor gives the output of the plain per-sample implementation within float
// rounding, at any block size and while its amount glides.
TEST (StripCompressor, MatchesThePlainImplementationAtAnyBlockSize)
{
    constexpr int length = 20000;
    const auto input = bursts (length);
    for (const int blockSize : { 1, 7, 128, 2048 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        tulo::StripCompressor compressor;
        compressor.prepare (engineRate);
        ReferenceCompressor reference (engineRate);
        compressor.setAmountNow (0.8f);
        reference.amount.setCurrentAndTargetValue (0.8f);

        juce::AudioBuffer<float> out (2, blockSize), expected (2, blockSize);
        float worst = 0.0f;
        for (int done = 0; done < length; done += blockSize)
        {
            const auto n = juce::jmin (blockSize, length - done);
            if (done >= length / 2 && done - blockSize < length / 2)
            {
                compressor.setAmountTarget (0.3f);
                reference.amount.setTargetValue (0.3f);
            }
            for (int c = 0; c < 2; ++c)
            {
                out.copyFrom (c, 0, input, c, done, n);
                expected.copyFrom (c, 0, input, c, done, n);
            }
            compressor.process (out, n);
            reference.process (expected, n);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    // Relative to the sample's own size, down to the floor of float rounding.
                    const auto scale = juce::jmax (std::abs (expected.getSample (c, i)), 1.0e-6f);
                    worst = juce::jmax (worst, std::abs (out.getSample (c, i) - expected.getSample (c, i)) / scale);
                }
        }
        EXPECT_LT (worst, 2.0e-6f);
        EXPECT_NEAR (compressor.getGainReductionDb(), reference.gainDb, 1.0e-4f);
    }
}

// A sample so loud that its square overflows must not leave the compressor silent or NaN.
TEST (StripCompressor, RecoversAfterAnOverflowingSample)
{
    tulo::StripCompressor compressor;
    compressor.prepare (engineRate);
    compressor.setAmountNow (0.5f);
    juce::AudioBuffer<float> buffer (2, 4096);
    const auto noise = tulo::test::makeNoise (4096, 0.5f, 4);
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, noise.data(), 4096);
    buffer.setSample (0, 10, 3.0e19f);
    compressor.process (buffer, 4096);
    // What follows the overflow may be lost for a moment, but is not blown up.
    for (int c = 0; c < 2; ++c)
        EXPECT_LE (buffer.getMagnitude (c, 10, 4096 - 10), 1.0f);

    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, noise.data(), 4096);
    compressor.process (buffer, 4096);
    EXPECT_TRUE (tulo::test::allFinite (buffer));
    EXPECT_GT (buffer.getRMSLevel (0, 2048, 2048), 0.1f);
}
