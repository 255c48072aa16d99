/*
 * Streams steps, sines and noise through SampleRateConverter and measures its delay, pitch, level,
 * images, channel masks, draining and starvation. Prepared sets the mode and then the rates;
 * stream asks how much input the next output block needs, hands that amount to process and
 * collects the result. The converter carries its position from block to block, so comparisons use
 * two separately prepared converters fed with the same input. The last test checks the hold
 * against a slow model computed on the spot.
 */
#include "engine/convert/SampleRateConverter.h"
#include "engine/convert/BandLimitedStep.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <functional>

using tulo::SampleRateConverter;
using Mode = SampleRateConverter::Mode;
namespace test = tulo::test;

namespace
{
constexpr double engineRate = 26040.0;
constexpr double deviceRate = 48000.0;
// One bit per channel: all bits set keeps every channel running, while a mask of 1 leaves only
// channel 0 active.
constexpr auto allChannels = ~std::uint64_t { 0 };

// Every channel gets the same samples, so tests can compare the channels with each other directly.
juce::AudioBuffer<float> toBuffer (const std::vector<float>& samples, int numChannels = 1)
{
    juce::AudioBuffer<float> buffer (numChannels, (int) samples.size());
    for (int c = 0; c < numChannels; ++c)
        buffer.copyFrom (c, 0, samples.data(), (int) samples.size());
    return buffer;
}

// Streams the input through the converter in output blocks, feeding what the converter asks
// for (silence once the input runs out), the way the processor drives it.
juce::AudioBuffer<float> stream (SampleRateConverter& converter, const juce::AudioBuffer<float>& input, int numOutput,
                                 int blockSize, const std::function<std::uint64_t (int)>& maskForBlock = {})
{
    juce::AudioBuffer<float> output (converter.getNumChannels(), numOutput);
    output.clear();
    // Room for four input samples per output sample plus 64 spare; going from 48000 to 26040 takes
    // about 1.84 per output.
    juce::AudioBuffer<float> feed (input.getNumChannels(), blockSize * 4 + 64);
    juce::AudioBuffer<float> block (converter.getNumChannels(), blockSize);

    int read = 0;
    for (int done = 0, index = 0; done < numOutput; ++index)
    {
        const auto n = juce::jmin (blockSize, numOutput - done);
        // The ratio is not a whole number, so the need varies from block to block and is asked
        // again before each process call, for the same n.
        const auto wanted = juce::jmin (converter.getInputNeeded (n), feed.getNumSamples());
        feed.clear();
        // Once the input has run out this is 0 and the cleared feed supplies zeros; a block that
        // straddles the end gets its real samples first.
        const auto available = juce::jlimit (0, wanted, input.getNumSamples() - read);
        for (int c = 0; c < input.getNumChannels() && available > 0; ++c)
            feed.copyFrom (c, 0, input, c, read, available);
        read += available;

        // Passes wanted rather than available, so the padding zeros count as input and the
        // converter is not starved at the end of the signal.
        converter.process (feed, wanted, block, n, maskForBlock ? maskForBlock (index) : allChannels);
        for (int c = 0; c < output.getNumChannels(); ++c)
            output.copyFrom (c, done, block, c, 0, n);
        done += n;
    }
    return output;
}

struct Prepared
{
    // The mode is set before prepare, and the latency read afterwards depends on both the mode and
    // the two rates.
    Prepared (Mode mode, double inputRate, double outputRate, int channels = 2, int maxBlock = 512)
    {
        converter.setMode (mode);
        converter.prepare (inputRate, outputRate, channels, maxBlock);
    }

    SampleRateConverter converter;
};

double decibels (double ratio) { return 20.0 * std::log10 (ratio); }
} // namespace

TEST (SampleRateConverter, ReportsTheDelayOfEachPath)
{
    struct Case
    {
        Mode mode;
        double from, to;
        int latency;
    };
    // At equal rates the hold reports no delay but the windowed sinc still reports 100, so equal
    // rates do not mean a straight pass in every mode.
    for (const auto& c : { Case { Mode::bandLimitedHold, engineRate, deviceRate, 33 },
                           Case { Mode::lagrange, deviceRate, engineRate, 5 },
                           Case { Mode::bandLimitedHold, deviceRate, deviceRate, 0 },
                           Case { Mode::windowedSinc, engineRate, engineRate, 100 } })
    {
        Prepared p (c.mode, c.from, c.to);
        EXPECT_EQ (p.converter.getLatencySamples(), c.latency) << c.from << " -> " << c.to;
    }

    Prepared down (Mode::lagrange, deviceRate, engineRate);
    EXPECT_TRUE (down.converter.isDownsampling());
    EXPECT_EQ (down.converter.getAntiAliasDelay(), 3);
}

TEST (SampleRateConverter, AStepReachesHalfHeightAfterTheReportedLatency)
{
    Prepared p (Mode::bandLimitedHold, engineRate, deviceRate);
    constexpr int stepAt = 2604; // 0.1 s
    std::vector<float> step (8000, 0.0f);
    std::fill (step.begin() + stepAt, step.end(), 1.0f);

    const auto out = stream (p.converter, toBuffer (step), 12000, 256);
    const auto crossing = test::firstAbove (out.getReadPointer (0), out.getNumSamples(), 0.5f);
    // The step position is converted to output samples before the delay is added: 2604 * 48000 /
    // 26040 = 4800, plus 33 gives 4833.
    const auto expected = stepAt * deviceRate / engineRate + p.converter.getLatencySamples();
    EXPECT_NEAR (crossing, expected, 1.0);
    // Output 11000 corresponds to input 5967, well after the step and before the 8000 inputs end,
    // so it shows the settled gain for a constant level.
    EXPECT_NEAR (out.getSample (0, 11000), 1.0f, 1.0e-3f);
}

TEST (SampleRateConverter, ASineKeepsItsPitchAndLevelInBothDirections)
{
    struct Case
    {
        Mode mode;
        double from, to, frequency;
        // 0.1 dB allows about 1.2 % of amplitude in either direction.
        double toleranceDb = 0.1;
    };
    for (const auto& c : { Case { Mode::bandLimitedHold, engineRate, deviceRate, 1000.0 },
                           Case { Mode::lagrange, engineRate, deviceRate, 1000.0 },
                           Case { Mode::lagrange, deviceRate, engineRate, 1000.0 },
                           Case { Mode::windowedSinc, deviceRate, engineRate, 1000.0 },
                           Case { Mode::bandLimitedHold, deviceRate, engineRate, 440.0 } })
    {
        Prepared p (c.mode, c.from, c.to);
        const auto seconds = 1.0;
        const auto input = toBuffer (test::makeSine (c.frequency, c.from, (int) (c.from * seconds), 0.5f), 2);
        const auto numOutput = (int) (c.to * seconds);
        const auto out = stream (p.converter, input, numOutput, 300);

        const auto start = numOutput / 4; // past the latency and the filters' settling
        const auto* measured = out.getReadPointer (1, start);
        // Half a second at either output rate, which holds whole cycles of both tones: 500 at 1000
        // Hz and 220 at 440 Hz. The window ends at three quarters of the output, clear of the end
        // of the input.
        const auto length = numOutput / 2;
        EXPECT_NEAR (test::dominantFrequency (measured, length, c.to), c.frequency, 1.0) << c.from << " -> " << c.to;
        EXPECT_NEAR (decibels (test::toneAmplitude (measured, length, c.to, c.frequency) / 0.5), 0.0, c.toleranceDb)
            << c.from << " -> " << c.to;
    }
}

TEST (SampleRateConverter, ImagesAboveTheEngineNyquistFollowTheFilterOfEachMode)
{
    const auto seconds = 1.0;
    const auto tone = 10000.0;
    // 26040 - 10000 = 16040 Hz, which is below the device's Nyquist frequency of 24000 and so can
    // be measured in the output.
    const auto image = engineRate - tone;
    const auto input = toBuffer (test::makeSine (tone, engineRate, (int) engineRate, 0.5f));

    const auto measure = [&] (Mode mode)
    {
        Prepared p (mode, engineRate, deviceRate);
        const auto out = stream (p.converter, input, (int) (deviceRate * seconds), 512);
        const auto* measured = out.getReadPointer (0, 8000);
        const auto length = 32000;
        // Image and tone come from the same output, so the input level cancels out of the ratio.
        return decibels (test::toneAmplitude (measured, length, deviceRate, image)
                         / test::toneAmplitude (measured, length, deviceRate, tone));
    };

    // The hold keeps the staircase image (the zero-order-hold droop and the 16 kHz smoother
    // soften it by some 6 dB); the Lagrange path's eighth-order image filter removes it.
    const auto held = measure (Mode::bandLimitedHold);
    // The hold's droop puts the image at 10000 / 16040 of the tone, about -4.1 dB, and the
    // smoother takes off some 2.2 dB more, which lands near the middle of this range.
    EXPECT_GT (held, -9.0);
    EXPECT_LT (held, -3.0);
    EXPECT_LT (measure (Mode::lagrange), -30.0);

    // Going down, a tone above the engine's Nyquist frequency must not fold back into the band.
    Prepared down (Mode::lagrange, deviceRate, engineRate);
    // At amplitude 1.0 the level measured at the alias, 26040 - 16000 = 10040 Hz, is already
    // relative to the input tone.
    const auto high = toBuffer (test::makeSine (16000.0, deviceRate, (int) deviceRate, 1.0f));
    const auto out = stream (down.converter, high, (int) engineRate, 512);
    const auto alias = test::toneAmplitude (out.getReadPointer (0, 4000), 20000, engineRate, engineRate - 16000.0);
    EXPECT_LT (decibels (alias), -90.0);
    // The level of the whole window also catches residue at frequencies other than the expected
    // alias.
    EXPECT_LT (decibels (test::rms (out, 0, 4000, 20000)), -85.0);
}

TEST (SampleRateConverter, AMonoInputFeedsEveryOutputChannel)
{
    for (const auto mode : { Mode::bandLimitedHold, Mode::lagrange, Mode::windowedSinc })
    {
        Prepared p (mode, engineRate, deviceRate);
        const auto out = stream (p.converter, toBuffer (test::makeNoise (4000, 0.5f)), 6000, 256);
        ASSERT_EQ (out.getNumChannels(), 2);
        // Without this, two silent channels would pass the equality check below.
        EXPECT_GT (test::rms (out, 0), 0.1f);
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << "mode " << (int) mode << " sample " << i;
    }
}

TEST (SampleRateConverter, AnIdleChannelIsSilentAndRejoinsInPhase)
{
    const auto input = toBuffer (test::makeSine (700.0, engineRate, 20000, 0.5f), 2);
    constexpr int block = 256;
    // Blocks 10 to 19 run with channel 0 alone, which is output samples 2560 to 5119.
    const auto mask = [] (int index)
    { return (index >= 10 && index < 20) ? std::uint64_t { 1 } : allChannels; };

    Prepared reference (Mode::bandLimitedHold, engineRate, deviceRate);
    const auto expected = stream (reference.converter, input, 30 * block, block);

    Prepared p (Mode::bandLimitedHold, engineRate, deviceRate);
    auto out = stream (p.converter, input, 30 * block, block, mask);

    // Channel 0 never notices; channel 1 is silent while idle.
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), expected.getSample (0, i)) << i;
    // A one-channel view onto channel 1 of out, 2560 samples long from sample 2560; it refers to
    // out's memory and copies nothing.
    EXPECT_TRUE (test::isSilent (juce::AudioBuffer<float> (out.getArrayOfWritePointers() + 1, 1, 10 * block, 10 * block), 0.0f));

    // Back from silence: it starts quiet and then plays exactly with channel 0.
    const auto back = 20 * block;
    EXPECT_LT (std::abs (out.getSample (1, back)), 0.01f);
    // In the model further down a step spreads over 64 output samples, so 128 leaves the returning
    // channel twice that to build up before it is compared.
    for (int i = back + 128; i < out.getNumSamples(); ++i)
        ASSERT_NEAR (out.getSample (1, i), out.getSample (0, i), 1.0e-6f) << i;
}

TEST (SampleRateConverter, DrainGivesWhatThePendingInputSupports)
{
    Prepared p (Mode::bandLimitedHold, engineRate, deviceRate);
    juce::AudioBuffer<float> none (2, 0);
    juce::AudioBuffer<float> output (2, 1024);
    output.clear();
    // A marker value: it must survive a drain without input, which shows that the output is left
    // untouched when 0 is returned.
    output.setSample (0, 0, 7.0f);
    EXPECT_EQ (p.converter.drain (none, 0, output), 0);
    EXPECT_EQ (output.getSample (0, 0), 7.0f);

    const auto tail = toBuffer (std::vector<float> (100, 0.25f), 2);
    const auto written = p.converter.drain (tail, 100, output);
    // With 0.5425 input samples per output, 100 / 0.5425 = 184.3, so 183 samples are written.
    EXPECT_EQ (written, (int) std::floor (100 / p.converter.getRatio()) - 1);
    EXPECT_GT (test::peak (output, 0, 0, written), 0.1f);
}

TEST (SampleRateConverter, AStarvedHoldRepeatsTheLastSample)
{
    Prepared p (Mode::bandLimitedHold, engineRate, deviceRate, 2, 256);
    const auto level = toBuffer (std::vector<float> (2000, 0.5f), 2);
    juce::AudioBuffer<float> out (2, 256);
    // 2048 outputs of a constant level let the filters settle. Each call reads from the start of
    // the same buffer, which is harmless because all its samples are equal.
    for (int i = 0; i < 8; ++i)
        p.converter.process (level, p.converter.getInputNeeded (256), out, 256, allChannels);

    for (int i = 0; i < 4; ++i)
    {
        // The buffer still holds samples, but a count of 0 says none are new; the level must
        // neither fade nor jump over 1024 outputs.
        p.converter.process (level, 0, out, 256, allChannels);
        for (int k = 0; k < 256; ++k)
            ASSERT_NEAR (out.getSample (0, k), 0.5f, 1.0e-4f);
    }
}

TEST (SampleRateConverter, AnyBlockSizeGivesTheSameStream)
{
    const auto input = toBuffer (test::makeNoise (30000, 0.5f, 7), 2);
    for (const auto mode : { Mode::bandLimitedHold, Mode::lagrange })
    {
        for (const auto& [from, to] : { std::pair { engineRate, deviceRate }, std::pair { deviceRate, engineRate } })
        {
            Prepared small (mode, from, to, 2, 64);
            Prepared large (mode, from, to, 2, 64);
            const auto numOutput = 10000;
            const auto expected = stream (small.converter, input, numOutput, 64);
            const auto out = stream (large.converter, input, numOutput, 1000); // far above the prepared 64

            // A block of no samples changes nothing.
            juce::AudioBuffer<float> empty (2, 0);
            large.converter.process (empty, 0, empty, 0, allChannels);

            // Equality is exact, so the position between input samples has to carry over every
            // block boundary without rounding differences.
            for (int i = 0; i < numOutput; ++i)
                ASSERT_EQ (out.getSample (1, i), expected.getSample (1, i)) << "mode " << (int) mode << " sample " << i;
        }
    }
}

TEST (SampleRateConverter, TheHoldMatchesAPlainSampleBySampleModel)
{
    // The hold written out literally, one channel, one sample at a time.
    const auto& table = tulo::bandLimitedStepTable();
    // The table runs from 0 to 1 over 65536 intervals, 1024 per output sample, so a step takes 64
    // output samples and is half way up after 32.
    ASSERT_EQ (table.front(), 0.0f);
    ASSERT_EQ (table.back(), 1.0f);
    ASSERT_NEAR (table[32768], 0.5f, 1.0e-6f);

    const double r = engineRate / deviceRate;
    const auto input = test::makeNoise (3000, 0.8f, 11);
    // This uses about 5000 * 0.5425 = 2713 of the 3000 inputs. Past the end the model would repeat
    // its newest sample while stream feeds zeros, so the two agree only short of it.
    const int numOutput = 5000;
    std::vector<float> expected ((size_t) numOutput);
    {
        std::array<float, 128> ring {};
        int ringIndex = 0, consumed = 0, next = 0;
        double phase = 0.0;
        // ceil (34.72) + 1 = 36 input samples back, far enough for the last step to have reached
        // 1; the ring of 128 holds them all.
        const int taps = (int) std::ceil (64.0 * r) + 1;
        for (auto& y : expected)
        {
            for (; next <= consumed; ++next)
            {
                const auto value = next < (int) input.size() ? input[(size_t) next] : ring[(size_t) ringIndex];
                // The index moves before the write, so it points at the newest sample and j counts
                // back from there.
                ringIndex = (ringIndex + 1) % 128;
                ring[(size_t) ringIndex] = value;
            }
            double acc = 0.0, previous = 0.0;
            for (int j = 0; j <= taps; ++j)
            {
                // The age of the edge that began sample j, turned from input samples into output
                // samples and then into table positions.
                const auto position = (j + phase) / r * 1024.0;
                const auto index = (int) position;
                // The ends are handled apart, so index + 1 stays within the table; between them
                // the value is interpolated linearly.
                const auto step = position <= 0.0 ? 0.0 : position >= 65536.0 ? 1.0
                                                                              : table[(size_t) index] + (table[(size_t) index + 1] - (double) table[(size_t) index]) * (position - index);
                // A held sample counts from its own edge until the next one, so its weight is the
                // difference of two steps. The weights add up to the last step, 1, which keeps a
                // constant level unchanged.
                acc += ring[(size_t) ((ringIndex - j + 128) % 128)] * (step - previous);
                previous = step;
            }
            y = (float) acc;
            // Whole samples are consumed and the fraction stays: 0.9 + 0.5425 = 1.4425 consumes
            // one and leaves 0.4425. The count must be taken before phase is overwritten.
            consumed += (int) std::floor (phase + r);
            phase = phase + r - std::floor (phase + r);
        }

        // One-pole low-pass at 16 kHz by the bilinear transform: k = 1.732, m = -0.268 and g =
        // 0.634, so the gain at zero frequency, 2g / (1 - m), is 1.
        const auto k = std::tan (juce::MathConstants<double>::pi * 16000.0 / deviceRate);
        const auto m = (float) ((1.0 - k) / (1.0 + k));
        const auto g = (1.0f - m) * 0.5f;
        float x1 = 0.0f, y1 = 0.0f;
        for (auto& y : expected)
        {
            // Kept because y is overwritten in place and the next sample needs the unfiltered
            // value.
            const auto x = y;
            y = (x + x1) * g + y1 * m;
            x1 = x;
            y1 = y;
        }
    }

    Prepared p (Mode::bandLimitedHold, engineRate, deviceRate, 1, 300);
    const auto out = stream (p.converter, toBuffer (input), numOutput, 300);
    for (int i = 0; i < numOutput; ++i)
        ASSERT_NEAR (out.getSample (0, i), expected[(size_t) i], 1.0e-6f) << i;
}
