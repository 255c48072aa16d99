#include "engine/dsp/ChannelFilter.h"
#include "support/RoundingDistances.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using tulo::ChannelFilter;

namespace
{
constexpr double rate = 26040.0;

struct Rendered
{
    std::vector<float> left, right;
};

/** Runs a stereo signal through the filter; `change` (if set) runs before sample `changeAt`. */
Rendered run (ChannelFilter& filter, const std::vector<float>& input, int changeAt = -1,
              const std::function<void()>& change = {})
{
    Rendered out { input, input };
    for (size_t i = 0; i < input.size(); ++i)
    {
        if (static_cast<int> (i) == changeAt && change)
            change();
        filter.process (out.left[i], out.right[i]);
    }
    return out;
}

ChannelFilter makeFilter (int mode, float cutoff, float resonance = 0.707f, double sampleRate = rate)
{
    ChannelFilter filter;
    filter.prepare (sampleRate);
    filter.configure (true, mode, cutoff, resonance);
    filter.reset();
    return filter;
}

double levelAt (ChannelFilter filter, double frequency)
{
    const auto out = run (filter, tulo::test::makeSine (frequency, rate, 8192, 0.5f));
    return tulo::test::toneAmplitude (out.left.data() + 4096, 4096, rate, frequency) / 0.5;
}
} // namespace

TEST (ChannelFilter, ModesPassAndRejectAsNamed)
{
    struct Case
    {
        int mode;
        double frequency;
        bool passes;
    };
    for (const auto& c : { Case { ChannelFilter::lowPass, 100.0, true }, Case { ChannelFilter::lowPass, 8000.0, false },
                           Case { ChannelFilter::highPass, 100.0, false }, Case { ChannelFilter::highPass, 8000.0, true },
                           Case { ChannelFilter::notch, 1000.0, false }, Case { ChannelFilter::notch, 100.0, true },
                           Case { ChannelFilter::notch, 8000.0, true } })
    {
        const auto level = levelAt (makeFilter (c.mode, 1000.0f), c.frequency);
        if (c.passes)
            EXPECT_NEAR (level, 1.0, 0.05) << "mode " << c.mode << " at " << c.frequency;
        else
            EXPECT_LT (level, 0.06) << "mode " << c.mode << " at " << c.frequency;
    }
}

TEST (ChannelFilter, CutoffIsLimitedByTheRate)
{
    const auto noise = tulo::test::makeNoise (3000, 0.5f, 11);
    struct Case
    {
        double sampleRate;
        float asked, limit;
    };
    for (const auto& c : { Case { 26040.0, 18000.0f, 11718.0f }, Case { 48000.0, 22000.0f, 20000.0f }, Case { 26040.0, 5.0f, 20.0f } })
    {
        auto asked = makeFilter (ChannelFilter::lowPass, c.asked, 2.0f, c.sampleRate);
        auto limit = makeFilter (ChannelFilter::lowPass, c.limit, 2.0f, c.sampleRate);
        EXPECT_EQ (run (asked, noise).left, run (limit, noise).left) << c.asked << " Hz at " << c.sampleRate;
    }

    auto low = makeFilter (ChannelFilter::highPass, 500.0f, 0.1f);
    auto lowLimit = makeFilter (ChannelFilter::highPass, 500.0f, 0.5f);
    EXPECT_EQ (run (low, noise).left, run (lowLimit, noise).left);
    auto high = makeFilter (ChannelFilter::highPass, 500.0f, 30.0f);
    auto highLimit = makeFilter (ChannelFilter::highPass, 500.0f, 12.0f);
    EXPECT_EQ (run (high, noise).left, run (highLimit, noise).left);
}

TEST (ChannelFilter, ModeChangeCrossfadesWithoutAClick)
{
    auto filter = makeFilter (ChannelFilter::lowPass, 1000.0f);
    const auto tone = tulo::test::makeSine (1000.0, rate, 4000, 0.5f);
    const auto out = run (filter, tone, 2000, [&]
                          { filter.configure (true, ChannelFilter::highPass, 1000.0f, 0.707f); });

    // At the cutoff both outputs have the same level but opposite phase: a jump would step by ~0.7.
    EXPECT_LT (tulo::test::maxStep (out.left.data() + 1000, 3000), 0.45f);
    EXPECT_EQ (out.left, out.right);
}

TEST (ChannelFilter, DisablingFadesOutThenPassesTheInputExactly)
{
    auto filter = makeFilter (ChannelFilter::lowPass, 300.0f);
    const auto tone = tulo::test::makeSine (3000.0, rate, 6000, 0.5f);
    const auto out = run (filter, tone, 2000, [&]
                          { filter.configure (false, ChannelFilter::lowPass, 300.0f, 0.707f); });

    EXPECT_LT (tulo::test::peak (out.left.data() + 1500, 500), 0.05f);
    // The input comes back over about 5 ms (130 samples), not at once, and then bit-exact.
    EXPECT_LT (tulo::test::peak (out.left.data() + 2000, 30), 0.25f);
    EXPECT_GT (tulo::test::peak (out.left.data() + 2500, 200), 0.47f);
    for (int i = 3500; i < 6000; ++i)
        ASSERT_EQ (out.left[static_cast<size_t> (i)], tone[static_cast<size_t> (i)]) << i;
}

TEST (ChannelFilter, CutoffChangeGlides)
{
    auto filter = makeFilter (ChannelFilter::lowPass, 200.0f, 4.0f);
    const auto noise = tulo::test::makeNoise (6000, 0.3f, 5);
    const auto glided = run (filter, noise, 2000, [&]
                             { filter.configure (true, ChannelFilter::lowPass, 8000.0f, 4.0f); });

    auto jumped = makeFilter (ChannelFilter::lowPass, 8000.0f, 4.0f);
    const auto target = run (jumped, noise);

    // Right after the change the sound is still dark; 200 ms later it is the new filter's.
    EXPECT_LT (tulo::test::rms (glided.left.data() + 2000, 100), 0.5f * tulo::test::rms (target.left.data() + 2000, 100));
    EXPECT_NEAR (tulo::test::rms (glided.left.data() + 5000, 1000), tulo::test::rms (target.left.data() + 5000, 1000), 0.01f);
}

TEST (ChannelFilter, ZeroRatePreparesAsFortyFourPointOneKilohertz)
{
    const auto noise = tulo::test::makeNoise (1000, 0.5f, 2);
    auto zero = makeFilter (ChannelFilter::lowPass, 800.0f, 1.0f, 0.0);
    auto standard = makeFilter (ChannelFilter::lowPass, 800.0f, 1.0f, 44100.0);
    EXPECT_EQ (run (zero, noise).left, run (standard, noise).left);
}

namespace
{
/** The filter's step as it was written before its state update was multiplied out:
    2·band − ic1 and 2·low − ic2, settled at the given cutoff and resonance. Kept here as the
    reference the rearranged update is held to. */
template <typename Sample>
struct TrapezoidalReference
{
    TrapezoidalReference (int filterMode, float cutoff, float resonance, double sampleRate) : mode (filterMode)
    {
        const auto fc = std::exp2 (std::log2 (std::min ({ cutoff, static_cast<float> (0.45 * sampleRate), 20000.0f })));
        const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * fc / sampleRate));
        k = 1.0f / resonance;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    Sample process (Sample x) noexcept
    {
        const auto d = x - ic2;
        const auto band = a1 * ic1 + a2 * d;
        const auto low = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        const auto high = x - k * band - low;
        return mode == ChannelFilter::lowPass ? low : mode == ChannelFilter::highPass ? high
                                                                                      : high + low;
    }

    int mode;
    float k, a1, a2, a3;
    Sample ic1 = 0, ic2 = 0;
};
} // namespace

// The state update is multiplied out so that each state waits on the last for fewer steps.
// Only the rounding changes: settled, through the block path, every mode at low, middle and
// high cutoffs and at both ends of the resonance stays within -120 dBFS of the update as it
// was written before, or, where the resonance raises that form's own rounding above it, no
// farther from the exact update than that form is.
TEST (ChannelFilter, MultipliedOutUpdateStaysWithinRoundingOfTheTrapezoidalForm)
{
    for (const auto sampleRate : { 26040.0, 48000.0 })
        for (const auto mode : { ChannelFilter::lowPass, ChannelFilter::highPass, ChannelFilter::notch })
            for (const auto cutoff : { 40.0f, 700.0f, 6000.0f, 11000.0f })
                for (const auto resonance : { 0.5f, 0.707f, 12.0f })
                {
                    SCOPED_TRACE (testing::Message() << "mode " << mode << " at " << cutoff << " Hz, resonance " << resonance << ", "
                                                     << sampleRate << " Hz");
                    auto filter = makeFilter (mode, cutoff, resonance, sampleRate);
                    const auto length = static_cast<int> (sampleRate * 0.5);
                    auto left = tulo::test::makeNoise (length, 0.5f, 21), right = tulo::test::makeNoise (length, 0.5f, 22);
                    for (int i = 0; i < length; ++i)
                        left[static_cast<size_t> (i)] += 0.4f * static_cast<float> (std::fmod (i * 90.0 / sampleRate, 1.0) * 2.0 - 1.0);
                    const auto inputLeft = left, inputRight = right;
                    filter.processBlock (left.data(), right.data(), length);

                    tulo::test::RoundingDistances distances;
                    for (const auto* channel : { &left, &right })
                    {
                        const auto& input = channel == &left ? inputLeft : inputRight;
                        TrapezoidalReference<float> former (mode, cutoff, resonance, sampleRate);
                        TrapezoidalReference<double> exact (mode, cutoff, resonance, sampleRate);
                        for (size_t i = 0; i < input.size(); ++i)
                            distances.add ((*channel)[i], former.process (input[i]), exact.process (input[i]));
                    }
                    distances.expectWithinRounding();
                }
}
