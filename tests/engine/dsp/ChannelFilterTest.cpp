#include "engine/dsp/ChannelFilter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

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
