/*
 * Runs the converter and a plain reference side by side on the same input, for several modes, rate
 * pairs and block sizes, and compares them. Both keep state between blocks, so each round asks
 * both how much input they need, feeds them the same samples and channel mask, and only then moves
 * on. Latency, input demand and pending count must match exactly, while the samples may differ by
 * float rounding.
 */
#include "engine/convert/SampleRateConverter.h"

#include "support/ReferenceSampleRateConverter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using tulo::SampleRateConverter;
using Mode = SampleRateConverter::Mode;
namespace test = tulo::test;

namespace
{
struct Case
{
    Mode mode;
    double from;
    double to;
};

// Three channels that differ: noise, a sine and noise again, the last one falling idle now
// and then (which only the band-limited hold reads).
juce::AudioBuffer<float> makeInput (int length)
{
    juce::AudioBuffer<float> input (3, length);
    const auto first = test::makeNoise (length, 0.5f, 3);
    const auto third = test::makeNoise (length, 0.4f, 9);
    for (int i = 0; i < length; ++i)
    {
        input.setSample (0, i, first[(size_t) i]);
        input.setSample (1, i, 0.6f * std::sin (0.071f * (float) i));
        input.setSample (2, i, third[(size_t) i]);
    }
    return input;
}

// Bit n stands for channel n. In blocks 3 and 4 of every 7 the mask 0x3 leaves out the third
// channel, so it goes idle for two blocks running and then resumes.
std::uint64_t maskForBlock (int index)
{
    return index % 7 == 3 || index % 7 == 4 ? 0x3 : ~std::uint64_t { 0 };
}
} // namespace

// Every path of the converter gives the output of the plain implementation it replaced,
// within float rounding, whatever the block size (1 and 7 run a block per few input samples,
// 2048 runs above the prepared maximum and is split).
TEST (SampleRateConverter, EveryPathMatchesThePlainImplementation)
{
    const Case cases[] {
        { Mode::windowedSinc, 26040.0, 48000.0 },
        { Mode::windowedSinc, 26040.0, 44100.0 },
        { Mode::windowedSinc, 26040.0, 96000.0 },
        { Mode::windowedSinc, 48000.0, 26040.0 },
        { Mode::windowedSinc, 44100.0, 26040.0 },
        { Mode::lagrange, 26040.0, 48000.0 },
        { Mode::lagrange, 48000.0, 26040.0 },
        { Mode::bandLimitedHold, 26040.0, 48000.0 },
        { Mode::bandLimitedHold, 26040.0, 44100.0 },
        { Mode::bandLimitedHold, 48000.0, 26040.0 },
    };
    constexpr int numOutput = 5000;
    // Long enough for the hungriest case: 48000 to 26040 Hz reads about 1.84 samples per output,
    // and three blocks of 2048 need some 11330.
    const auto input = makeInput (12000);

    for (const auto& c : cases)
    {
        for (const int blockSize : { 1, 7, 128, 2048 })
        {
            SCOPED_TRACE (testing::Message() << "mode " << (int) c.mode << ", " << c.from << " to " << c.to << " Hz, blocks of " << blockSize);
            SampleRateConverter converter;
            test::ReferenceSampleRateConverter reference;
            converter.setMode (c.mode);
            reference.setMode (c.mode);
            // Both are prepared for at most 512 samples per block, which the 2048 case exceeds on
            // purpose.
            converter.prepare (c.from, c.to, 3, 512);
            reference.prepare (c.from, c.to, 3, 512);
            ASSERT_EQ (converter.getLatencySamples(), reference.getLatencySamples());

            juce::AudioBuffer<float> feed (3, blockSize * 4 + 64);
            juce::AudioBuffer<float> out (3, blockSize), expected (3, blockSize);
            float worst = 0.0f;
            int read = 0;
            for (int done = 0, index = 0; done < numOutput; done += blockSize, ++index)
            {
                // Must be asked afresh before each block, as the answer depends on what earlier
                // blocks left pending.
                const auto wanted = converter.getInputNeeded (blockSize);
                ASSERT_EQ (wanted, reference.getInputNeeded (blockSize)) << "at output " << done;
                // Clamps the feed to the amount wanted, the room in the buffer and the input that
                // remains, so the copy below stays in bounds.
                const auto n = juce::jlimit (0, juce::jmin (wanted, feed.getNumSamples()), input.getNumSamples() - read);
                // Clears samples left from the previous block, so anything beyond the n fresh ones
                // is silence.
                feed.clear();
                for (int ch = 0; ch < 3; ++ch)
                    feed.copyFrom (ch, 0, input, ch, read, n);
                read += n;

                converter.process (feed, n, out, blockSize, maskForBlock (index));
                reference.process (feed, n, expected, blockSize, maskForBlock (index));
                for (int ch = 0; ch < 3; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        worst = juce::jmax (worst, std::abs (out.getSample (ch, i) - expected.getSample (ch, i)));
            }
            // The worst difference covers all channels and blocks of one mode and block size, and
            // starts again from zero for the next.
            EXPECT_LT (worst, 2.0e-6f);
            EXPECT_EQ (converter.getPendingCount(), reference.getPendingCount());
        }
    }
}
