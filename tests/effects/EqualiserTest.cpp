/*
 * Measures the graphicEq and the qv560Eq with sines, noise, bursts and DC, and checks gain,
 * latency, stability and rounding. Gains are read by toneGainDb, which renders a sine and compares
 * its settled amplitude with the one that went in. An effect keeps its filter state between
 * renders, so tests that probe it repeatedly call reset() in between; they also do so after
 * setParam, so that the new value holds from the first sample instead of gliding in. The last test
 * compares the graphicEq with two references built from the same coefficients, one in float and
 * one in double.
 */
#include "EffectTestSupport.h"

#include "effects/EffectMath.h"
#include "effects/eq/Qv560EqEffect.h"
#include "support/SignalAnalysis.h"
#include "support/TransposedSection.h"

#include <gtest/gtest.h>

using namespace tulo;

namespace
{
// The level in dB that a sine of the frequency comes out at, once the filters settled; quiet
// enough by default that the QV560's saturator stays linear.
double toneGainDb (Effect& effect, double frequency, double rate = test::engineRate, float amplitude = 0.02f)
{
    // Only the second half of the 16384 samples is measured, which leaves the first half for the
    // filters to settle. The rate must be the one the effect was prepared at, and state left from
    // an earlier render is not cleared here.
    const int length = 16384;
    auto buffer = test::makeBuffer ({ test::makeSine (frequency, rate, length, amplitude) });
    test::renderInBlocks (effect, buffer, 512);
    const auto* tail = buffer.getReadPointer (0, length / 2);
    return 20.0 * std::log10 (test::toneAmplitude (tail, length / 2, rate, frequency) / amplitude);
}
} // namespace

TEST (Equalisers, AFlatGraphicEqIsTransparent)
{
    auto eq = test::preparedEffect (EffectType::graphicEq);
    // Different signals on the two channels would also reveal any leak from one into the other.
    const auto left = test::makeNoise (8192, 0.7f, 3);
    const auto right = test::makeSine (997.0, test::engineRate, 8192, 0.7f);
    auto buffer = test::makeBuffer ({ left, right });
    test::renderInBlocks (*eq, buffer, 512);

    for (int i = 0; i < 8192; ++i)
    {
        ASSERT_NEAR (buffer.getSample (0, i), left[(size_t) i], 1.0e-5f) << i;
        ASSERT_NEAR (buffer.getSample (1, i), right[(size_t) i], 1.0e-5f) << i;
    }
}

TEST (Equalisers, GraphicEqBandsBoostAndCutTheirRegion)
{
    struct Case
    {
        const char* band;
        float gainDb;
        double probeHz;
        double otherHz;
    };
    // The three cases take the first band, a middle one and the last, each with a probe where the
    // full gain is due and a second one three octaves or more away that must stay within 0.5 dB of
    // unity.
    const Case cases[] = { { "band1", 12.0f, 30.0, 2000.0 }, { "band5", -9.0f, 1000.0, 125.0 }, { "band8", 10.0f, 11000.0, 250.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.band);
        auto eq = test::preparedEffect (EffectType::graphicEq);
        eq->setParam (c.band, c.gainDb);
        eq->reset();
        EXPECT_NEAR (toneGainDb (*eq, c.probeHz), c.gainDb, 1.0);
        // Clears what the first sine left in the filters, so that the second measurement starts
        // from rest.
        eq->reset();
        EXPECT_NEAR (toneGainDb (*eq, c.otherHz), 0.0, 0.5);
    }
}

TEST (Equalisers, AGraphicEqBandGlidesFromRestAndBackWithoutAStep)
{
    // A band at 0 dB is skipped; moving it must neither click nor differ between the channels,
    // and once it rests again the signal passes untouched.
    constexpr int length = 24576;
    constexpr double frequency = 1000.0;
    const auto tone = test::makeSine (frequency, test::engineRate, length, 0.25f);
    auto buffer = test::makeBuffer ({ tone, tone });
    auto eq = test::preparedEffect (EffectType::graphicEq);

    for (int start = 0; start < length; start += 128)
    {
        // The changes fall on block starts (blocks 32 and 96) and are not followed by a reset,
        // because the glide itself is under test here.
        if (start == 4096)
            eq->setParam ("band5", 12.0f);
        if (start == 12288)
            eq->setParam ("band5", 0.0f);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 128);
        eq->process (block, 128, nullptr, nullptr);
    }

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);
    float peak = 0.0f;
    float largestStep = 0.0f;
    for (int i = 1; i < length; ++i)
    {
        ASSERT_EQ (left[i], right[i]) << i;
        peak = std::max (peak, std::abs (left[i]));
        largestStep = std::max (largestStep, std::abs (left[i] - left[i - 1]));
    }

    // Reads samples 8192 to 12287, which begin 4096 samples after the boost was set and end just
    // before it is taken back. A gain of 12 dB lifts 0.25 to about 0.995.
    const auto boostedDb = 20.0 * std::log10 (test::toneAmplitude (left + 8192, 4096, test::engineRate, frequency) / 0.25);
    EXPECT_NEAR (boostedDb, 12.0, 1.0);
    // A sine with peak p moves by at most p * 2 * pi * f / rate per sample, here about 0.24 p. The
    // peak is taken from the output itself, so the limit follows the boosted level, and 10 % is
    // left for the glide.
    EXPECT_LT (largestStep, 1.1f * peak * static_cast<float> (juce::MathConstants<double>::twoPi * frequency / test::engineRate));
    // The last 4096 samples begin 8192 after the return to 0 dB. Exact equality is required, so a
    // band that merely came close to unity without being skipped again could fail.
    for (int i = length - 4096; i < length; ++i)
        ASSERT_EQ (left[i], tone[(size_t) i]) << i;
}

TEST (Equalisers, BandsAboveTheRateLimitMoveDownToIt)
{
    // At 12 kHz the 8 kHz shelf turns at 0.49 times the rate, and stays a stable shelf.
    const double rate = 12000.0;
    auto eq = test::preparedEffect (EffectType::graphicEq, {}, rate);
    eq->setParam ("band8", 12.0f);
    eq->reset();
    // The limit is 0.49 * 12000 = 5880 Hz, and the probe sits between that and half the rate, 6000
    // Hz. A shelf reaches half its gain in dB, here 6, at its turning frequency, so more than 8 dB
    // shows that the probe is on the raised side.
    EXPECT_GT (toneGainDb (*eq, 5970.0, rate), 8.0);
    eq->reset();
    EXPECT_LT (std::abs (toneGainDb (*eq, 500.0, rate)), 0.5);

    auto noise = test::makeBuffer ({ test::makeNoise (12000, 0.5f) });
    eq->reset();
    test::renderInBlocks (*eq, noise, 512);
    EXPECT_TRUE (test::allFinite (noise));
    // Noise of amplitude 0.5 raised by 12 dB comes to about 2, so a peak below 4 leaves a margin
    // while a filter that runs away would exceed it within the 12000 samples.
    EXPECT_LT (test::peak (noise, 0), 4.0f);
}

TEST (Equalisers, Qv560BandwidthNarrowsWithGain)
{
    EXPECT_FLOAT_EQ (Qv560EqEffect::qForGain (0.0f), 0.5f);
    EXPECT_FLOAT_EQ (Qv560EqEffect::qForGain (12.0f), 3.0f);
    EXPECT_FLOAT_EQ (Qv560EqEffect::qForGain (-12.0f), 3.0f);
    // The Q depends on the size of the gain and not on its sign. It does not grow in a straight
    // line: halfway between 0.5 and 3.0 would be 1.75, but 6 dB gives 1.588.
    EXPECT_NEAR (Qv560EqEffect::qForGain (6.0f), 1.588f, 1.0e-3f);
    EXPECT_NEAR (Qv560EqEffect::qForGain (-6.0f), 1.588f, 1.0e-3f);

    // A narrow boost leaves an octave away nearly alone; a gentle one spreads wide.
    auto eq = test::preparedEffect (EffectType::qv560Eq);
    eq->setParam ("band5", 12.0f);
    eq->reset();
    EXPECT_NEAR (toneGainDb (*eq, 1000.0), 12.0, 1.0);
    eq->reset();
    const auto narrowOctave = toneGainDb (*eq, 2000.0);
    eq->setParam ("band5", 3.0f);
    eq->reset();
    const auto gentleOctave = toneGainDb (*eq, 2000.0);
    EXPECT_LT (narrowOctave, 4.0);
    // Dividing by the band's gain compares the share that reaches the next octave, since the plain
    // dB values belong to boosts of different size.
    EXPECT_GT (gentleOctave / 3.0, narrowOctave / 12.0);
}

TEST (Equalisers, Qv560OutputLagsByItsReportedLatency)
{
    auto eq = test::preparedEffect (EffectType::qv560Eq);
    const auto latency = eq->latencySamples();
    ASSERT_GT (latency, 0);
    // Keeps the true lag well inside the search below, which tries 0 to 63 samples.
    ASSERT_LT (latency, 32);

    // A quiet tone burst keeps the saturator out of the way and lies far above the DC
    // blocker; its peak comes out exactly the reported latency later.
    const int length = 4096;
    std::vector<float> input (length, 0.0f);
    const auto tone = test::makeSine (700.0, test::engineRate, 781, 0.05f);
    // The raised cosine is 0 at both ends of the 781 samples and 1 in the middle, so the burst has
    // no hard edges. Its varying level also makes the true lag stand out from one a whole cycle
    // away, about 37 samples at 700 Hz.
    for (int i = 0; i < 781; ++i)
        input[(size_t) (1000 + i)] = tone[(size_t) i] * 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) i / 780.0f));
    auto buffer = test::makeBuffer ({ input, input });
    test::renderInBlocks (*eq, buffer, 512);

    int bestLag = -1;
    double bestMatch = -1.0e9;
    // Cross-correlates output and input: the lag with the largest sum of products is the delay.
    // The sums need no scaling, because a constant gain multiplies them all alike and leaves the
    // winner the same.
    for (int lag = 0; lag < 64; ++lag)
    {
        double match = 0.0;
        for (int i = lag; i < length; ++i)
            match += buffer.getSample (0, i) * input[(size_t) (i - lag)];
        if (match > bestMatch)
        {
            bestMatch = match;
            bestLag = lag;
        }
    }
    EXPECT_EQ (bestLag, latency);
}

TEST (Equalisers, Qv560ColoursAndRemovesDc)
{
    auto eq = test::preparedEffect (EffectType::qv560Eq);
    auto dc = test::makeBuffer ({ std::vector<float> (26040, 0.5f) });
    test::renderInBlocks (*eq, dc, 512);
    // The step has to pass at first and then fade: a high early peak shows that the DC blocker
    // acts slowly, and the last 512 of the 26040 samples show that it has finished.
    EXPECT_GT (test::peak (dc, 0, 0, 2000), 0.3f);
    EXPECT_LT (test::peak (dc, 0, 26040 - 512, 512), 0.01f);
    EXPECT_TRUE (test::allFinite (dc));

    // A loud flat signal is still bent by the saturator: its third harmonic shows.
    eq->reset();
    auto loud = test::makeBuffer ({ test::makeSine (500.0, test::engineRate, 8192, 0.9f) });
    test::renderInBlocks (*eq, loud, 512);
    const auto* tail = loud.getReadPointer (0, 4096);
    EXPECT_LT (test::toneAmplitude (tail, 4096, test::engineRate, 500.0), 0.9);
    EXPECT_GT (test::toneAmplitude (tail, 4096, test::engineRate, 1500.0), 0.005);
}

TEST (Equalisers, Qv560HandlesBlocksLongerThanPrepared)
{
    auto reference = test::preparedEffect (EffectType::qv560Eq, {}, test::engineRate, 256);
    auto split = test::preparedEffect (EffectType::qv560Eq, {}, test::engineRate, 256);
    auto a = test::makeBuffer ({ test::makeNoise (1024, 0.5f, 5), test::makeNoise (1024, 0.5f, 6) });
    auto b = a;

    test::renderInBlocks (*reference, a, 256);
    // One call with four times the prepared length must equal four calls of 256 exactly, so how
    // the effect divides the work may not influence a single sample.
    split->process (b, 1024, nullptr, nullptr);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i));
}

// Both channels run through the moving bands in one pass; that must come out within −120 dBFS
// of the exact result of the framework's filters, band after band over each channel, and no
// farther from those filters' float output than its own rounding puts it from the exact
// result, at any block size and with bands resting at 0 dB in between.
TEST (Equalisers, AGraphicEqFollowsTheFrameworkFiltersBandByBandWithinRounding)
{
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    constexpr int length = 6000;
    const auto noiseLeft = test::makeNoise (length, 0.7f, 21);
    const auto noiseRight = test::makeNoise (length, 0.7f, 22);
    // The sets cover resting bands between moving ones, all eight moving, two moving, and a single
    // one. A gain of exactly 0 marks a resting band, which both references leave out below.
    const std::vector<std::array<float, 8>> settings { { 3.0f, 0.0f, 0.0f, 0.0f, -2.0f, 0.0f, 0.0f, 4.0f },
                                                       { -15.0f, 6.0f, -3.0f, 9.0f, -12.0f, 1.5f, 15.0f, -7.0f },
                                                       { 15.0f, 0.0f, 0.0f, 11.0f, 0.0f, 0.0f, 0.0f, 0.0f },
                                                       { 0.0f, 0.0f, 0.0f, 11.0f, 0.0f, 0.0f, 0.0f, 0.0f } };

    // 6000 is not a multiple of 7 or 2048, so those runs end in a shorter block (1 and 1904
    // samples), and 2048 is also longer than the 512 the effect was prepared for.
    for (const auto& gains : settings)
        for (const int blockSize : { 1, 7, 128, 2048 })
        {
            SCOPED_TRACE (testing::Message() << "blocks of " << blockSize << ", first band " << gains[0]);
            auto eq = test::preparedEffect (EffectType::graphicEq);
            for (int band = 0; band < 8; ++band)
                eq->setParam ("band" + juce::String (band + 1), gains[(size_t) band]);
            eq->reset();

            std::array<std::array<juce::dsp::IIR::Filter<float>, 8>, 2> reference;
            std::array<iir::SectionCoefficients, 8> designs;
            std::array<std::array<test::TransposedSection<double>, 8>, 2> exact {};
            for (int band = 0; band < 8; ++band)
            {
                const auto frequency = eqDesign::designFrequency (band, test::engineRate);
                // The floor keeps the gain above zero for the designs; the lowest setting here,
                // -15 dB, is about 0.178 and does not touch it.
                const auto gain = std::fmax (effectMath::decibelsToGain (gains[(size_t) band]), 1.0e-15f);
                const auto raw = band == 0   ? Design::makeLowShelf (test::engineRate, frequency, 0.70710677f, gain)
                                 : band == 7 ? Design::makeHighShelf (test::engineRate, frequency, 0.70710677f, gain)
                                             : Design::makePeakFilter (test::engineRate, frequency, 1.41f, gain);
                for (auto& channel : reference)
                {
                    *channel[(size_t) band].coefficients = raw;
                    // A default filter is first order, so the reset gives it state that fits the
                    // second-order coefficients just assigned.
                    channel[(size_t) band].reset();
                }
                const auto* k = reference[0][(size_t) band].coefficients->getRawCoefficients();
                // The double sections take the float filter's own normalised coefficients. What
                // separates the two references is then the rounding in the arithmetic and not a
                // difference in design.
                designs[(size_t) band] = { k[0], k[1], k[2], k[3], k[4] };
            }

            // The largest distances seen over both channels and all blocks of a run, in the order
            // output to exact, output to framework and framework to exact.
            double fromExact = 0.0, fromFramework = 0.0, frameworkFromExact = 0.0;
            juce::AudioBuffer<float> block (2, blockSize);
            juce::AudioBuffer<float> expected (2, blockSize);
            for (int done = 0; done < length; done += blockSize)
            {
                const auto n = juce::jmin (blockSize, length - done);
                for (auto* target : { &block, &expected })
                {
                    target->copyFrom (0, 0, noiseLeft.data() + done, n);
                    target->copyFrom (1, 0, noiseRight.data() + done, n);
                }
                eq->process (block, n, nullptr, nullptr);

                for (int c = 0; c < 2; ++c)
                {
                    // The framework's filter handles one channel, so each channel is wrapped in a
                    // block of its own, cut to the n samples that are valid in this pass.
                    float* channels[] = { expected.getWritePointer (c) };
                    juce::dsp::AudioBlock<float> samples (channels, 1, (size_t) n);
                    for (int band = 0; band < 8; ++band)
                        if (gains[(size_t) band] != 0.0f)
                            reference[(size_t) c][(size_t) band].process (juce::dsp::ProcessContextReplacing<float> (samples));

                    const auto& input = c == 0 ? noiseLeft : noiseRight;
                    for (int i = 0; i < n; ++i)
                    {
                        double x = input[(size_t) (done + i)];
                        // Here a sample runs through all moving bands before the next one starts,
                        // while the float reference takes the whole block band by band. For
                        // filters in series both orders describe the same cascade.
                        for (size_t band = 0; band < 8; ++band)
                            if (gains[band] != 0.0f)
                                x = exact[(size_t) c][band].process (designs[band], x);
                        const double out = block.getSample (c, i);
                        const double framework = expected.getSample (c, i);
                        fromExact = std::fmax (fromExact, std::abs (out - x));
                        fromFramework = std::fmax (fromFramework, std::abs (out - framework));
                        frameworkFromExact = std::fmax (frameworkFromExact, std::abs (framework - x));
                    }
                    for (auto& section : exact[(size_t) c])
                        section.snapToZero();
                }
            }
            EXPECT_LE (fromExact, test::cascadeTolerance);
            // The float filters have rounding errors of their own, so the output may lie as far
            // from them as they lie from the exact result, plus the tolerance. A fixed limit would
            // blame the effect for their share.
            EXPECT_LE (fromFramework, frameworkFromExact + test::cascadeTolerance);
        }
}
