/*
 * Holds the voice filters to exact or tightly bounded numbers: a single biquad section, a resonant
 * low-pass whose cutoff sweeps after a trigger, and a preset filter made of two sections. Many
 * tests compare one filter run with another bit for bit, so that equal output means equal
 * coefficients. The later ones run whole sounds beside plain reference filters written out here,
 * which repeat the design formulas without the block paths. A filter is prepared with its rate
 * first, then given its settings, then triggered if the sweep is to run, and only then fed
 * samples.
 */
#include "engine/dsp/Biquad.h"
#include "engine/dsp/ChebyshevFilter.h"
#include "engine/dsp/Ssm2044Filter.h"
#include "support/RoundingDistances.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

using tulo::ChebyshevFilter;
using tulo::Ssm2044Filter;

namespace
{
constexpr double rate = 26040.0;
// The product 26,040 × 0.005 is 130.2, truncated to 130. Tests place impulses by these counts, so
// they must agree with the filter's own attack and decay lengths to the sample.
constexpr int attackSamples = 130; // 5 ms at 26,040 Hz
constexpr int decaySamples = 7812; // 300 ms

struct SsmSetup
{
    float cutoff = 100.0f, resonance = 1.0f, amount = 100.0f;
};

Ssm2044Filter makeSsm (const SsmSetup& setup)
{
    Ssm2044Filter filter;
    filter.prepare (rate);
    filter.setParams (setup.cutoff, setup.resonance, setup.amount);
    filter.trigger();
    return filter;
}

/** The left output of a filter triggered at sample 0 and fed an impulse at `impulseAt`,
    for `length` samples from the impulse on. */
std::vector<float> impulseResponse (const SsmSetup& setup, int impulseAt, int length)
{
    auto filter = makeSsm (setup);
    std::vector<float> out;
    // Zeros ahead of the impulse leave the section memories at zero while the sweep moves on, so
    // impulseAt selects the moment of the sweep that is measured.
    for (int i = 0; i < impulseAt + length; ++i)
    {
        float left = i == impulseAt ? 1.0f : 0.0f, right = left;
        filter.process (left, right);
        if (i >= impulseAt)
            out.push_back (left);
    }
    return out;
}

std::vector<float> sine (double frequency, int length, float amplitude = 0.5f)
{
    return tulo::test::makeSine (frequency, rate, length, amplitude);
}
} // namespace

TEST (Biquad, NaNOutputClearsTheSectionWhichThenStartsFromSilence)
{
    tulo::Biquad section;
    section.setCoefficients (0.5f, 0.2f, 0.1f, -0.3f, 0.1f);
    // Ten samples fill the memory with non-zero values, so anything left over after the NaN would
    // show against the fresh section below.
    for (int i = 0; i < 10; ++i)
        section.processDirect (1.0f);

    EXPECT_EQ (section.processDirect (std::numeric_limits<float>::quiet_NaN()), 0.0f);

    tulo::Biquad fresh;
    fresh.setCoefficients (0.5f, 0.2f, 0.1f, -0.3f, 0.1f);
    // Exact equality needs the coefficients to survive the reset as well as the memory to be
    // empty.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (section.processDirect (0.25f), fresh.processDirect (0.25f)) << i;

    EXPECT_EQ (section.processNegatedFeedback (std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_TRUE (std::isfinite (section.processNegatedFeedback (0.5f)));
}

TEST (Ssm2044Filter, SweepPeaksAtSixtyFourTimesTheCutoffWhenTheDecayStarts)
{
    // An impulse sent into silence shows the coefficients of that sample: the swept filter at
    // the decay start answers exactly as a fixed filter at 64 × the base cutoff.
    const auto swept = impulseResponse ({ 100.0f, 1.0f, 100.0f }, attackSamples, 1);
    const auto fixedAt64 = impulseResponse ({ 6400.0f, 1.0f, 0.0f }, 0, 1);
    EXPECT_EQ (swept[0], fixedAt64[0]);

    // Half an amount gives three octaves.
    const auto half = impulseResponse ({ 100.0f, 1.0f, 50.0f }, attackSamples, 1);
    const auto fixedAt8 = impulseResponse ({ 800.0f, 1.0f, 0.0f }, 0, 1);
    EXPECT_EQ (half[0], fixedAt8[0]);
}

TEST (Ssm2044Filter, SweepIsIdleAfterAttackAndDecay)
{
    const auto after = impulseResponse ({ 300.0f, 2.0f, 100.0f }, attackSamples + decaySamples, 2000);
    const auto fixed = impulseResponse ({ 300.0f, 2.0f, 0.0f }, 0, 2000);
    EXPECT_EQ (after, fixed);

    // With 200 samples of decay left the sweep is still at exp(-2.92), about 0.054. That is 0.32
    // octaves, which puts the cutoff near 375 Hz instead of 300.
    const auto during = impulseResponse ({ 300.0f, 2.0f, 100.0f }, attackSamples + decaySamples - 200, 2000);
    EXPECT_NE (during, fixed);
}

TEST (Ssm2044Filter, OutOfRangeSettingsSoundLikeTheirLimits)
{
    struct Case
    {
        SsmSetup asked, limit;
        int impulseAt;
    };
    // The limit 0.45 × 26,040 is 11,718 Hz. In the swept cutoff case 64 kHz has fallen only to
    // about 31 kHz after the 500 compared samples, so the limit holds throughout. The amount cases
    // send the impulse at sample 100, inside the attack, where the sweep stands at 100/130 and the
    // amount matters.
    const Case cases[] = {
        { { 5.0f, 2.0f, 0.0f }, { 20.0f, 2.0f, 0.0f }, 0 }, // cutoff raised to 20 Hz
        { { 20000.0f, 2.0f, 0.0f }, { 11718.0f, 2.0f, 0.0f }, 0 }, // limited to 0.45 × rate
        { { 1000.0f, 2.0f, 100.0f }, { 11718.0f, 2.0f, 0.0f }, attackSamples }, // 64 × 1 kHz, limited
        { { 500.0f, 40.0f, 0.0f }, { 500.0f, 20.0f, 0.0f }, 0 }, // resonance 1..20
        { { 500.0f, 0.2f, 0.0f }, { 500.0f, 1.0f, 0.0f }, 0 },
        { { 100.0f, 3.0f, 150.0f }, { 100.0f, 3.0f, 100.0f }, 100 }, // amount 0..100
        { { 100.0f, 3.0f, -5.0f }, { 100.0f, 3.0f, 0.0f }, 100 },
    };
    for (const auto& c : cases)
    {
        // A limit setting with amount 0 has no sweep, so its impulse can go in at once. With a
        // sweep, both impulses must meet the same moment of it.
        const auto limitAt = c.limit.amount == 0.0f ? 0 : c.impulseAt;
        EXPECT_EQ (impulseResponse (c.asked, c.impulseAt, 500), impulseResponse (c.limit, limitAt, 500))
            << c.asked.cutoff << " Hz, resonance " << c.asked.resonance << ", amount " << c.asked.amount;
    }
}

TEST (Ssm2044Filter, ResonantLowPassPassesLowAndCutsHighTones)
{
    for (const auto& [frequency, expectLoud] : { std::pair { 100.0, true }, std::pair { 8000.0, false } })
    {
        // Resonance 3.2 means a q of 0.15 × 3.2 = 0.48 per section, too low for a peak, so well
        // below the cutoff the level is close to the output gain alone.
        auto filter = makeSsm ({ 1000.0f, 3.2f, 0.0f });
        auto left = sine (frequency, 8192);
        auto right = left;
        for (size_t i = 0; i < left.size(); ++i)
            filter.process (left[i], right[i]);

        // The first half is left out so that the filter's settling does not enter the measurement;
        // dividing by the input amplitude of 0.5 turns the level into a gain.
        const auto level = tulo::test::toneAmplitude (left.data() + 4096, 4096, rate, frequency) / 0.5;
        if (expectLoud)
            EXPECT_NEAR (level, Ssm2044Filter::outputGain, 0.1) << frequency;
        else
            EXPECT_LT (level, 0.01) << frequency;
        EXPECT_EQ (left, right);
    }
}

namespace
{
/** The swept filter designed afresh on every sample, as a plain reference for the design
    that moves in straight lines between exact points. */
class PerSampleSsm
{
public:
    PerSampleSsm (double sampleRate, const SsmSetup& setup)
        : rate (static_cast<float> (sampleRate)), cutoff (setup.cutoff), resonance (setup.resonance), amount (setup.amount), attack (static_cast<int> (sampleRate * 0.005)), decay (static_cast<int> (sampleRate * 0.3))
    {
    }

    float process (float x) noexcept
    {
        // The sweep rises in a straight line from 0 to 1 over the attack, falls to exp(-3), about
        // 0.05, over the decay, then drops to exactly 0.
        float value = 0.0f;
        if (count < attack)
            value = static_cast<float> (count) / static_cast<float> (attack);
        else if (count - attack < decay)
            value = std::exp (-3.0f * static_cast<float> (count - attack) / static_cast<float> (decay));
        ++count;

        // At value 0 the cutoff is used as given, with no exponential, so the resting filter does
        // not depend on the amount.
        auto fc = value > 0.0f ? cutoff * std::exp2 (amount / 100.0f * value * 6.0f) : cutoff;
        fc = std::max (std::min (fc, 0.45f * rate), 20.0f);
        const auto omega = juce::MathConstants<float>::twoPi * juce::jlimit (0.001f, 0.45f, fc / rate);
        // Resonance is held at 19.5 before scaling, so q runs from 0.15 to 2.925, and settings of
        // 19.5 and 20 give the same filter.
        const auto q = juce::jlimit (0.1f, 20.0f, 0.15f * juce::jlimit (1.0f, 19.5f, resonance));
        const auto alpha = std::sin (omega) / (2.0f * q);
        const auto cosine = std::cos (omega);
        const auto a0 = 1.0f + alpha;
        const auto b0 = (1.0f - cosine) / (2.0f * a0);
        // Both sections share one low-pass design with unity gain at DC. The feedback coefficients
        // are passed with their signs turned, which is why the sections are run through
        // processNegatedFeedback, where they are added.
        for (auto& section : sections)
            section.setCoefficients (b0, (1.0f - cosine) / a0, b0, 2.0f * cosine / a0, -(1.0f - alpha) / a0);

        return sections[1].processNegatedFeedback (sections[0].processNegatedFeedback (x)) * Ssm2044Filter::outputGain;
    }

private:
    std::array<tulo::Biquad, 2> sections;
    float rate, cutoff, resonance, amount;
    int attack, decay, count = 0;
};
} // namespace

// A sawtooth with noise through whole sweeps, at the voice's rates, against the filter
// designed on every sample: the difference stays 65 dB under the sound's own peak, where
// the float rounding of the design alone already reaches at the lowest cutoffs, and far
// below hearing beside the sound.
TEST (Ssm2044Filter, SweptSoundMatchesADesignOnEverySample)
{
    // The sweeps differ widely in reach: 20 Hz climbs to 1280 Hz at most, while 5000 Hz would go
    // to 320 kHz and so stays at the limit of 0.45 × rate around its peak.
    const SsmSetup setups[] = {
        { 100.0f, 1.0f, 100.0f },
        { 300.0f, 10.0f, 100.0f },
        { 500.0f, 20.0f, 60.0f },
        { 2000.0f, 3.2f, 100.0f },
        { 60.0f, 15.0f, 100.0f },
        { 1000.0f, 5.0f, 30.0f },
        { 20.0f, 20.0f, 100.0f },
        { 5000.0f, 20.0f, 100.0f },
    };
    for (const auto sampleRate : { 26040.0, 44100.0, 48000.0 })
        for (const auto& setup : setups)
        {
            // The 0.4 s take in the whole attack and decay, 0.305 s, and leave about 95 ms with
            // the sweep at rest.
            const auto length = static_cast<int> (sampleRate * 0.4);
            auto input = tulo::test::makeNoise (length, 0.2f, 7);
            for (int i = 0; i < length; ++i)
                input[static_cast<size_t> (i)] +=
                    0.6f * static_cast<float> (std::fmod (i * 110.0 / sampleRate, 1.0) * 2.0 - 1.0);

            Ssm2044Filter filter;
            filter.prepare (sampleRate);
            filter.setParams (setup.cutoff, setup.resonance, setup.amount);
            filter.trigger();
            PerSampleSsm reference (sampleRate, setup);

            // Both channels get the same input, so the equality check at the end shows that the
            // block path treats them alike.
            auto left = input, right = input;
            filter.processBlock (left.data(), right.data(), length);
            float largestDifference = 0.0f, soundPeak = 0.0f;
            for (size_t i = 0; i < input.size(); ++i)
            {
                const auto expected = reference.process (input[i]);
                largestDifference = std::max (largestDifference, std::abs (left[i] - expected));
                soundPeak = std::max (soundPeak, std::abs (expected));
            }

            // Subtracting decibels compares a ratio: -65 dB allows a largest difference of about
            // 1/1800 of the reference's peak.
            EXPECT_LT (tulo::test::toDecibels (largestDifference) - tulo::test::toDecibels (soundPeak), -65.0f)
                << sampleRate << " Hz, cutoff " << setup.cutoff << ", resonance " << setup.resonance << ", amount "
                << setup.amount;
            EXPECT_EQ (left, right);
        }
}

TEST (Ssm2044Filter, BypassPassesTheInputUntouched)
{
    // The settings include a running sweep and some resonance, so that any filtering left active
    // would alter the samples.
    auto filter = makeSsm ({ 100.0f, 5.0f, 100.0f });
    filter.setBypass (true);
    float left = 0.3f, right = -0.7f;
    filter.process (left, right);
    EXPECT_EQ (left, 0.3f);
    EXPECT_EQ (right, -0.7f);
}

TEST (ChebyshevFilter, EveryPresetHasUnityGainAtDc)
{
    for (const auto sampleRate : { 26040.0, 44100.0 })
        for (int preset = 1; preset <= ChebyshevFilter::numPresets; ++preset)
            for (const auto brightness : { 0.5, 1.0, 1.6 })
            {
                ChebyshevFilter filter;
                filter.prepare (sampleRate);
                filter.setPreset (preset);
                filter.setBrightness (brightness);

                float y = 0.0f;
                // A constant input held for 20,000 samples lets the output settle; the last value
                // is then 0.5 times the gain at DC.
                for (int i = 0; i < 20000; ++i)
                    y = filter.process (0.5f);
                EXPECT_NEAR (y, 0.5f, 1.0e-4f) << "preset " << preset << " at " << sampleRate << " Hz, brightness " << brightness;
            }
}

TEST (ChebyshevFilter, PresetsShapeTheHighsAsDesigned)
{
    // Levels of the analog prototypes through the bilinear transform at 26,040 Hz.
    struct Case
    {
        int preset;
        double at5k, at11k; // dB
    };
    for (const auto& c : { Case { 1, -8.90, -24.04 }, Case { 2, -4.19, -17.06 }, Case { 3, -1.53, -7.24 }, Case { 4, -0.12, -4.25 } })
        for (const auto& [frequency, expectedDb] : { std::pair { 5000.0, c.at5k }, std::pair { 11000.0, c.at11k } })
        {
            ChebyshevFilter filter;
            filter.prepare (rate);
            filter.setPreset (c.preset);
            filter.setBrightness (1.0);
            auto tone = sine (frequency, 16384);
            for (auto& s : tone)
                s = filter.process (s);
            // The tone goes in at amplitude 0.5, so the quotient is the gain: -24.04 dB, for
            // instance, is a factor of about 0.063.
            const auto level = tulo::test::toneAmplitude (tone.data() + 8192, 8192, rate, frequency) / 0.5;
            EXPECT_NEAR (tulo::test::toDecibels (static_cast<float> (level)), expectedDb, 0.2)
                << "preset " << c.preset << " at " << frequency << " Hz";
        }
}

TEST (ChebyshevFilter, PresetZeroPassesTheSignal)
{
    ChebyshevFilter filter;
    filter.prepare (rate);
    // Choosing preset 2 first makes the test show that preset 0 switches a working filter off, not
    // merely that a new filter starts off.
    filter.setPreset (2);
    filter.setPreset (0);
    EXPECT_FALSE (filter.isEnabled());
    for (const auto x : { 0.5f, -0.25f, 1.0f })
        EXPECT_EQ (filter.process (x), x);
}

TEST (ChebyshevFilter, BrightnessIsLimitedAndNaNMeansOne)
{
    // Each call builds a new filter and uses the same noise seed, so two renders can differ only
    // through the brightness.
    const auto render = [] (double brightness)
    {
        ChebyshevFilter filter;
        filter.prepare (rate);
        filter.setPreset (2);
        filter.setBrightness (brightness);
        auto tone = tulo::test::makeNoise (2000, 0.5f, 3);
        for (auto& s : tone)
            s = filter.process (s);
        return tone;
    };
    // NaN compares false with every number, so limiting to a range does not reliably catch it and
    // it needs a check of its own.
    EXPECT_EQ (render (std::numeric_limits<double>::quiet_NaN()), render (1.0));
    EXPECT_EQ (render (2.0), render (1.6));
    EXPECT_EQ (render (0.2), render (0.5));
    // Without this difference the equalities above would also hold for a filter that ignored the
    // brightness.
    EXPECT_NE (render (0.5), render (1.6));
}

TEST (ChebyshevFilter, NaNInputResetsASectionAndTheOutputRecovers)
{
    ChebyshevFilter filter;
    filter.prepare (rate);
    filter.setPreset (3);
    filter.setBrightness (1.0);

    auto tone = sine (440.0, 6000);
    // In a recursive section a single NaN would otherwise feed back into every later output.
    tone[1000] = std::numeric_limits<float>::quiet_NaN();
    for (auto& s : tone)
        s = filter.process (s);

    juce::AudioBuffer<float> out (1, static_cast<int> (tone.size()));
    out.copyFrom (0, 0, tone.data(), out.getNumSamples());
    EXPECT_TRUE (tulo::test::allFinite (out));
    // Measuring starts 2000 samples after the NaN, which gives the reset filter time to settle
    // again.
    EXPECT_NEAR (tulo::test::toneAmplitude (tone.data() + 3000, 3000, rate, 440.0), 0.5, 0.05);
}

namespace
{
/** A section adding its terms left to right, b0·x first and a2·y2 last: the order the voice's
    sections added in before they were rearranged for a shorter recursion. Kept here as the
    reference the rearranged sections are held to. */
template <typename Sample>
struct LeftToRightSection
{
    Sample b0, b1, b2, a1, a2;
    Sample x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    Sample process (Sample x, bool negatedFeedback) noexcept
    {
        // Float addition is not associative, so the order of the terms is part of what this
        // reference defines; regrouping them changes its rounding. The flag says whether a1 and a2
        // are stored with their signs already turned.
        const auto y = negatedFeedback ? b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2
                                       : b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values move first; storing x in x1 before this line would lose the previous
        // input.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** The same section's coefficients, its sums in double precision. */
    LeftToRightSection<double> exact() const noexcept { return { b0, b1, b2, a1, a2 }; }
};

/** The SSM2044's section at rest at `cutoff`, as the filter designs it. */
LeftToRightSection<float> ssmSection (double sampleRate, float cutoff, float resonance)
{
    // The arithmetic stays in float, step for step as in PerSampleSsm. Coefficients worked out in
    // double would round differently, and the comparison would then measure the design and not the
    // order of the sums.
    const auto fc = std::max (std::min (cutoff, 0.45f * static_cast<float> (sampleRate)), 20.0f);
    const auto omega = juce::MathConstants<float>::twoPi * juce::jlimit (0.001f, 0.45f, fc / static_cast<float> (sampleRate));
    const auto q = juce::jlimit (0.1f, 20.0f, 0.15f * juce::jlimit (1.0f, 19.5f, resonance));
    const auto alpha = std::sin (omega) / (2.0f * q);
    const auto cosine = std::cos (omega);
    const auto a0 = 1.0f + alpha;
    const auto b0 = (1.0f - cosine) / (2.0f * a0);
    return { b0, (1.0f - cosine) / a0, b0, 2.0f * cosine / a0, -(1.0f - alpha) / a0 };
}

/** The Chebyshev filter's two sections for a preset, from its prototype table. */
std::array<LeftToRightSection<float>, 2> chebyshevSections (double sampleRate, int preset, double brightness)
{
    struct Spec
    {
        double poleHz, poleQ, zeroHz, zeroQ;
    };
    constexpr std::array<std::array<Spec, 2>, 4> table { {
        { { { 12476.7, 2.5, 39999.9, 1.2498 }, { 6687.2, 0.3, 8327.4, 1.0421 } } },
        { { { 10745.6, 0.4498, 7102.1, 1.0849 }, { 12999.9, 0.8942, 39999.9, 2.5 } } },
        { { { 12985.6, 0.8758, 7930.9, 0.6312 }, { 6526.4, 0.4681, 39973.6, 0.2 } } },
        { { { 5707.5, 0.3, 5357.5, 0.3627 }, { 12946.9, 0.637, 39842.9, 0.2131 } } },
    } };
    std::array<LeftToRightSection<float>, 2> sections {};
    // The bilinear transform replaces s by 2 × rate × (z - 1) / (z + 1); k is that factor.
    const auto k = 2.0 * sampleRate, kk = k * k;
    for (size_t i = 0; i < 2; ++i)
    {
        // Preset 1 reads row 0, so the preset must be 1 to 4; 0 would wrap round to a huge index.
        const auto& spec = table[static_cast<size_t> (preset - 1)][i];
        // Brightness scales pole and zero frequencies alike, which shifts the whole analog
        // response up or down in frequency without changing its shape.
        const auto wz = juce::MathConstants<double>::twoPi * spec.zeroHz * brightness;
        const auto wp = juce::MathConstants<double>::twoPi * spec.poleHz * brightness;
        const auto nz = wz / spec.zeroQ * k, np = wp / spec.poleQ * k;
        // The gain wp²/wz² makes both the numerator and the denominator sum to 4 × wp² / g at DC,
        // so each section passes a constant unchanged.
        const auto g = np + kk + wp * wp, gain = (wp * wp) / (wz * wz);
        // The values follow the field order b0, b1, b2, a1, a2. Here a1 and a2 keep the signs of
        // the denominator, so these sections run with negatedFeedback false.
        sections[i] = { static_cast<float> ((nz + kk + wz * wz) * gain / g), static_cast<float> (gain * (2.0 * wz * wz - 2.0 * kk) / g),
                        static_cast<float> (gain * (kk - nz + wz * wz) / g), static_cast<float> ((2.0 * wp * wp - 2.0 * kk) / g),
                        static_cast<float> ((kk - np + wp * wp) / g) };
    }
    return sections;
}

/** Noise under a 110 Hz sawtooth, near full scale. */
std::vector<float> sawAndNoise (double sampleRate, int length, unsigned seed)
{
    auto input = tulo::test::makeNoise (length, 0.2f, seed);
    for (int i = 0; i < length; ++i)
        input[static_cast<size_t> (i)] += 0.7f * static_cast<float> (std::fmod (i * 110.0 / sampleRate, 1.0) * 2.0 - 1.0);
    return input;
}

} // namespace

// The sections add their terms so that the last output joins last. That changes only the
// rounding: at rest, through their block paths, the SSM2044 and the Chebyshev filter stay
// within -120 dBFS of the same sections added left to right. Where a resonant section raises
// its own rounding above that (the direct form raises it by about the square of rate over
// cutoff), the two orders differ by that rounding, and the rearranged one must then be no
// farther from the exact sums than the left-to-right order is.
TEST (VoiceFilterSections, RearrangedSectionsStayWithinRoundingOfTheLeftToRightOrder)
{
    for (const auto sampleRate : { 26040.0, 48000.0 })
    {
        const auto length = static_cast<int> (sampleRate * 0.5);
        // A cutoff of 20,000 Hz is limited to 11,718 Hz at the lower rate but used as it stands at
        // 48 kHz, where the limit is 21,600 Hz.
        for (const auto& [cutoff, resonance] : { std::pair { 200.0f, 1.0f }, std::pair { 700.0f, 20.0f }, std::pair { 3000.0f, 3.2f }, std::pair { 20000.0f, 20.0f } })
        {
            SCOPED_TRACE (testing::Message() << "SSM2044 at " << cutoff << " Hz, resonance " << resonance << ", " << sampleRate << " Hz");
            Ssm2044Filter filter;
            filter.prepare (sampleRate);
            // Amount 0 keeps the cutoff fixed, as ssmSection assumes.
            filter.setParams (cutoff, resonance, 0.0f);
            auto left = sawAndNoise (sampleRate, length, 5), right = sawAndNoise (sampleRate, length, 6);
            // The block call overwrites its buffers, so the references need copies of the input.
            const auto inputLeft = left, inputRight = right;
            filter.processBlock (left.data(), right.data(), length);

            tulo::test::RoundingDistances distances;
            for (const auto* channel : { &left, &right })
            {
                const auto& input = channel == &left ? inputLeft : inputRight;
                // The two sections share coefficients but each needs its own memory, so the copies
                // are taken before any sample has run.
                auto first = ssmSection (sampleRate, cutoff, resonance), second = first;
                auto exactFirst = first.exact(), exactSecond = first.exact();
                for (size_t i = 0; i < input.size(); ++i)
                    distances.add ((*channel)[i], second.process (first.process (input[i], true), true) * Ssm2044Filter::outputGain,
                                   exactSecond.process (exactFirst.process (input[i], true), true) * Ssm2044Filter::outputGain);
            }
            distances.expectWithinRounding();
        }

        for (int preset = 1; preset <= ChebyshevFilter::numPresets; ++preset)
            for (const auto brightness : { 0.5, 1.6 })
            {
                SCOPED_TRACE (testing::Message() << "Chebyshev preset " << preset << ", brightness " << brightness << ", " << sampleRate << " Hz");
                ChebyshevFilter filterLeft, filterRight;
                for (auto* filter : { &filterLeft, &filterRight })
                {
                    filter->prepare (sampleRate);
                    filter->setPreset (preset);
                    filter->setBrightness (brightness);
                }
                auto left = sawAndNoise (sampleRate, length, 7), right = sawAndNoise (sampleRate, length, 8);
                const auto inputLeft = left, inputRight = right;
                ChebyshevFilter::processStereoBlock (filterLeft, filterRight, left.data(), right.data(), length);

                tulo::test::RoundingDistances distances;
                for (const auto* channel : { &left, &right })
                {
                    const auto& input = channel == &left ? inputLeft : inputRight;
                    // New sections for each channel start from silence; reusing them would carry
                    // the left channel's memory into the right.
                    auto sections = chebyshevSections (sampleRate, preset, brightness);
                    auto exactFirst = sections[0].exact(), exactSecond = sections[1].exact();
                    for (size_t i = 0; i < input.size(); ++i)
                        distances.add ((*channel)[i], sections[1].process (sections[0].process (input[i], false), false),
                                       exactSecond.process (exactFirst.process (input[i], false), false));
                }
                distances.expectWithinRounding();
            }
    }
}
