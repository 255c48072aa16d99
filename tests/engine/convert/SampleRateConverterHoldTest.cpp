#include "engine/convert/HoldConverterClock.h"
#include "engine/convert/SampleRateConverter.h"
#include "support/BuiltFiles.h"
#include "support/ReferenceHoldConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

using tulo::SampleRateConverter;

namespace
{
constexpr double engineRate = 26040.0;

// Noise on channel 0 and a sine on channel 1, from a generator of our own so that the input
// never depends on the standard library's distributions.
juce::AudioBuffer<float> noiseAndSine (int length)
{
    juce::AudioBuffer<float> buffer (2, length);
    std::uint32_t seed = 12345u;
    for (int i = 0; i < length; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        buffer.setSample (0, i, ((float) (seed >> 8) / 16777216.0f - 0.5f) * 0.8f);
        buffer.setSample (1, i, 0.6f * std::sin (0.0731f * (float) i));
    }
    return buffer;
}

// Converts in output blocks of `block`, feeding exactly what the converter asks for.
template <typename Sink>
void convert (SampleRateConverter& converter, const juce::AudioBuffer<float>& input, int numOutput, int block, Sink&& sink)
{
    juce::AudioBuffer<float> feed (input.getNumChannels(), 2 * block + 64), out (input.getNumChannels(), block);
    int read = 0;
    for (int done = 0; done < numOutput; done += block)
    {
        const auto need = converter.getInputNeeded (block);
        for (int c = 0; c < input.getNumChannels(); ++c)
            for (int i = 0; i < need; ++i)
                feed.setSample (c, i, input.getSample (c, (read + i) % input.getNumSamples()));
        read += need;
        converter.process (feed, need, out, block, ~std::uint64_t { 0 });
        sink (out);
    }
}
} // namespace

// The band-limited hold keeps its sound: the output of the converter as it was before its
// step weights came from a table, captured at three device rates, is reproduced sample for
// sample. (The build that captured it gives the same bits; builds that round differently,
// with or without fused multiply-adds, stay within a float rounding of it.)
TEST (SampleRateConverterHold, ReproducesTheCapturedOutputAtEachDeviceRate)
{
    const auto fixture = tulo::test::testFixturesFolder().getChildFile ("convert/hold-26040-to-44100-48000-96000.f32");
    juce::MemoryBlock captured;
    ASSERT_TRUE (fixture.loadFileAsData (captured));
    constexpr int numOutput = 4096, block = 128;
    ASSERT_EQ (captured.getSize(), sizeof (float) * 3 * 2 * numOutput);

    const auto input = noiseAndSine (8192);
    const auto* expected = static_cast<const float*> (captured.getData());
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (testing::Message() << "to " << rate << " Hz");
        SampleRateConverter converter;
        converter.setMode (SampleRateConverter::Mode::bandLimitedHold);
        converter.prepare (engineRate, rate, 2, block);
        float worst = 0.0f;
        convert (converter, input, numOutput, block, [&] (const juce::AudioBuffer<float>& out)
                 {
                     for (int c = 0; c < 2; ++c, expected += block)
                         for (int i = 0; i < block; ++i)
                             worst = juce::jmax (worst, std::abs (out.getSample (c, i) - expected[i])); });
        EXPECT_LE (worst, 2.0e-7f);
    }
}

// The timing of the hold is exact: a tone whose period is a whole number of input samples and
// of output samples comes out the same, bit for bit, after three minutes as at the start. A
// phase that gathered rounding error would drift and change the samples.
TEST (SampleRateConverterHold, APeriodicInputStaysExactlyPeriodicForMinutes)
{
    struct Case
    {
        double rate;
        int inputPeriod;
        int outputPeriod;
    };
    for (const auto& c : { Case { 44100.0, 62, 105 }, Case { 48000.0, 217, 400 } })
    {
        SCOPED_TRACE (testing::Message() << "to " << c.rate << " Hz");
        juce::AudioBuffer<float> tone (1, c.inputPeriod);
        for (int i = 0; i < c.inputPeriod; ++i)
            tone.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 3.0f * (float) i / (float) c.inputPeriod));

        SampleRateConverter converter;
        converter.setMode (SampleRateConverter::Mode::bandLimitedHold);
        converter.prepare (engineRate, c.rate, 1, c.outputPeriod);
        const auto periods = static_cast<int> (180.0 * c.rate) / c.outputPeriod;
        juce::AudioBuffer<float> early (1, c.outputPeriod), late (1, c.outputPeriod);
        int index = 0;
        convert (converter, tone, periods * c.outputPeriod, c.outputPeriod, [&] (const juce::AudioBuffer<float>& out)
                 {
                     if (index == 2)
                         early.makeCopyOf (out);
                     if (++index == periods)
                         late.makeCopyOf (out); });
        EXPECT_GT (early.getMagnitude (0, 0, c.outputPeriod), 0.4f);
        EXPECT_EQ (std::memcmp (early.getReadPointer (0), late.getReadPointer (0), sizeof (float) * (size_t) c.outputPeriod), 0);
    }
}

// Channels are converted two at a time where they can be: every channel of a three-channel
// converter (a pair and one left over) gives, bit for bit, what a converter of that channel
// alone gives, at each device rate, also while the input runs short and the hold repeats.
TEST (SampleRateConverterHold, EachChannelMatchesTheSameChannelConvertedAlone)
{
    constexpr int numOutput = 4096, block = 128;
    const auto stereo = noiseAndSine (8192);
    juce::AudioBuffer<float> input (3, stereo.getNumSamples());
    input.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());
    input.copyFrom (1, 0, stereo, 1, 0, stereo.getNumSamples());
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (2, i, (i / 37) % 2 == 0 ? 0.7f : -0.3f);

    const auto prepared = [] (double rate, int channels)
    {
        auto converter = std::make_unique<SampleRateConverter>();
        converter->setMode (SampleRateConverter::Mode::bandLimitedHold);
        converter->prepare (engineRate, rate, channels, block);
        return converter;
    };
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (testing::Message() << "to " << rate << " Hz");
        juce::AudioBuffer<float> together (3, numOutput);
        auto written = 0;
        convert (*prepared (rate, 3), input, numOutput, block, [&] (const juce::AudioBuffer<float>& out)
                 {
                     for (int c = 0; c < 3; ++c)
                         together.copyFrom (c, written, out, c, 0, block);
                     written += block; });

        for (int channel = 0; channel < 3; ++channel)
        {
            SCOPED_TRACE (testing::Message() << "channel " << channel);
            juce::AudioBuffer<float> single (1, input.getNumSamples());
            single.copyFrom (0, 0, input, channel, 0, input.getNumSamples());
            juce::AudioBuffer<float> alone (1, numOutput);
            written = 0;
            convert (*prepared (rate, 1), single, numOutput, block, [&] (const juce::AudioBuffer<float>& out)
                     {
                         alone.copyFrom (0, written, out, 0, 0, block);
                         written += block; });
            EXPECT_GT (alone.getMagnitude (0, 0, numOutput), 0.2f);
            EXPECT_EQ (std::memcmp (alone.getReadPointer (0), together.getReadPointer (channel), sizeof (float) * (size_t) numOutput), 0);
        }

        // Short of input, both the pair and the channel alone hold their last samples.
        auto starvedTogether = prepared (rate, 3);
        auto starvedAlone = prepared (rate, 1);
        juce::AudioBuffer<float> feed (3, block), out (3, block), feedAlone (1, block), outAlone (1, block);
        for (int c = 0; c < 3; ++c)
            feed.copyFrom (c, 0, input, c, 0, block);
        feedAlone.copyFrom (0, 0, input, 1, 0, block);
        starvedTogether->process (feed, 20, out, block, ~std::uint64_t { 0 });
        starvedAlone->process (feedAlone, 20, outAlone, block, ~std::uint64_t { 0 });
        EXPECT_EQ (std::memcmp (outAlone.getReadPointer (0), out.getReadPointer (1), sizeof (float) * (size_t) block), 0);
    }
}

// The hold's sums are reduced within halves of four lanes and its timing is worked out in a
// pass of its own; the samples stay those of the converter before, bit for bit: at the device
// rates (with their tables of weights) and at rates without one, for one, two, three and
// five channels with some falling idle, in blocks of one sample, a few, the export's and more
// than prepared, fed exactly or short.
TEST (SampleRateConverterHold, GivesTheReferenceConvertersSamplesBitForBit)
{
    struct Case
    {
        double rate;
        int channels;
        int block;
        bool starved; // every fifth block gets only half the input it asks for
    };
    const Case cases[] {
        { 44100.0, 2, 512, false },
        { 48000.0, 2, 512, false },
        { 96000.0, 2, 128, false },
        { 88200.0, 3, 7, false },
        { 44100.0, 1, 1, false },
        { 48000.0, 5, 333, true },
        { 44100.5, 2, 128, false },
        { 37800.0, 2, 2048, false },
        { 26040.0 * 1.0001, 2, 64, true },
    };
    constexpr int prepared = 512, numOutput = 6000;
    const auto base = noiseAndSine (9000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "to " << c.rate << " Hz, " << c.channels << " channels, blocks of " << c.block
                                         << (c.starved ? ", short of input" : ""));
        juce::AudioBuffer<float> input (c.channels, base.getNumSamples());
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (ch, i, (ch == 4 ? 4.0f : 1.0f) * base.getSample (ch % 2, (i + 97 * ch) % base.getNumSamples()));

        SampleRateConverter converter;
        converter.setMode (SampleRateConverter::Mode::bandLimitedHold);
        converter.prepare (engineRate, c.rate, c.channels, prepared);
        tulo::test::ReferenceHoldConverter reference;
        reference.prepare (engineRate, c.rate, c.channels, prepared);
        ASSERT_EQ (converter.getLatencySamples(), reference.getLatencySamples());

        juce::AudioBuffer<float> feed (c.channels, 2 * c.block + 64), out (c.channels, c.block), expected (c.channels, c.block);
        int read = 0, index = 0;
        for (int done = 0; done < numOutput; done += c.block, ++index)
        {
            ASSERT_EQ (converter.getInputNeeded (c.block), reference.getInputNeeded (c.block));
            auto need = converter.getInputNeeded (c.block);
            if (c.starved && index % 5 == 4)
                need /= 2;
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < need; ++i)
                    feed.setSample (ch, i, input.getSample (ch, (read + i) % input.getNumSamples()));
            read += need;
            // The third channel and the fifth fall idle now and then.
            const auto active = index % 9 == 4 || index % 9 == 5 ? std::uint64_t { 0x3 } : ~std::uint64_t { 0 };
            converter.process (feed, need, out, c.block, active);
            reference.process (feed, need, expected, c.block, active);
            for (int ch = 0; ch < c.channels; ++ch)
                ASSERT_EQ (std::memcmp (out.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * (size_t) c.block), 0)
                    << "channel " << ch << ", output block " << index;
            ASSERT_EQ (converter.getPendingCount(), reference.getPendingCount());
        }
        EXPECT_GT (out.getMagnitude (0, 0, c.block), 0.1f);
    }
}

// A clock kept apart from the converter follows its pending input exactly, so that another
// thread can tell how much input each block will want: at the device rates and others, fed
// what it asks for, a little more or less, nothing, and more than it holds. Converters whose
// timing it does not follow say so.
TEST (SampleRateConverterHold, AClockFollowsThePendingInputBlockForBlock)
{
    struct Case
    {
        double outputRate;
        int block;
    };
    const Case cases[] { { 44100.0, 512 }, { 48000.0, 512 }, { 96000.0, 64 }, { 44100.0, 37 }, { 31234.5, 128 } };
    const auto input = noiseAndSine (4096);
    for (const auto& c : cases)
    {
        SampleRateConverter converter;
        converter.setMode (SampleRateConverter::Mode::bandLimitedHold);
        converter.prepare (engineRate, c.outputRate, 2, c.block);
        tulo::HoldConverterClock clock;
        ASSERT_TRUE (clock.follow (converter)) << c.outputRate;
        juce::AudioBuffer<float> out (2, c.block);
        for (int b = 0; b < 3000; ++b)
        {
            const int offsets[] { 0, 3, -2, 0, 40, 1, -1000, 0, 5000 };
            const auto feed = juce::jlimit (0, input.getNumSamples(), converter.getInputNeeded (c.block) + offsets[b % 9]);
            converter.process (input, feed, out, c.block, 3u);
            clock.advance (feed, c.block);
            ASSERT_EQ (clock.getPendingCount(), converter.getPendingCount()) << c.outputRate << " Hz, block " << b;
        }
    }

    struct Other
    {
        SampleRateConverter::Mode mode;
        double outputRate;
    };
    const Other others[] { { SampleRateConverter::Mode::windowedSinc, 48000.0 },
                           { SampleRateConverter::Mode::lagrange, 48000.0 },
                           { SampleRateConverter::Mode::bandLimitedHold, 22050.0 } };
    for (const auto& o : others)
    {
        SampleRateConverter converter;
        converter.setMode (o.mode);
        converter.prepare (engineRate, o.outputRate, 2, 512);
        tulo::HoldConverterClock clock;
        EXPECT_FALSE (clock.follow (converter)) << o.outputRate;
    }
}

// Where the ratio is an even multiple of 2^-53 the clock counts a block in one step rather
// than output by output; over three minutes, in blocks of one sample, the export's, odd
// sizes and more than a count takes at once, it leaves the pending count where the
// converter's own output-by-output arithmetic (a copy of it here) leaves it, block for block.
TEST (SampleRateConverterHold, AClockCountsMinutesOfBlocksAsTheConvertersArithmeticDoes)
{
    struct CopiedClock
    {
        double ratio, phase = 0.0;
        int capacity, pending = 0;

        void advance (int numInput, int numOutput)
        {
            const auto accepted = juce::jmin (juce::jmax (0, numInput), juce::jmax (0, capacity - pending));
            const auto available = pending + accepted;
            int consumed = 0;
            for (int k = 0; k < numOutput; ++k)
            {
                const auto advanced = phase + ratio;
                const auto passes = advanced >= 1.0;
                phase = passes ? advanced - 1.0 : advanced;
                consumed += passes ? 1 : 0;
            }
            pending = juce::jmax (0, available - consumed);
        }
    };
    struct Case
    {
        double outputRate;
        int block;
    };
    const Case cases[] { { 48000.0, 512 }, { 48000.0, 1 }, { 96000.0, 1000 }, { 32000.0, 333 }, { 37800.0, 2048 }, { 44100.0, 512 }, { 88200.0, 128 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.outputRate << " Hz, blocks of " << c.block);
        SampleRateConverter converter;
        converter.setMode (SampleRateConverter::Mode::bandLimitedHold);
        converter.prepare (engineRate, c.outputRate, 2, c.block);
        tulo::HoldConverterClock clock;
        ASSERT_TRUE (clock.follow (converter));
        CopiedClock copy { converter.getRatio(), 0.0, converter.getCapacity() };
        const auto blocks = static_cast<int> (180.0 * c.outputRate) / c.block;
        for (int b = 0; b < blocks; ++b)
        {
            // What the export feeds, now and then a little short or over.
            const auto feed = static_cast<int> (std::ceil (c.block * copy.ratio)) - copy.pending + 8 + (b % 7 == 3 ? -3 : (b % 11 == 5 ? 2 : 0));
            clock.advance (feed, c.block);
            copy.advance (feed, c.block);
            ASSERT_EQ (clock.getPendingCount(), copy.pending) << "block " << b;
        }
    }
}
