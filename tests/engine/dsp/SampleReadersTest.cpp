/*
 * Checks three ways of reading a buffer at a fractional position: nearest, linear and windowed
 * sinc. The first two are compared with hand-worked values on a ramp whose samples equal their
 * index, so a wrong position or neighbour shows directly in the value. The sinc read is held to a
 * double-precision evaluation of the same weighted sum over noise, then probed for its width and
 * for the range its taps may use.
 */
#include "engine/dsp/SampleReaders.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The second channel is the negated ramp, so reading the wrong channel shows as a wrong sign.
juce::AudioBuffer<float> ramp (int length)
{
    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        buffer.setSample (0, i, static_cast<float> (i));
        buffer.setSample (1, i, static_cast<float> (-i));
    }
    return buffer;
}

double exactKernel (double u)
{
    const auto sinc = [] (double x)
    { return x == 0.0 ? 1.0 : std::sin (juce::MathConstants<double>::pi * x) / (juce::MathConstants<double>::pi * x); };
    return std::abs (u) < 3.0 ? sinc (u) * sinc (u / 3.0) : 0.0;
}

/** The reader's definition, evaluated exactly in double precision. */
double exactSinc (const float* s, int length, double position, double ratio, int first, int last)
{
    last = std::min (last, length - 1);
    first = std::clamp (first, 0, length - 1);
    // Raising last to first keeps the bounds of std::clamp in order below; a reversed range
    // shrinks to the single sample at first.
    last = std::max (last, first);
    const auto g = 1.0 / std::max (std::abs (ratio), 1.0);
    // Ratio 4 gives g = 0.25 and a radius of 12; ratio 10 would give 30 and is held at 24. Ratios
    // up to 1 keep radius 3.
    const auto radius = std::min (24.0, 3.0 / g);
    double sum = 0.0, weights = 0.0;
    for (auto i = static_cast<int> (std::ceil (position - radius)); i <= static_cast<int> (std::floor (position + radius)); ++i)
    {
        const auto w = exactKernel ((i - position) * g);
        // Taps outside the range still count, with the edge sample's value: position 3.3 at ratio
        // 4 starts at tap -8, and taps -8 to -1 all read sample 0.
        sum += s[std::clamp (i, first, last)] * w;
        weights += w;
    }
    return weights != 0.0 ? sum / weights : 0.0;
}
} // namespace

TEST (SampleReaders, NearestRoundsHalvesAwayFromZeroAndClamps)
{
    const auto buffer = ramp (10);
    struct Case
    {
        double position;
        float expected;
    };
    // Rounding comes before clamping: 9.6 becomes 10, one past the end, and is brought back to 9.
    for (const auto& c : { Case { 2.5, 3.0f }, Case { 2.49, 2.0f }, Case { -0.5, 0.0f }, Case { -7.0, 0.0f },
                           Case { 9.6, 9.0f }, Case { 100.0, 9.0f } })
        EXPECT_EQ (tulo::readSampleNearest (buffer, 0, c.position), c.expected) << c.position;

    EXPECT_EQ (tulo::readSampleNearest (buffer, 1, 3.0), -3.0f);
    EXPECT_EQ (tulo::readSampleNearest (buffer, 2, 3.0), 0.0f);
    EXPECT_EQ (tulo::readSampleNearest (juce::AudioBuffer<float>(), 0, 3.0), 0.0f);
}

TEST (SampleReaders, LinearInterpolatesBetweenClampedNeighbours)
{
    const auto buffer = ramp (10);
    EXPECT_FLOAT_EQ (tulo::readSampleLinear (buffer, 0, 3.25), 3.25f);
    EXPECT_FLOAT_EQ (tulo::readSampleLinear (buffer, 1, 3.25), -3.25f);
    // There is no sample 10, so both neighbours of 9.5 are sample 9 and the result is 9, not 9.5.
    EXPECT_FLOAT_EQ (tulo::readSampleLinear (buffer, 0, 9.5), 9.0f);
    EXPECT_FLOAT_EQ (tulo::readSampleLinear (buffer, 0, -0.5), 0.0f);
    EXPECT_EQ (tulo::readSampleLinear (buffer, -1, 1.0), 0.0f);
}

TEST (SampleReaders, SincMatchesTheExactKernel)
{
    const auto noise = tulo::test::makeNoise (400, 1.0f, 7);
    juce::AudioBuffer<float> buffer (1, 400);
    buffer.copyFrom (0, 0, noise.data(), 400);

    for (const auto ratio : { 0.5, 1.0, 1.7, 4.0, 10.0 })
        for (const auto position : { 200.0, 200.25, 201.5, 257.9, 3.3, 396.6 })
        {
            const auto expected = exactSinc (noise.data(), 400, position, ratio, 0, 399);
            EXPECT_NEAR (tulo::readSampleSinc (buffer, 0, position, ratio, 0, 399), expected, 1.0e-5)
                << "ratio " << ratio << " at " << position;
        }

    for (const auto u : { 0.0, 0.001, 0.5, 1.0, 1.2345, 2.5, 2.999, 3.0, -1.7 })
        EXPECT_NEAR (tulo::windowedSincKernel (u), exactKernel (u), 5.0e-7) << u;
}

TEST (SampleReaders, SincAtWholePositionsReturnsTheSample)
{
    const auto buffer = ramp (50);
    EXPECT_FLOAT_EQ (tulo::readSampleSinc (buffer, 0, 20.0, 1.0, 0, 49), 20.0f);
    EXPECT_FLOAT_EQ (tulo::readSampleSinc (buffer, 1, 20.0, 0.5, 0, 49), -20.0f);
}

TEST (SampleReaders, SincKernelWidensWithTheRatioUpToTwentyFourSamples)
{
    // A single impulse reaches a read position only within the kernel's radius.
    juce::AudioBuffer<float> buffer (1, 200);
    buffer.clear();
    buffer.setSample (0, 100, 1.0f);

    struct Case
    {
        double ratio, radius;
    };
    for (const auto& c : { Case { 0.5, 3.0 }, Case { 4.0, 12.0 }, Case { 10.0, 24.0 } })
    {
        // Ratio 4, for example, reads at 88.5, which is 11.5 from the impulse, and at 87.99, which
        // is 12.01 away.
        EXPECT_NE (tulo::readSampleSinc (buffer, 0, 100.0 - c.radius + 0.5, c.ratio, 0, 199), 0.0f) << c.ratio;
        EXPECT_EQ (tulo::readSampleSinc (buffer, 0, 100.0 - c.radius - 0.01, c.ratio, 0, 199), 0.0f) << c.ratio;
    }
}

TEST (SampleReaders, SincTapsStayInsideTheGivenRange)
{
    auto buffer = ramp (100);
    // Everything outside 40..60 would pull the read away from the edge value.
    for (int i = 0; i < 40; ++i)
        buffer.setSample (0, i, 1000.0f);
    EXPECT_NEAR (tulo::readSampleSinc (buffer, 0, 40.0, 1.0, 40, 60), 40.0f, 1.0e-4);
    // Taps 27 to 33 all lie below the range, so each one reads sample 40.
    EXPECT_NEAR (tulo::readSampleSinc (buffer, 0, 30.0, 1.0, 40, 60), 40.0f, 1.0e-4);

    float left = 0.0f, right = 0.0f;
    tulo::readSampleSincStereo (buffer, 50.5, 1.0, 40, 60, left, right);
    EXPECT_FLOAT_EQ (left, tulo::readSampleSinc (buffer, 0, 50.5, 1.0, 40, 60));
    EXPECT_FLOAT_EQ (right, tulo::readSampleSinc (buffer, 1, 50.5, 1.0, 40, 60));
}
