/*
 * Checks the converter and input-stage models against numbers worked out from 12-bit codes, table
 * entries and known thresholds. The converter tests switch on at most one error source at a time,
 * so an expected value depends on nothing but the code and that one effect. Where a result depends
 * on earlier samples, the test resets the model and then feeds samples in a fixed order, so those
 * calls can't be reordered. The quantizer is compared with a reference calculation written out in
 * the test, and its block form with its single-sample form. The input stage is tried as an
 * identity, as a latch with hysteresis, and as a noisy saturator.
 */
#include "engine/dsp/AdcModel.h"
#include "engine/dsp/AnalogInputStage.h"
#include "engine/dsp/BitDepthTruncation.h"
#include "engine/dsp/DacQuantizer.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using tulo::AdcModel;
using tulo::AnalogInputStage;

namespace
{
// The braces fill the switches by position, so this order has to stay that of the struct's
// members; all four are bools, and a swap would compile without complaint.
AdcModel::Switches only (bool inl, bool glitch, bool dither, bool settling)
{
    return { inl, glitch, dither, settling };
}

// One 12-bit step: codes −2048 to 2047 cover −1 up to just below 1. It is a power of two, so whole
// codes are exact floats and can be compared with EXPECT_EQ.
constexpr float lsb = 1.0f / 2048.0f;
} // namespace

TEST (AdcModel, WithEverySwitchOffItIsAPlainTwelveBitConverter)
{
    AdcModel adc;
    adc.setSwitches (only (false, false, false, false));
    struct Case
    {
        float in, out;
    };
    // The sample is rounded to 16 bits and then floored to a multiple of 16. Thus −0.0001 becomes
    // −3.28, then −3, then −16, a whole step down, while +0.0001 becomes 3 and then 0. The top
    // code is 2047 · 16 = 32752, so +1 can't be reached, and NaN gives silence.
    for (const auto& c : { Case { 1.0f, 32752.0f / 32768.0f }, Case { -1.0f, -1.0f }, Case { 0.0001f, 0.0f },
                           Case { 0.5f, 0.5f }, Case { 2.0f, 32752.0f / 32768.0f }, Case { -3.0f, -1.0f },
                           Case { -0.0001f, -lsb }, Case { std::numeric_limits<float>::quiet_NaN(), 0.0f } })
        EXPECT_EQ (adc.convertSample (c.in, 0), c.out) << c.in;
}

TEST (AdcModel, NonLinearityTableStartsAtZeroAndNeverStepsBackwards)
{
    const AdcModel adc;
    const auto& inl = adc.getInlTable();
    EXPECT_EQ (inl[0], 0.0f);

    // Entries are in code steps. Code plus entry must not fall from one code to the next, so an
    // entry may be at most 1 smaller than its neighbour; otherwise a rising input could give a
    // falling output.
    float largest = 0.0f;
    for (size_t i = 1; i < inl.size(); ++i)
    {
        EXPECT_GE (static_cast<float> (i) + inl[i], static_cast<float> (i - 1) + inl[i - 1]) << i;
        largest = std::max (largest, std::abs (inl[i]));
    }
    EXPECT_GT (largest, 0.1f); // a real converter's bows, a few steps at most
    EXPECT_LT (largest, 20.0f);

    // Every model is the same converter.
    const AdcModel other;
    // Exact equality needs both tables to be built the same way in each instance, with no random
    // or shared running state.
    EXPECT_EQ (other.getInlTable(), inl);
    EXPECT_EQ (other.getDitherTable(), adc.getDitherTable());
}

TEST (AdcModel, NonLinearityMovesEachCodeByItsTableEntry)
{
    AdcModel adc;
    adc.setSwitches (only (true, false, false, false));
    for (const auto code : { -2048, -1, 0, 5, 1000, 2047 })
    {
        // Dividing by 2048 is exact, so the input lands right on the code and no rounding hides
        // the entry. The table starts at the lowest code: −2048 reads entry 0, code 5 reads entry
        // 2053 and 2047 reads entry 4095.
        const auto x = static_cast<float> (code) / 2048.0f;
        EXPECT_FLOAT_EQ (adc.convertSample (x, 0), x + adc.getInlTable()[static_cast<size_t> (code + 2048)] / 2048.0f) << code;
    }
}

TEST (AdcModel, ComparatorNoiseAloneGivesCodesZeroAndMinusOneForSilence)
{
    AdcModel adc;
    adc.setSwitches (only (false, false, true, false));
    // Puts the dither back at its first entry, so that sample i below uses entry i.
    adc.reset();

    int minusOnes = 0, expectedMinusOnes = 0;
    for (int i = 0; i < AdcModel::ditherTableSize; ++i)
    {
        const auto out = adc.convertSample (0.0f, 0);
        ASSERT_TRUE (out == 0.0f || out == -lsb) << i << ": " << out;
        minusOnes += out < 0.0f ? 1 : 0;
        // The offset counts 16-bit steps. It rounds below zero once it is under −0.5, that is for
        // table values under about −1.14, and flooring then gives code −1. Small positive offsets
        // stay inside code 0, which spans 16 such steps, so silence never shows code 1.
        const auto offset = std::nearbyint (adc.getDitherTable()[static_cast<size_t> (i)] * 0.72 + 0.32);
        expectedMinusOnes += offset < 0.0 ? 1 : 0;
    }
    EXPECT_EQ (minusOnes, expectedMinusOnes);
    EXPECT_GT (minusOnes, AdcModel::ditherTableSize / 20); // roughly 13 % of a normal draw
    EXPECT_LT (minusOnes, AdcModel::ditherTableSize / 5);

    // The dither runs on from where it stopped; a reset starts it again.
    adc.reset();
    const auto first = adc.convertSample (0.0f, 1);
    adc.reset();
    EXPECT_EQ (adc.convertSample (0.0f, 1), first);
}

TEST (AdcModel, MajorCarryGlitchesAndDecaysAfterTheStep)
{
    AdcModel adc;
    adc.setSwitches (only (false, true, false, false));
    adc.reset();

    EXPECT_EQ (adc.convertSample (-lsb, 0), -lsb); // the first sample after a reset: no glitch
    // Going from code −1 to 0 flips every bit, which sets off the glitch. The input then stays at
    // 0, so the later samples show only the decay: 0.6, 0.27, 0.1215 of a step and so on.
    auto glitch = 0.6f;
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (adc.convertSample (0.0f, 0), glitch * lsb, 1.0e-9f) << i;
        glitch *= 0.45f;
    }

    // The other slot keeps its own state.
    EXPECT_EQ (adc.convertSample (0.0f, 1), 0.0f);
}

TEST (AdcModel, SettlingLagsBehindAStep)
{
    AdcModel adc;
    adc.setSwitches (only (false, false, false, true));
    adc.reset();
    // Gives the slot a settled previous value of 0, from which the next sample steps.
    EXPECT_EQ (adc.convertSample (0.0f, 0), 0.0f);
    const auto up = adc.convertSample (100.0f / 2048.0f, 0);
    // The shortfall grows with the square of the step: 100 codes miss by 100 · 100 / 4096 · 0.3 /
    // 100, about 0.0073 of a code, so the output stands at about 99.9927 codes.
    EXPECT_NEAR (up, (100.0f - 100.0f / 4096.0f * 0.3f) / 2048.0f, 1.0e-9f);
}

TEST (AdcModel, QuantiseBufferConvertsAtTwelveBitsAndTruncatesOtherDepths)
{
    AdcModel adc;
    adc.setSwitches (only (false, false, false, false));
    // A peak of 0.8 keeps clear of the clipping at the top code, where the lower bound checked
    // below would no longer hold.
    const auto tone = tulo::test::makeSine (440.0, 26040.0, 1000, 0.8f);

    for (const auto bits : { 8, 12, 16, 24 })
    {
        juce::AudioBuffer<float> buffer (3, 1000);
        for (int ch = 0; ch < 3; ++ch)
            buffer.copyFrom (ch, 0, tone.data(), 1000);
        adc.quantiseBuffer (buffer, bits);

        // The grid is 2^(1 − bits): 1/128 for 8 bits and 1/2048 for 12. From 16 bits up the
        // samples must come back unchanged, so no step is needed.
        const auto stepSize = bits < 16 ? std::ldexp (1.0f, 1 - bits) : 0.0f;
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 1000; ++i)
            {
                const auto in = tone[static_cast<size_t> (i)];
                const auto out = buffer.getSample (ch, i);
                if (bits >= 16)
                    ASSERT_EQ (out, in);
                else
                {
                    // Rounded to 16 bits, then moved down by less than one step onto the grid.
                    ASSERT_LE (out, in + 0.5f / 32768.0f);
                    ASSERT_GT (out, in - stepSize - 0.5f / 32768.0f);
                    // Exact for a grid of powers of two; a negative multiple leaves −0, which
                    // still compares equal to 0.
                    ASSERT_EQ (std::fmod (out, stepSize), 0.0f) << bits << " bits at " << i;
                }
            }
    }
}

TEST (BitDepthTruncation, ClearsLowBitsTowardsMinusInfinity)
{
    EXPECT_EQ (tulo::truncateToBitDepth (1.0f, 12), 32752.0f / 32768.0f);
    EXPECT_EQ (tulo::truncateToBitDepth (-1.0f, 12), -1.0f);
    EXPECT_EQ (tulo::truncateToBitDepth (-0.0001f, 12), -16.0f / 32768.0f);
    EXPECT_EQ (tulo::truncateToBitDepth (-0.00001f, 12), 0.0f); // rounds to 0 at 16 bits first
    // 0.3 is 9830.4, rounded to 9830; flooring to a multiple of 256 gives 38 · 256 = 9728, which
    // is 0.296875.
    EXPECT_EQ (tulo::truncateToBitDepth (0.3f, 8), 0.296875f);
    EXPECT_EQ (tulo::truncateToBitDepth (std::numeric_limits<float>::quiet_NaN(), 8), 0.0f);
}

TEST (DacQuantizer, MapsToTwelveBitCodesPlusTheirError)
{
    // The empty braces zero every entry, so the output is the bare code over 2048.
    tulo::DacErrorTable flat {};
    EXPECT_EQ (tulo::quantizeWithDacError (flat, 0.5f), 0.5f);
    EXPECT_EQ (tulo::quantizeWithDacError (flat, 1.0f), 2047.0f / 2048.0f);
    EXPECT_EQ (tulo::quantizeWithDacError (flat, -1.5f), -1.0f);
    EXPECT_EQ (tulo::quantizeWithDacError (flat, std::numeric_limits<float>::quiet_NaN()), 0.0f);

    auto bent = flat;
    // The index is the code plus 2048, and the error is in code steps: code 100 comes out as
    // 100.5.
    bent[2048 + 100] = 0.5f;
    EXPECT_EQ (tulo::quantizeWithDacError (bent, 100.0f / 2048.0f), 100.5f / 2048.0f);
}

// Every 16-bit step, its halfway points (which round to the even step) and the floats either side
// of them reach the code that rounding halves to even and flooring by 16 give.
TEST (DacQuantizer, RoundsHalvesToEvenAtEveryStep)
{
    // Neighbouring codes get clearly different errors that can't cancel the one-code difference
    // between them, so a code that is off by one always shows in the output.
    tulo::DacErrorTable table {};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<float> ((i * 37) % 101) / 101.0f - 0.5f;

    for (int step = -65536; step <= 65536; ++step)
    {
        // Odd steps are the halfway points. Step 31 scales to 15.5, which rounds to the even 16
        // and gives code 1; the float just below rounds to 15 and gives code 0.
        const auto centre = static_cast<float> (step) / 65536.0f; // half steps of 1/32768
        for (const auto x : { std::nextafter (centre, -2.0f), centre, std::nextafter (centre, 2.0f) })
        {
            // Scaling by a power of two is exact, so a float next to a halfway point stays on its
            // own side of it.
            const auto scaled = static_cast<double> (x) * 32768.0;
            auto rounded = std::nearbyint (scaled); // the default mode: halves to even
            auto code = static_cast<int> (std::floor (rounded / 16.0));
            code = juce::jlimit (-2048, 2047, code);
            const auto expected = (static_cast<float> (code) + table[(size_t) (code + 2048)]) * (1.0f / 2048.0f);
            ASSERT_EQ (tulo::quantizeWithDacError (table, juce::jlimit (-1.0f, 1.0f, x)), expected) << x;
        }
    }
}

// The voice converts a stretch at a time, eight samples at once: each must come out as the
// sample-by-sample form gives it, bit for bit, at every lane and in a shorter last group, for the
// edges (clipping, halves, NaN, infinities, signed zero) and for loud noise.
TEST (DacQuantizer, BlockFormMatchesEachSampleBitForBit)
{
    tulo::DacErrorTable table {};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<float> ((i * 53) % 97) / 97.0f - 0.5f;

    constexpr auto inf = std::numeric_limits<float>::infinity();
    std::vector<float> input { 0.0f, -0.0f, 1.0f, -1.0f, 1.5f, -1.5f, inf, -inf,
                               std::numeric_limits<float>::quiet_NaN(), 32767.5f / 32768.0f, 32767.0f / 32768.0f,
                               std::nextafter (1.0f, 0.0f), -32767.5f / 32768.0f, 0.5f / 32768.0f, 1.5f / 32768.0f,
                               -0.5f / 32768.0f, 1.0e-30f, -1.0e-30f, std::numeric_limits<float>::denorm_min() };
    // With the 19 edge values this makes 4020 samples: 502 groups of eight and a last group of
    // four.
    for (const auto x : tulo::test::makeNoise (4001, 1.3f, 7))
        input.push_back (x);

    for (const auto n : { 0, 3, 4, 7, static_cast<int> (input.size()) })
    {
        auto block = input;
        tulo::quantizeBlockWithDacError (table, block.data(), n);
        for (int i = 0; i < static_cast<int> (input.size()); ++i)
        {
            // Samples from n onwards must keep their input, which catches a group that writes past
            // the end; n = 0 must touch nothing.
            const auto expected = i < n ? tulo::quantizeWithDacError (table, input[(size_t) i]) : input[(size_t) i];
            // Comparing bits tells −0 from 0, and lets an untouched NaN match itself, which a
            // float comparison would refuse.
            ASSERT_EQ (std::bit_cast<std::uint32_t> (block[(size_t) i]), std::bit_cast<std::uint32_t> (expected))
                << "sample " << i << " of " << n << ": " << input[(size_t) i];
        }
    }
}

TEST (AnalogInputStage, WithEverySwitchOffAtUnityGainItIsTheIdentity)
{
    AnalogInputStage stage;
    stage.saturationEnabled = stage.slewEnabled = stage.preampNoiseEnabled = stage.hfDroopEnabled = false;
    stage.phaseInversionEnabled = false;
    stage.prepare (44100.0);
    stage.reset();

    const auto noise = tulo::test::makeNoise (4000, 1.0f, 9);
    juce::AudioBuffer<float> buffer (2, 4000);
    buffer.copyFrom (0, 0, noise.data(), 4000);
    buffer.copyFrom (1, 0, noise.data(), 4000);
    stage.process (buffer);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4000; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), noise[static_cast<size_t> (i)]);
}

TEST (AnalogInputStage, HardNegativeOverloadLatchesToThePositiveRail)
{
    AnalogInputStage stage;
    stage.saturationEnabled = stage.slewEnabled = stage.preampNoiseEnabled = stage.hfDroopEnabled = false;
    stage.phaseInversionEnabled = true;
    stage.useExplicitGain = true;
    // Gain sets how hard the circuit is driven, not the output level: samples that don't latch
    // come out at their input value.
    stage.gain = 10.0f;
    stage.prepare (44100.0);
    stage.reset();

    // The order of the cases matters. −0.9 gives m = −18 and latches; −0.4 gives −8 and stays
    // latched; −0.37 gives −7.4 and releases. The same −0.4 now passes, −0.43 gives −8.6 and
    // latches again, and 0.2 releases.
    struct Case
    {
        float in, out;
    };
    // m = 20 x: below −8.5 latches, above −7.5 releases, in between it keeps its state.
    for (const auto& c : { Case { -0.9f, 0.575f }, Case { -0.4f, 0.575f }, Case { -0.37f, -0.37f },
                           Case { -0.4f, -0.4f }, Case { -0.43f, 0.575f }, Case { 0.2f, 0.2f } })
    {
        // One sample per buffer, so the latch has to survive from one process call to the next.
        juce::AudioBuffer<float> buffer (1, 1);
        buffer.setSample (0, 0, c.in);
        stage.process (buffer);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), c.out) << c.in;
    }
}

TEST (AnalogInputStage, SaturatesSoftlyIntoTheRailsAndAddsFaintNoise)
{
    AnalogInputStage stage;
    stage.prepare (26040.0);
    stage.reset();
    stage.useExplicitGain = true;
    stage.gain = 6.0f; // a full-scale sine drives the circuit to ±12 V, past both knees

    auto tone = tulo::test::makeSine (200.0, 26040.0, 26040, 1.0f);
    juce::AudioBuffer<float> buffer (1, 26040);
    buffer.copyFrom (0, 0, tone.data(), 26040);
    stage.process (buffer);
    EXPECT_TRUE (tulo::test::allFinite (buffer));
    // Peaks are rounded off to about 11 V of 12, the negative side a little harder.
    EXPECT_GT (tulo::test::peak (buffer, 0), 0.9f);
    EXPECT_LT (tulo::test::peak (buffer, 0), 0.95f);

    // Silence in: noise far below the signal, deterministic from its seeds.
    const auto silenceOnce = [&]
    {
        // Restarts the noise from its seeds and clears what the tone or the previous run left
        // behind; without it the two runs would differ.
        stage.reset();
        juce::AudioBuffer<float> quiet (2, 10000);
        quiet.clear();
        stage.process (quiet);
        return quiet;
    };
    const auto a = silenceOnce();
    const auto b = silenceOnce();
    EXPECT_GT (tulo::test::rms (a, 0), 0.0f);
    EXPECT_LT (tulo::test::toDecibels (tulo::test::rms (a, 0)), -120.0f);
    EXPECT_NE (tulo::test::rms (a, 0), tulo::test::rms (a, 1)); // two seeds
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i));
}
