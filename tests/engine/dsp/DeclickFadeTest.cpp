/*
 * Checks the gain curve and the states of a short fade against clicks. A fade is prepared with a
 * rate and a length, started, and then advanced one sample by each nextGain call, so the tests
 * read the curve as a list of gains. They follow it from idle through a fade-in to open, and
 * through a fade-out to done, including a fade-out that starts half way up.
 */
#include "engine/dsp/DeclickFade.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <vector>

using tulo::DeclickFade;

namespace
{
// Reading moves the fade on, so tests also call this just to run a fade to its end.
std::vector<float> gains (DeclickFade& fade, int count)
{
    std::vector<float> out;
    for (int i = 0; i < count; ++i)
        out.push_back (fade.nextGain());
    return out;
}
} // namespace

TEST (DeclickFade, LengthFollowsTheRateWithinHalfToThreeMilliseconds)
{
    struct Case
    {
        double rate, ms;
        int length;
    };
    // The time is held to 0.5–3 ms before it becomes samples: 0.1 ms counts as 0.5 ms, or 13.02
    // samples, giving 13. At 100 Hz, 1 ms is a tenth of a sample, and the length is held at 1.
    for (const auto& c : { Case { 26040.0, 1.0, 26 }, Case { 26040.0, 1.5, 39 }, Case { 26040.0, 0.1, 13 },
                           Case { 26040.0, 10.0, 78 }, Case { 48000.0, 3.0, 144 }, Case { 100.0, 1.0, 1 } })
    {
        DeclickFade fade;
        fade.prepare (c.rate, c.ms);
        EXPECT_EQ (fade.getLength(), c.length) << c.rate << " Hz, " << c.ms << " ms";
    }
}

TEST (DeclickFade, FadeInRisesFromSilenceToUnityWithinItsLength)
{
    DeclickFade fade;
    fade.prepare (26040.0, 1.0);
    fade.startFadeIn();

    const auto g = gains (fade, 40);
    EXPECT_EQ (g[0], 0.0f);
    for (int i = 1; i < 25; ++i)
    {
        EXPECT_GT (g[static_cast<size_t> (i)], g[static_cast<size_t> (i) - 1]);
        EXPECT_LT (g[static_cast<size_t> (i)], 1.0f);
    }
    // A fade of 26 samples has indices 0 to 25, so its last sample is already exactly 1.
    for (int i = 25; i < 40; ++i)
        EXPECT_EQ (g[static_cast<size_t> (i)], 1.0f) << i;
    EXPECT_EQ (fade.getState(), DeclickFade::State::open);
}

TEST (DeclickFade, FadeOutFromAHalfDoneFadeInFallsWithoutAStep)
{
    DeclickFade fade;
    fade.prepare (26040.0, 1.5);
    fade.startFadeIn();
    auto g = gains (fade, 20);
    const auto reached = g.back();
    EXPECT_GT (reached, 0.3f);
    EXPECT_LT (reached, 0.7f);

    fade.startFadeOut();
    const auto down = gains (fade, 45);
    // The fall starts by repeating the last gain given out, so there is no jump at the join.
    EXPECT_FLOAT_EQ (down[0], reached);
    // The steepest step of a 39-sample raised cosine is about π / 2 / 38 = 0.041, so the limit of
    // 0.05 leaves no room for a jump.
    g.insert (g.end(), down.begin(), down.end());

    // The whole gain curve, as a signal, moves by no more than one raised-cosine step.
    EXPECT_LT (tulo::test::maxStep (g.data(), static_cast<int> (g.size())), 0.05f);
    for (int i = 38; i < 45; ++i)
        EXPECT_EQ (down[static_cast<size_t> (i)], 0.0f) << i;
    EXPECT_EQ (fade.getState(), DeclickFade::State::done);
    EXPECT_FALSE (fade.isActive());
}

TEST (DeclickFade, FadeOutDoesNothingWhenIdleOrDone)
{
    DeclickFade fade;
    fade.prepare (26040.0, 1.5);
    fade.startFadeOut();
    EXPECT_EQ (fade.getState(), DeclickFade::State::idle);
    EXPECT_EQ (fade.nextGain(), 0.0f);

    fade.startFadeIn();
    // 50 samples outlast the 39 of the fade, so it is fully open here, and done after the next
    // run.
    gains (fade, 50);
    fade.startFadeOut();
    gains (fade, 50);
    fade.startFadeOut();
    EXPECT_EQ (fade.getState(), DeclickFade::State::done);
    EXPECT_EQ (fade.nextGain(), 0.0f);
}

TEST (DeclickFade, RaisedCosineHalvesAtTheMiddle)
{
    EXPECT_FLOAT_EQ (DeclickFade::raisedCosine (5.0f, 10.0f, true), 0.5f);
    EXPECT_FLOAT_EQ (DeclickFade::raisedCosine (5.0f, 10.0f, false), 0.5f);
    // A length below one sample gives the end value at once, so there is no division by a tiny
    // length.
    EXPECT_EQ (DeclickFade::raisedCosine (0.0f, 0.5f, true), 1.0f);
    EXPECT_EQ (DeclickFade::raisedCosine (0.0f, 0.5f, false), 0.0f);
    EXPECT_EQ (DeclickFade::raisedCosine (20.0f, 10.0f, true), 1.0f);
}
