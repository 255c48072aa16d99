/*
 * Runs the gain, mono maker, stereo width, saturation, bit crush and sample rate reduction effects
 * on synthetic buffers and compares what comes out with values worked out here. The usual path is
 * that test::preparedEffect makes an effect ready to run, setParam changes it, process rewrites
 * the buffer in place, and the samples are read back. Where a new setting must hold from the first
 * sample on, reset comes between setParam and process; the gain test leaves it out because the
 * glide itself is measured. Each test makes its own effects, so no state passes between tests.
 */
#include "EffectTestSupport.h"

#include "effects/EffectMath.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <set>

using namespace tulo;

namespace
{
juce::AudioBuffer<float> constant (float value, int numSamples, int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);
    return buffer;
}
} // namespace

TEST (UtilityEffects, GainGlidesAcrossOneBlockThenHolds)
{
    // With no parameter set the gain passes 1.0 through unchanged, which gives the glide below a
    // known start.
    auto gain = test::preparedEffect (EffectType::gain);
    auto first = constant (1.0f, 256);
    gain->process (first, 256, nullptr, nullptr);
    EXPECT_EQ (first.getSample (0, 255), 1.0f);

    // -60 dB is a factor of 0.001. Sample n of the next block is expected at 1 - 0.999 * n / 256:
    // still the old gain at 0, 0.5005 at 128 and about 0.0049 at 255, so the target is first
    // reached in the block after. Each step is 0.999 / 256, about 0.0039, just under the limit of
    // 0.0041.
    gain->setParam ("gain", -60.0f);
    auto glide = constant (1.0f, 256);
    gain->process (glide, 256, nullptr, nullptr);
    EXPECT_EQ (glide.getSample (0, 0), 1.0f);
    EXPECT_NEAR (glide.getSample (1, 128), 1.0f + (0.001f - 1.0f) * 0.5f, 1.0e-4f);
    EXPECT_NEAR (glide.getSample (0, 255), 0.001f + (1.0f - 0.001f) / 256.0f, 1.0e-4f);
    EXPECT_LT (test::maxStep (glide.getReadPointer (0), 256), 0.0041f); // a glide, not a click

    // The peak of one channel and the RMS of the other both sit at 0.001, so both channels have
    // arrived and stay flat.
    auto held = constant (1.0f, 256);
    gain->process (held, 256, nullptr, nullptr);
    EXPECT_NEAR (test::peak (held, 0), 0.001f, 1.0e-6f);
    EXPECT_NEAR (test::rms (held, 1), 0.001f, 1.0e-6f);
}

TEST (UtilityEffects, GainLeavesAClearedBufferAlone)
{
    auto gain = test::preparedEffect (EffectType::gain);
    gain->setParam ("gain", 12.0f);
    // JUCE drops the cleared flag as soon as a write pointer is fetched, so the flag survives only
    // if process does not ask for one, even with 12 dB to apply.
    juce::AudioBuffer<float> silent (2, 64);
    silent.clear();
    gain->process (silent, 64, nullptr, nullptr);
    EXPECT_TRUE (silent.hasBeenCleared());
}

TEST (UtilityEffects, StereoToolsLeaveMonoAlone)
{
    for (const auto type : { EffectType::monoMaker, EffectType::stereoWidth })
    {
        auto effect = test::preparedEffect (type);
        // The first parameter goes to zero in either effect. At width 0 a stereo pair would
        // collapse to its mid, yet a single channel must come back bit for bit.
        effect->setParam (effect->descriptors[0].id, 0.0f);
        const auto sine = test::makeSine (440.0, test::engineRate, 512, 0.5f);
        auto mono = test::makeBuffer ({ sine });
        effect->process (mono, 512, nullptr, nullptr);
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (mono.getSample (0, i), sine[(size_t) i]);
    }
}

TEST (UtilityEffects, WidthScalesTheSideSignal)
{
    const auto left = test::makeSine (300.0, test::engineRate, 1024, 0.6f);
    const auto right = test::makeSine (500.0, test::engineRate, 1024, 0.3f);

    // Width multiplies the side and leaves the mid as it is. At 0 both channels become (L + R) /
    // 2, at 1 nothing changes, and at 2 the left becomes 1.5 L - 0.5 R.
    const std::pair<float, float> cases[] = { { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 2.0f, 2.0f } };
    for (const auto& [width, sideScale] : cases)
    {
        auto effect = test::preparedEffect (EffectType::stereoWidth);
        effect->setParam ("width", width);
        effect->reset();
        auto buffer = test::makeBuffer ({ left, right });
        effect->process (buffer, 1024, nullptr, nullptr);

        for (int i = 0; i < 1024; i += 7)
        {
            const auto mid = (left[(size_t) i] + right[(size_t) i]) * 0.5f;
            const auto side = (left[(size_t) i] - right[(size_t) i]) * 0.5f * sideScale;
            ASSERT_NEAR (buffer.getSample (0, i), mid + side, 1.0e-6f) << width;
            ASSERT_NEAR (buffer.getSample (1, i), mid - side, 1.0e-6f) << width;
        }
    }
}

TEST (UtilityEffects, MonoMakerFoldsToMidAtFullAmount)
{
    // The amount is left at its default, which must already fold completely. A sine and noise go
    // in, so the channels agree only if both end up with the same signal.
    auto effect = test::preparedEffect (EffectType::monoMaker);
    auto buffer = test::makeBuffer ({ test::makeSine (300.0, test::engineRate, 512, 0.6f), test::makeNoise (512, 0.3f) });
    effect->process (buffer, 512, nullptr, nullptr);
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), buffer.getSample (1, i), 1.0e-6f);
}

TEST (UtilityEffects, SaturationSoftensEvenAtUnityDrive)
{
    auto effect = test::preparedEffect (EffectType::saturation);
    auto buffer = test::makeBuffer ({ test::makeSine (200.0, test::engineRate, 2604) });
    effect->process (buffer, 2604, nullptr, nullptr);
    EXPECT_NEAR (test::peak (buffer, 0), std::tanh (1.0f), 1.0e-3f); // about 0.76

    // 48 dB is a gain of about 251, so the 0.5 sine reaches 126 before the curve and spends nearly
    // all its time at the flat top. The peak is then the output gain, -6 dB or 0.5012.
    effect->setParam ("drive", 48.0f);
    effect->setParam ("output", -6.0f);
    effect->reset();
    auto hot = test::makeBuffer ({ test::makeSine (200.0, test::engineRate, 2604, 0.5f) });
    effect->process (hot, 2604, nullptr, nullptr);
    EXPECT_NEAR (test::peak (hot, 0), 0.5012f, 1.0e-3f); // clipped flat at the output level
    // A sine with this peak would have an RMS of about 0.354; more than 0.45 shows the nearly
    // square shape.
    EXPECT_GT (test::rms (hot, 0), 0.45f);
}

// The vectorised curve keeps to the scalar hyperbolic tangent within float rounding, across its
// small-signal polynomial, its exponential middle and its flat top.
TEST (UtilityEffects, SaturationKeepsToTheScalarCurve)
{
    constexpr int length = 4096;
    std::vector<float> input ((size_t) length);
    for (int i = 0; i < length; ++i)
        input[(size_t) i] = std::sin ((float) i * 0.37f) * std::pow (10.0f, -4.0f + 5.0f * (float) i / length); // -80 to +20 dB
    // Fixed values overwrite five samples of the sweep, so zero, both signs and inputs near 10
    // occur exactly, at a place where the sweep itself is still near 0.0001.
    input[10] = 0.0125f;
    input[11] = -0.0125f;
    input[12] = 10.0f;
    input[13] = -9.9999f;
    input[14] = 0.0f;

    for (const auto& [drive, output] : { std::pair { 0.0f, 0.0f }, { 12.0f, -6.0f }, { 48.0f, 3.0f } })
    {
        // Preparing for the full length lets one process call take the whole sweep. At 48 dB of
        // drive its top reaches about 2,500 before the curve, at 0 dB about 10.
        auto effect = test::preparedEffect (EffectType::saturation, { { "drive", drive }, { "output", output } }, test::engineRate, length);
        auto buffer = test::makeBuffer ({ input, input });
        effect->process (buffer, length, nullptr, nullptr);

        auto expected = test::makeBuffer ({ input, input });
        const auto driveGain = effectMath::decibelsToGain (drive), outputGain = effectMath::decibelsToGain (output);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                expected.setSample (c, i, effectMath::tanh (driveGain * input[(size_t) i]) * outputGain);
        // -125 dB is a ratio of about 5.6e-7, a few rounding steps of a float near 1.
        EXPECT_LT (test::largestDifferenceDb (buffer, expected), -125.0f) << drive;
    }
}

// A block's samples past its whole groups of eight are shaped as a group of their own: every
// sample comes out with the bits it has in one long block, whatever the blocks it comes in.
TEST (UtilityEffects, SaturationGivesTheSameBitsAtEveryBlockSize)
{
    constexpr int length = 1024;
    std::vector<float> input ((size_t) length);
    for (int i = 0; i < length; ++i)
        input[(size_t) i] = std::sin ((float) i * 0.37f) * std::pow (10.0f, -3.0f + 4.0f * (float) i / length);
    // The NaN at index 5 falls in a leftover group with blocks of 7 and in a whole group of eight
    // with blocks of 9, so both routes must treat it alike.
    input[5] = std::numeric_limits<float>::quiet_NaN();
    input[300] = 0.0125f;

    const auto run = [&input] (int blockSize)
    {
        auto effect = test::preparedEffect (EffectType::saturation, { { "drive", 18.0f }, { "output", -3.0f } }, test::engineRate, length);
        auto buffer = test::makeBuffer ({ input, input });
        for (int start = 0; start < length; start += blockSize)
        {
            const auto n = std::min (blockSize, length - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
            effect->process (block, n, nullptr, nullptr);
        }
        return buffer;
    };

    const auto whole = run (length);
    // 1 and 7 never fill a group of eight; 9 and 15 leave 1 and 7 samples after one group, 70
    // leaves 6 after eight, and 129 leaves 1 after sixteen. The last block of each run is shorter
    // still.
    for (const int blockSize : { 1, 7, 9, 15, 70, 129 })
    {
        const auto cut = run (blockSize);
        // Bits are compared because a NaN never equals itself and because == would take -0 for +0.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (std::bit_cast<std::uint32_t> (cut.getSample (c, i)), std::bit_cast<std::uint32_t> (whole.getSample (c, i)))
                    << "blocks of " << blockSize << ", channel " << c << ", sample " << i;
    }
}

TEST (UtilityEffects, BitCrushQuantisesToItsStepSize)
{
    // The step is 2 to the power of 1 - bits. At 4 bits it is 0.125, so 0.9 is 7.2 steps, rounds
    // to 7 and comes out as 0.875.
    const std::pair<float, float> cases[] = { { 16.0f, 1.0f / 32768.0f }, { 12.0f, 1.0f / 2048.0f }, { 4.0f, 1.0f / 8.0f } };
    const auto sine = test::makeSine (123.0, test::engineRate, 4096, 0.9f);

    for (const auto& [bits, step] : cases)
    {
        auto effect = test::preparedEffect (EffectType::bitCrush, {}, test::engineRate, 4096);
        effect->setParam ("bits", bits);
        effect->reset();
        auto buffer = test::makeBuffer ({ sine });
        effect->process (buffer, 4096, nullptr, nullptr);

        std::set<float> levels;
        for (int i = 0; i < 4096; ++i)
        {
            const auto y = buffer.getSample (0, i);
            ASSERT_NEAR (y / step, std::round (y / step), 1.0e-3f) << bits;
            ASSERT_LE (std::abs (y - sine[(size_t) i]), step * 0.5f + 1.0e-7f) << bits;
            levels.insert (y);
        }
        // Silence would also lie on the grid; more than two distinct levels rule that out.
        EXPECT_GT (levels.size(), 2u);
    }

    // By the same rule one bit has a step of 1, which leaves a sine below full scale just three
    // possible levels.
    auto oneBit = test::preparedEffect (EffectType::bitCrush, {}, test::engineRate, 4096);
    oneBit->setParam ("bits", 1.0f);
    oneBit->reset();
    auto buffer = test::makeBuffer ({ sine });
    oneBit->process (buffer, 4096, nullptr, nullptr);
    for (int i = 0; i < 4096; ++i)
    {
        const auto y = buffer.getSample (0, i);
        ASSERT_TRUE (y == -1.0f || y == 0.0f || y == 1.0f) << y;
    }
}

TEST (UtilityEffects, SampleAndHoldKeepsItsPhaseAcrossBlocks)
{
    auto effect = test::preparedEffect (EffectType::sampleRateReduce, {}, test::engineRate, 64);
    effect->setParam ("downsample", 4.0f);
    effect->reset();

    std::vector<float> ramp (64);
    for (int i = 0; i < 64; ++i)
        ramp[(size_t) i] = static_cast<float> (i);

    auto buffer = test::makeBuffer ({ ramp, ramp });
    int start = 0;
    // The blocks start at 0, 3, 8, 15 and 16. Sample 3 opens the second block but belongs to the
    // hold begun at 0, and sample 15 must still give 12, so the held value and the count must both
    // outlive a call.
    for (const auto length : { 3, 5, 7, 1, 48 }) // hold boundaries fall inside blocks
    {
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, length);
        effect->process (view, length, nullptr, nullptr);
        start += length;
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (c, i), static_cast<float> (i - i % 4)) << i;
}

TEST (UtilityEffects, FractionalHoldAveragesToTheFactor)
{
    auto effect = test::preparedEffect (EffectType::sampleRateReduce, {}, test::engineRate, 1000);
    effect->setParam ("downsample", 2.5f);
    effect->reset();

    // The ramp never repeats a value, so every new hold shows up as a change between neighbours.
    std::vector<float> ramp (1000);
    for (int i = 0; i < 1000; ++i)
        ramp[(size_t) i] = static_cast<float> (i + 1);
    auto buffer = test::makeBuffer ({ ramp });
    effect->process (buffer, 1000, nullptr, nullptr);

    // A hold lasts whole samples, so a factor of 2.5 needs holds of different lengths. 1000 / 2.5
    // gives 400 holds, and the first of them brings no change.
    int changes = 0;
    for (int i = 1; i < 1000; ++i)
        if (buffer.getSample (0, i) != buffer.getSample (0, i - 1))
            ++changes;
    EXPECT_EQ (changes, 399); // 400 holds of 2.5 samples on average

    auto unity = test::preparedEffect (EffectType::sampleRateReduce, {}, test::engineRate, 1000);
    auto untouched = test::makeBuffer ({ ramp });
    unity->process (untouched, 1000, nullptr, nullptr);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (untouched.getSample (0, i), ramp[(size_t) i]);
}
