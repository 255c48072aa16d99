/*
 * Checks the spectral time stretch, mostly through renderClean, which takes a whole buffer, a
 * sample rate and a factor and returns a buffer of the new length. The tests feed it tones,
 * clicks, noise, silence and broken samples and measure pitch, level, phase, spacing or the exact
 * bits of the result. Pitch and phase are measured from a quarter of the way in, over at most half
 * the output, because the start fades in and the end drains. Two tests use SpectralStretcher
 * itself, which is configured before anything else is asked of it; preRoll then comes before
 * process.
 */
#include "sampleproc/stretch/SpectralStretcher.h"
#include "support/AllocationCounter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr double pi = juce::MathConstants<double>::pi;

// The first channel sets the length, so the list must not be empty and no channel may be longer
// than the first, or copyFrom would write past the buffer. A shorter one would leave samples at
// the end that the buffer's constructor does not clear.
juce::AudioBuffer<float> bufferOf (const std::vector<std::vector<float>>& channels)
{
    juce::AudioBuffer<float> buffer (static_cast<int> (channels.size()), static_cast<int> (channels[0].size()));
    for (size_t c = 0; c < channels.size(); ++c)
        buffer.copyFrom (static_cast<int> (c), 0, channels[c].data(), static_cast<int> (channels[c].size()));
    return buffer;
}

// Compares bits and not values: memcmp tells 0.0 from −0.0, which == does not, and accepts a NaN
// with the same bits. The shapes are compared first so that both pointers cover the bytes read.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}

// Phase of a tone of known frequency over a span, from its correlation with cos and sin.
double tonePhase (const float* samples, int count, double frequency)
{
    // For A cos (ωi + φ) over whole periods, c comes to A·count/2 · cos φ and s to −A·count/2 ·
    // sin φ, hence the minus sign in atan2. The amplitude cancels, so channels of different level
    // can be compared.
    double c = 0.0, s = 0.0;
    for (int i = 0; i < count; ++i)
    {
        c += samples[i] * std::cos (2.0 * pi * frequency * i / rate);
        s += samples[i] * std::sin (2.0 * pi * frequency * i / rate);
    }
    return std::atan2 (-s, c);
}

// Brings a phase difference into −π..π. Two results of atan2 may differ by −5π/3, which is the
// same angle as π/3.
double wrapped (double angle) { return std::remainder (angle, 2.0 * pi); }

TEST (SpectralStretcher, delaysFollowTheWindowPeak)
{
    tulo::SpectralStretcher at44100;
    at44100.configure (2, 5292, 1323);
    EXPECT_EQ (at44100.inputDelay(), 2646);
    EXPECT_EQ (at44100.outputDelay(), 2646);

    // The two delays add up to the frame: with the window peak at 1324 of 2646 samples, 2646 −
    // 1324 = 1322 are left for the input side.
    tulo::SpectralStretcher at22050;
    at22050.configure (1, 2646, 661);
    EXPECT_EQ (at22050.inputDelay(), 1322);
    EXPECT_EQ (at22050.outputDelay(), 1324);
}

// The step limit goes with the factor: at 8 a step of 1.7 times 0.031, about 0.053, still has to
// pass, so the bound there is 0.06 and not 0.05.
struct SineCase
{
    double factor;
    float maxStep; // no clicks: a clean 440 Hz sine of 0.5 steps by 0.031
};

class CleanSineStretch : public ::testing::TestWithParam<SineCase>
{
};

TEST_P (CleanSineStretch, keepsPitchLevelAndTakesTheNewLength)
{
    const auto [factor, maxStep] = GetParam();
    const auto length = static_cast<int> (rate * 1.0);
    const auto source = bufferOf ({ tulo::test::makeSine (440.0, rate, length, 0.5f) });

    const auto result = tulo::timeStretch::renderClean (source, rate, factor);
    // These checks stop the test on failure, because the measurements below read channel 0 up to
    // three quarters of the expected length.
    ASSERT_EQ (result.getNumChannels(), 1);
    ASSERT_EQ (result.getNumSamples(), static_cast<int> (std::llround (length * factor)));
    ASSERT_TRUE (tulo::test::allFinite (result));

    // The middle, away from the fade-in and the drained end.
    const auto start = result.getNumSamples() / 4;
    const auto span = result.getNumSamples() / 2;
    const auto* middle = result.getReadPointer (0) + start;
    EXPECT_NEAR (tulo::test::dominantFrequency (middle, span, rate), 440.0, 3.0) << factor;
    // A sine of amplitude 0.5 has an RMS of about 0.354; 1 dB either way allows roughly 0.315 to
    // 0.397.
    const auto level = tulo::test::rms (middle, span) / (0.5f / std::sqrt (2.0f));
    EXPECT_NEAR (tulo::test::toDecibels (level), 0.0f, 1.0f) << factor;
    EXPECT_LT (tulo::test::maxStep (middle, span), maxStep) << factor;
}

// Beyond a factor of 2 the vertical phase steps are randomised and leave a slight roughness on
// a pure tone: at full level its steepest step is about 1.7 times a clean sine's.
INSTANTIATE_TEST_SUITE_P (Factors, CleanSineStretch,
                          ::testing::Values (SineCase { 0.5, 0.05f }, SineCase { 2.0, 0.05f }, SineCase { 8.0, 0.06f }));

TEST (SpectralStretcher, keepsTheInterChannelPhase)
{
    const auto length = static_cast<int> (rate * 1.0);
    constexpr double offset = pi / 3.0;
    const auto source = bufferOf ({ tulo::test::makeSine (440.0, rate, length, 0.5f),
                                    tulo::test::makeSine (440.0, rate, length, 0.3f, offset) });

    for (const auto factor : { 0.5, 2.0, 3.0, 8.0 })
    {
        const auto result = tulo::timeStretch::renderClean (source, rate, factor);
        const auto start = result.getNumSamples() / 4;
        // A period is about 100.23 samples. Rounding down to whole periods keeps the correlation
        // in tonePhase from picking up part of a cycle, which would shift the measured phase.
        const auto periods = std::floor (result.getNumSamples() / 2 / (rate / 440.0));
        const auto span = static_cast<int> (periods * rate / 440.0);
        // Both channels are read from the same start, so the phase that this position adds is
        // common to them and drops out of the difference.
        const auto left = tonePhase (result.getReadPointer (0) + start, span, 440.0);
        const auto right = tonePhase (result.getReadPointer (1) + start, span, 440.0);
        EXPECT_NEAR (wrapped (right - left), offset, 0.05) << factor;
        const auto levelRatio = tulo::test::rms (result, 1, start, span) / tulo::test::rms (result, 0, start, span);
        EXPECT_NEAR (levelRatio, 0.6f, 0.03f) << factor;
    }
}

TEST (SpectralStretcher, clicksStayClicksAtTheStretchedSpacing)
{
    constexpr int spacing = 8820; // 200 ms
    constexpr int clicks = 6;
    std::vector<float> train (static_cast<size_t> (spacing * clicks), 0.0f);
    // Click k starts at 8820k + 4410, half a spacing away from either end of its slot. Its eight
    // samples alternate in sign, so they add up to zero and leave no offset behind.
    for (int k = 0; k < clicks; ++k)
        for (int i = 0; i < 8; ++i)
            train[static_cast<size_t> (k * spacing + spacing / 2 + i)] = (i % 2 == 0 ? 0.8f : -0.8f);
    const auto source = bufferOf ({ train });

    for (const auto factor : { 0.5, 2.0 })
    {
        const auto result = tulo::timeStretch::renderClean (source, rate, factor);
        const auto* out = result.getReadPointer (0);
        const auto stretchedSpacing = static_cast<int> (spacing * factor);
        const auto window = static_cast<int> (0.02 * rate); // a click may land 20 ms off
        for (int k = 1; k < clicks - 1; ++k)
        {
            // For click 1 at factor 2 this is (8820 + 4410) * 2 = 26460; the quiet spot lies half
            // a stretched spacing later, at 35280. Each is searched 882 samples either way. The
            // first and last clicks are left out.
            const auto expected = static_cast<int> ((k * spacing + spacing / 2) * factor);
            const auto around = tulo::test::peak (out + expected - window, 2 * window);
            // Halfway between two clicks the output is far quieter than at a click.
            const auto between = tulo::test::peak (out + expected + stretchedSpacing / 2 - window, 2 * window);
            EXPECT_GT (around, 0.1f) << factor << " click " << k;
            EXPECT_LT (between, 0.1f * around) << factor << " click " << k;
        }
    }
}

TEST (SpectralStretcher, silenceGivesZeros)
{
    juce::AudioBuffer<float> source (2, 30000);
    source.clear();
    // The second factor is past 2, where the phase steps are randomised, yet silence must still
    // give exact zeros.
    for (const auto factor : { 0.3, 2.5 })
    {
        const auto result = tulo::timeStretch::renderClean (source, rate, factor);
        EXPECT_EQ (result.getNumSamples(), static_cast<int> (std::llround (30000 * factor)));
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (tulo::test::peak (result, c), 0.0f);
    }
}

TEST (SpectralStretcher, twoRunsAreIdentical)
{
    const auto length = static_cast<int> (rate * 0.8);
    const auto source = bufferOf ({ tulo::test::makeNoise (length, 0.5f, 11), tulo::test::makeNoise (length, 0.5f, 12) });
    // At 6.0 the randomised phase steps are in use, so each render must draw the same sequence. A
    // generator that carried its state over from the first render would fail here.
    for (const auto factor : { 0.7, 2.0, 6.0 })
        EXPECT_TRUE (identical (tulo::timeStretch::renderClean (source, rate, factor),
                                tulo::timeStretch::renderClean (source, rate, factor)))
            << factor;
}

TEST (SpectralStretcher, outputIsLimitedAndNeverNonFinite)
{
    const auto length = static_cast<int> (rate * 0.5);
    auto hot = bufferOf ({ tulo::test::makeSine (220.0, rate, length, 8.0f) });
    const auto limited = tulo::timeStretch::renderClean (hot, rate, 1.5);
    // The source reaches 8.0, twice the limit, so the peak must be exactly 4.0 and not merely near
    // it.
    EXPECT_EQ (tulo::test::peak (limited, 0), 4.0f);

    // A bad sample falls into several overlapping frames, and a transform spreads a NaN over all
    // bands of a frame, so two untreated samples would ruin a long stretch of output.
    hot.setSample (0, length / 2, std::numeric_limits<float>::quiet_NaN());
    hot.setSample (0, length / 3, std::numeric_limits<float>::infinity());
    const auto cleaned = tulo::timeStretch::renderClean (hot, rate, 1.5);
    EXPECT_TRUE (tulo::test::allFinite (cleaned));
}

TEST (SpectralStretcher, shortSourcesStillGetTheirLength)
{
    struct Case
    {
        int length;
        double factor;
        int expected;
    };
    // 5 * 0.1 is 0.5 and rounds up to 1; 3 * 0.1 would round to 0, but the shortest result is one
    // sample. All four sources are shorter than the 5292-sample frame used at this rate.
    for (const auto& row : { Case { 5, 0.1, 1 }, Case { 3, 0.1, 1 }, Case { 1000, 3.0, 3000 }, Case { 2000, 0.5, 1000 } })
    {
        const auto source = bufferOf ({ tulo::test::makeSine (440.0, rate, row.length, 0.5f) });
        const auto result = tulo::timeStretch::renderClean (source, rate, row.factor);
        EXPECT_EQ (result.getNumSamples(), row.expected) << row.length;
        EXPECT_TRUE (tulo::test::allFinite (result));
        EXPECT_LE (tulo::test::peak (result, 0), 4.0f);
    }
}

TEST (SpectralStretcher, otherRatesKeepPitch)
{
    // These rates differ in how the frames overlap: at 22050 Hz the hop of 661 does not divide the
    // frame of 2646, while at 26040 and 48000 Hz it is exactly a quarter.
    for (const auto sampleRate : { 22050.0, 26040.0, 48000.0 })
    {
        const auto length = static_cast<int> (sampleRate);
        const auto source = bufferOf ({ tulo::test::makeSine (330.0, sampleRate, length, 0.5f) });
        const auto result = tulo::timeStretch::renderClean (source, sampleRate, 1.7);
        const auto start = result.getNumSamples() / 4;
        const auto* middle = result.getReadPointer (0) + start;
        EXPECT_NEAR (tulo::test::dominantFrequency (middle, result.getNumSamples() / 2, sampleRate), 330.0, 3.0) << sampleRate;
        EXPECT_NEAR (tulo::test::toneAmplitude (middle, result.getNumSamples() / 2, sampleRate, 330.0), 0.5, 0.06) << sampleRate;
    }
}
} // namespace

namespace
{
TEST (SpectralStretcher, processingAllocatesNothingOnceConfigured)
{
    tulo::SpectralStretcher stretcher;
    stretcher.configure (2, 5292, 1323);
    const auto noise = tulo::test::makeNoise (20000, 0.5f, 5);
    const float* inputs[] { noise.data(), noise.data() };
    std::vector<float> left (30000), right (30000);
    float* outputs[] { left.data(), right.data() };
    // The count of 2646 equals the input delay for this frame, and 1 / 1.5 is input per output
    // sample, the inverse of 30000 / 20000. The call comes before the counter exists, so only
    // process is counted.
    stretcher.preRoll (inputs, 2646, 1.0 / 1.5);

    tulo::test::AllocationCounter counter;
    stretcher.process (inputs, 20000, outputs, 30000);
    EXPECT_EQ (counter.allocations(), 0u);
    // Guards against a pass by a process call that allocates nothing because it does nothing.
    EXPECT_GT (tulo::test::rms (left.data() + 10000, 10000), 0.1f);
}
} // namespace
