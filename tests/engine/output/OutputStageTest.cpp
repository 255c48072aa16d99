#include "engine/output/OutputBusState.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>

using tulo::AnalogStageModel;
using tulo::OutputBusState;
namespace test = tulo::test;

namespace
{
constexpr double rate = 26040.0;

juce::AudioBuffer<float> constant (float left, float right, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    for (int i = 0; i < numSamples; ++i)
    {
        buffer.setSample (0, i, left);
        buffer.setSample (1, i, right);
    }
    return buffer;
}
} // namespace

TEST (OutputStage, SaturatesOnlyMixesHotterThanFullScale)
{
    struct Case
    {
        float in, out, tolerance;
        bool saturation;
    };
    for (const auto& c : { Case { 1.0f, 1.0f, 1.0e-6f, true },
                           Case { 2.0f, 1.7615f, 1.0e-3f, true }, // (13.15 + 1 − e^−2.85) ÷ 8
                           Case { -2.0f, -1.8023f, 1.0e-3f, true }, // (−13.5 − (1 − e^−2.5)) ÷ 8
                           Case { 4.0f, 4.0f, 1.0e-6f, false },
                           Case { -8.0f, -8.0f, 1.0e-6f, false } })
    {
        OutputBusState bus;
        bus.prepare (rate);
        auto buffer = constant (c.in, c.in, 64);
        bus.model.processBus (buffer, c.saturation, true);
        // The slew limit (about 62 × full scale per sample) lets any of these through at once.
        EXPECT_NEAR (buffer.getSample (0, 0), c.out, c.tolerance) << c.in;
        EXPECT_NEAR (buffer.getSample (1, 63), c.out, c.tolerance) << c.in;
    }
}

// The stage holds a sample at its limit where its knee bends it towards a rail: from 13.15
// units (1.644 of full scale) up and from −13.5 (−1.6875) down; hotter than full scale but
// short of the knee it passes unchanged and holds nothing. Both of its paths count alike:
// the stereo one, and the one a sample at a time (noise on, or one channel).
TEST (OutputStage, CountsTheSamplesItHoldsAtItsLimit)
{
    struct Case
    {
        float left, right;
        bool saturation, phaseInversion;
        int heldPerFrame;
    };
    for (const auto& c : { Case { 1.0f, -1.0f, true, false, 0 }, Case { 1.64f, -1.68f, true, false, 0 },
                           Case { 1.65f, -1.5f, true, false, 1 }, Case { 1.5f, -1.69f, true, false, 1 },
                           Case { 2.0f, -2.0f, true, false, 2 }, Case { 4.0f, -8.0f, false, false, 0 },
                           Case { -1.5f, 0.5f, true, true, 1 } }) // latched at the rail
        for (const auto samplewise : { false, true })
        {
            SCOPED_TRACE (testing::Message() << c.left << " / " << c.right << (samplewise ? ", sample by sample" : ""));
            OutputBusState bus;
            bus.model.phaseInversionOn = c.phaseInversion;
            bus.model.noiseOn = samplewise;
            bus.prepare (rate);
            auto buffer = constant (c.left, c.right, 64);
            EXPECT_EQ (bus.model.processBus (buffer, c.saturation, true), 64 * c.heldPerFrame);
        }

    // The whole stage says what its analogue part held, whatever the filters after it do.
    OutputBusState bus;
    bus.prepare (rate);
    auto hot = constant (2.0f, 0.5f, 100);
    EXPECT_EQ (bus.process (hot, {}), 100);
    auto mono = constant (2.0f, 0.0f, 10);
    mono.setSize (1, 10, true);
    EXPECT_EQ (bus.model.processBus (mono, true, true), 10);
}

TEST (OutputStage, ANonFiniteSampleGivesSilenceAndRestartsOnlyItsChannel)
{
    OutputBusState bus;
    bus.model.noiseOn = true; // makes the channel's state audible
    bus.prepare (rate);

    auto buffer = constant (0.25f, 0.25f, 512);
    buffer.setSample (0, 200, std::numeric_limits<float>::quiet_NaN());
    bus.model.processBus (buffer, true, true);

    OutputBusState fresh;
    fresh.model.noiseOn = true;
    fresh.prepare (rate);
    auto restart = constant (0.25f, 0.25f, 311);
    fresh.model.processBus (restart, true, true);

    EXPECT_EQ (buffer.getSample (0, 200), 0.0f);
    for (int i = 201; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (0, i), restart.getSample (0, i - 201)) << i;
    EXPECT_NE (buffer.getSample (1, 201), restart.getSample (1, 0)); // the other channel runs on
    EXPECT_TRUE (test::allFinite (buffer));
}

TEST (OutputStage, NoiseRestartsFromTheSameSeedAfterAReset)
{
    AnalogStageModel model; // the input stage's constants: noise on
    model.droopOn = false;
    model.resetChannels();

    auto& channel = model.channels[0];
    const auto out = model.processSample (channel, 0.0f, model.maxStep, 1.0f);

    EXPECT_EQ (static_cast<std::uint32_t> (channel.noiseSeed), 490448758u);
    const auto w = 2.0 * 490448758.0 / 2147483648.0 - 1.0;
    EXPECT_NEAR (out, (0.5 * 0.02 * w + w) * 2.0e-7, 1.0e-12);

    // Drive scales the noise.
    model.resetChannels();
    EXPECT_NEAR (model.processSample (model.channels[0], 0.0f, model.maxStep, 100.0f), out * 100.0f, 1.0e-9);
}

TEST (OutputStage, PhaseInversionLatchesNearTheNegativeRail)
{
    // One-sample form with the input constants: latch below −8.5, release above −7.5, and
    // while latched the output sits at +11.5 (the smaller of the limit and the rail).
    AnalogStageModel model;
    model.noiseOn = false;
    model.droopOn = false;
    model.phaseInversionOn = true;
    model.resetChannels();

    struct Step
    {
        float in, out;
    };
    for (const auto& s : { Step { -5.0f, -5.0f }, Step { -9.0f, 11.5f }, Step { -8.0f, 11.5f }, Step { -7.6f, 11.5f },
                           Step { -7.0f, -7.0f }, Step { -8.0f, -8.0f } })
        EXPECT_NEAR (model.processSample (model.channels[0], s.in, 1.0e9f, 1.0f), s.out, 1.0e-4f) << s.in;

    // On a bus: threshold −11.5 units (−1.4375 of full scale), latched at 15 units.
    OutputBusState bus;
    bus.model.phaseInversionOn = true;
    bus.prepare (rate);
    auto buffer = constant (-1.5f, -1.3f, 8);
    bus.model.processBus (buffer, true, false);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 7), 15.0f * 0.125f);
    EXPECT_NEAR (buffer.getSample (1, 7), -1.3f, 1.0e-6f);
}

TEST (OutputStage, VoicingShelfAndPresenceDipSitWhereTheRateAllows)
{
    struct Case
    {
        double sampleRate;
        bool presence;
        double tone, expectedDb;
    };
    for (const auto& c : { Case { rate, false, 60.0, 0.65 }, Case { rate, false, 8000.0, 0.0 },
                           Case { rate, true, 10000.0, -2.2 }, Case { rate, true, 300.0, 0.0 },
                           Case { 16000.0, true, 7840.0, -2.2 } })
    {
        tulo::VoicingFilterPair pair;
        if (c.presence)
            pair.preparePresenceDip (c.sampleRate);
        else
            pair.prepareLowMidVoicing (c.sampleRate);

        const auto length = (int) c.sampleRate;
        const auto sine = test::makeSine (c.tone, c.sampleRate, length, 0.5f);
        juce::AudioBuffer<float> buffer (2, length);
        buffer.copyFrom (0, 0, sine.data(), length);
        buffer.copyFrom (1, 0, sine.data(), length);
        pair.process (buffer);

        const auto measured = test::toneAmplitude (buffer.getReadPointer (1, length / 2), length / 2, c.sampleRate, c.tone);
        EXPECT_NEAR (20.0 * std::log10 (measured / 0.5), c.expectedDb, 0.05) << c.sampleRate << " Hz, tone " << c.tone;
    }

    tulo::VoicingFilterPair dip;
    dip.preparePresenceDip (16000.0);
    EXPECT_FLOAT_EQ (dip.getFrequency(), 7840.0f);
    tulo::VoicingFilterPair shelf;
    shelf.prepareLowMidVoicing (rate);
    EXPECT_FLOAT_EQ (shelf.getFrequency(), 1346.0f);
}

TEST (OutputStage, VoicingFiltersDropNonFiniteSamples)
{
    tulo::VoicingFilterPair pair;
    pair.preparePresenceDip (rate);
    auto buffer = constant (0.5f, 0.5f, 256);
    buffer.setSample (0, 10, std::numeric_limits<float>::infinity());
    pair.process (buffer);
    EXPECT_EQ (buffer.getSample (0, 10), 0.0f);
    EXPECT_TRUE (test::allFinite (buffer));
    EXPECT_NEAR (buffer.getSample (0, 255), 0.5f, 1.0e-3f);
}

// The pair runs both channels in one pass; it must give, bit for bit, what the framework's
// filter gives one sample at a time, with the same guard against non-finite samples (an
// infinite input on one side, a huge one that overflows the output on the other) and for a
// one-channel buffer.
TEST (OutputStage, VoicingFiltersMatchTheFrameworkFilterBitForBit)
{
    constexpr int length = 4000;
    const auto left = test::makeNoise (length, 0.8f, 31);
    const auto right = test::makeNoise (length, 0.8f, 32);

    for (const auto presence : { false, true })
        for (const int channels : { 1, 2 })
            for (const int blockSize : { 1, 64, 1000 })
            {
                SCOPED_TRACE (testing::Message() << (presence ? "presence dip" : "low-mid voicing") << ", " << channels
                                                 << " channels, blocks of " << blockSize);
                tulo::VoicingFilterPair pair;
                if (presence)
                    pair.preparePresenceDip (rate);
                else
                    pair.prepareLowMidVoicing (rate);

                const auto shape = presence ? tulo::iir::BandShape { tulo::iir::SectionKind::peak, 10000.0f, 2.3f }
                                            : tulo::iir::BandShape { tulo::iir::SectionKind::lowShelf, 1346.0f, 0.58266f };
                auto coefficients = juce::dsp::IIR::Coefficients<float>::Ptr (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f));
                tulo::iir::assign (*coefficients, tulo::iir::design (shape, rate, std::pow (10.0, presence ? -0.11 : 0.0325)));
                std::array<juce::dsp::IIR::Filter<float>, 2> reference;
                for (auto& filter : reference)
                {
                    filter.coefficients = coefficients;
                    filter.reset();
                }

                juce::AudioBuffer<float> block (channels, blockSize);
                for (int done = 0; done < length; done += blockSize)
                {
                    const auto n = juce::jmin (blockSize, length - done);
                    block.setSize (channels, n, false, false, true);
                    for (int c = 0; c < channels; ++c)
                        block.copyFrom (c, 0, (c == 0 ? left : right).data() + done, n);
                    if (done <= 1500 && 1500 < done + n)
                        block.setSample (0, 1500 - done, std::numeric_limits<float>::infinity());
                    if (channels > 1 && done <= 2600 && 2600 < done + n)
                        block.setSample (1, 2600 - done, 3.0e38f);
                    juce::AudioBuffer<float> input (block);
                    pair.process (block);

                    for (int c = 0; c < channels; ++c)
                    {
                        auto& filter = reference[(size_t) c];
                        for (int i = 0; i < n; ++i)
                        {
                            const auto x = input.getSample (c, i);
                            auto y = std::isfinite (x) ? filter.processSample (x) : std::numeric_limits<float>::quiet_NaN();
                            if (! std::isfinite (y))
                            {
                                filter.reset();
                                y = 0.0f;
                            }
                            ASSERT_EQ (block.getSample (c, i), y) << "channel " << c << " sample " << done + i;
                        }
                        // No snap once a block: the pair settles only states below −400 dB, sample
                        // by sample, which this signal never reaches.
                    }
                }
            }
}

namespace
{
// A loud stereo signal that drives the stage into both rails and past its slew limit (about 62
// × full scale per sample), with a non-finite sample on one side or the other now and then.
juce::AudioBuffer<float> hotStereo (int length)
{
    const auto left = test::makeNoise (length, 2.5f, 41);
    const auto right = test::makeNoise (length, 2.5f, 42);
    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        buffer.setSample (0, i, i % 50 == 7 ? 90.0f : left[(size_t) i]);
        buffer.setSample (1, i, i % 61 == 8 ? -120.0f : right[(size_t) i]);
    }
    buffer.setSample (0, 333, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 1207, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 2100, -std::numeric_limits<float>::infinity());
    buffer.setSample (1, 2100, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 2600, 3.0e38f);
    return buffer;
}
} // namespace

// The bus stage runs both channels in one pass; it must give, bit for bit, what the stage
// gives one channel and one sample at a time, for each setting of its switches.
TEST (OutputStage, TheBusStageMatchesTheStageSampleBySample)
{
    constexpr int length = 3000;
    const auto input = hotStereo (length);
    for (const auto saturation : { false, true })
        for (const auto slew : { false, true })
            for (const int blockSize : { 1, 301, 1000 })
            {
                SCOPED_TRACE (testing::Message() << "saturation " << saturation << ", slew " << slew << ", blocks of " << blockSize);
                OutputBusState bus;
                bus.prepare (rate);
                AnalogStageModel single;
                single.applyOutputBusValues();
                single.saturationOn = saturation;
                single.slewOn = slew;
                single.prepare (rate);

                auto out = input;
                for (int done = 0; done < length; done += blockSize)
                {
                    auto block = juce::AudioBuffer<float> (out.getArrayOfWritePointers(), 2, done, juce::jmin (blockSize, length - done));
                    bus.model.processBus (block, saturation, slew);
                }

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < length; ++i)
                    {
                        auto& channel = single.channels[(size_t) c];
                        const auto v = 8.0f * input.getSample (c, i);
                        auto expected = 0.0f;
                        if (std::isfinite (v))
                            expected = single.processSample (channel, v, single.maxStep, 1.0f) * 0.125f;
                        else
                            single.resetChannel (channel);
                        ASSERT_EQ (out.getSample (c, i), expected) << "channel " << c << " sample " << i;
                    }
                // The rails were reached on both sides.
                EXPECT_LT (juce::FloatVectorOperations::findMinimum (out.getReadPointer (1), length), -1.5f);
                EXPECT_GT (juce::FloatVectorOperations::findMaximum (out.getReadPointer (0), length), 1.5f);
            }
}

// Both voicing filters in one pass give, bit for bit, what the shelf and then the dip give
// in passes of their own, including where a sample is not finite or overflows a filter.
TEST (OutputStage, TheVoicingFiltersInSeriesMatchTwoPasses)
{
    constexpr int length = 3000;
    auto input = hotStereo (length);
    for (const int channels : { 1, 2 })
        for (const int blockSize : { 1, 300, 1000 })
        {
            SCOPED_TRACE (testing::Message() << channels << " channels, blocks of " << blockSize);
            std::array<tulo::VoicingFilterPair, 2> fused, apart;
            for (auto* pairs : { &fused, &apart })
            {
                (*pairs)[0].prepareLowMidVoicing (rate);
                (*pairs)[1].preparePresenceDip (rate);
            }
            juce::AudioBuffer<float> a (channels, length), b (channels, length);
            for (int c = 0; c < channels; ++c)
            {
                a.copyFrom (c, 0, input, c, 0, length);
                b.copyFrom (c, 0, input, c, 0, length);
            }
            for (int done = 0; done < length; done += blockSize)
            {
                const auto n = juce::jmin (blockSize, length - done);
                auto blockA = juce::AudioBuffer<float> (a.getArrayOfWritePointers(), channels, done, n);
                auto blockB = juce::AudioBuffer<float> (b.getArrayOfWritePointers(), channels, done, n);
                tulo::VoicingFilterPair::processInSeries (fused[0], fused[1], blockA);
                apart[0].process (blockB);
                apart[1].process (blockB);
            }
            for (int c = 0; c < channels; ++c)
                EXPECT_EQ (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) length), 0) << "channel " << c;
            EXPECT_TRUE (test::allFinite (a));
        }
}
