/*
 * Renders tones and noise through the filter and auto-wah effects and checks the level, timing and
 * smoothness of what comes out. Rendering overwrites the buffer it is given, so a test that still
 * needs its input copies it first. Steady gains are measured through gainFor(). The tests of live
 * parameter changes instead split one buffer into two views and set the parameter between the two
 * renders, then compare short windows on either side of the change.
 */
#include "EffectTestSupport.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using namespace tulo;

namespace
{
// Whole samples per millisecond, rounded down from 26.04, so 400 * ms is 10,400 samples, 16 short
// of a true 400 ms.
constexpr int ms = 26;

/** The tone's amplitude in the second half of the render, relative to the input's. */
double gainFor (Effect& effect, double hertz)
{
    // The first half second lets the filter settle. The 13,020 samples measured after it hold
    // hertz / 2 cycles, a whole 50 at 100 Hz.
    auto buffer = test::stereoTone (hertz, 26040, 0.5f);
    test::renderInBlocks (effect, buffer, 512);
    return test::toneAmplitude (buffer.getReadPointer (0, 13020), 13020, test::engineRate, hertz) / 0.5;
}

} // namespace

TEST (FilterEffects, CutoffStopsAtFortyFivePercentOfTheRate)
{
    // 20 kHz at 26,040 Hz is 11,718 Hz: the same filter, 3 dB down there.
    auto limited = test::stereoTone (9000.0, 5000, 0.5f);
    auto exact = limited;
    test::renderInBlocks (*test::preparedEffect (EffectType::filter, { { "cutoff", 20000.0f } }), limited, 512);
    test::renderInBlocks (*test::preparedEffect (EffectType::filter, { { "cutoff", 11718.0f } }), exact, 512);
    EXPECT_TRUE (test::identical (limited, exact));

    auto filter = test::preparedEffect (EffectType::filter, { { "cutoff", 20000.0f } });
    // -3.01 dB is a gain of 1 / sqrt (2), about 0.707, so this pins where the limited cutoff lies,
    // not just that two settings agree.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (gainFor (*filter, 11718.0)), -3.01, 0.1);
}

TEST (FilterEffects, ModesPassAndRemoveWhatTheyShould)
{
    // One tone through one mode, with the range of linear gain allowed; 0.02 is about 34 dB down.
    // The cutoff stays at its default, which the notch row at 1,000 Hz depends on.
    struct Case
    {
        float mode;
        double hertz;
        double minGain, maxGain;
    };
    const Case cases[] = {
        { 0.0f, 100.0, 0.98, 1.02 }, // low-pass below the cutoff
        { 0.0f, 8000.0, 0.0, 0.02 }, // and above it
        { 1.0f, 8000.0, 0.98, 1.02 }, // high-pass above
        { 1.0f, 100.0, 0.0, 0.02 }, // and below
        { 2.0f, 1000.0, 0.0, 0.01 }, // the notch at the cutoff
        { 2.0f, 8000.0, 0.9, 1.02 }, // far above it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " at " + juce::String (c.hertz));
        auto filter = test::preparedEffect (EffectType::filter, { { "mode", c.mode }, { "resonance", 0.5f } });
        const auto gain = gainFor (*filter, c.hertz);
        EXPECT_GE (gain, c.minGain);
        EXPECT_LE (gain, c.maxGain);
    }
}

TEST (FilterEffects, ModeChangesCrossfadeOverTenMilliseconds)
{
    auto filter = test::preparedEffect (EffectType::filter);
    auto buffer = test::stereoTone (100.0, 400 * ms, 0.5f);
    const auto input = buffer;
    const int change = 200 * ms;

    // Both views point into buffer's own memory, so the tone runs on without a gap across the mode
    // change.
    juce::AudioBuffer<float> before (buffer.getArrayOfWritePointers(), 2, 0, change);
    test::renderInBlocks (*filter, before, 512);
    filter->setParam ("mode", 1.0f); // low-pass to high-pass: the 100 Hz tone goes away
    juce::AudioBuffer<float> after (buffer.getArrayOfWritePointers(), 2, change, 400 * ms - change);
    test::renderInBlocks (*filter, after, 512);

    const auto level = test::rms (input, 0, change - 40 * ms, 40 * ms);
    // An instant switch would fail here: 3 ms in, most of the low-pass output must still be heard.
    EXPECT_GT (test::rms (buffer, 0, change, 3 * ms), 0.6f * level);
    EXPECT_LT (test::rms (buffer, 0, change + 50 * ms, 20 * ms), 0.05f * level);
    // The window runs from 100 samples before the change to 300 after it, which covers the whole
    // 260-sample fade. A click would show as a larger step than the tone makes by itself.
    EXPECT_LT (test::maxStep (buffer.getReadPointer (0, change - 100), 400), 1.5f * test::maxStep (input.getReadPointer (0), 400));
}

TEST (FilterEffects, CutoffJumpsGlideInLogFrequency)
{
    auto filter = test::preparedEffect (EffectType::filter, { { "cutoff", 100.0f } });
    auto buffer = test::stereoTone (5000.0, 300 * ms, 0.5f);
    juce::AudioBuffer<float> before (buffer.getArrayOfWritePointers(), 2, 0, 100 * ms);
    test::renderInBlocks (*filter, before, 512);
    filter->setParam ("cutoff", 10000.0f);
    juce::AudioBuffer<float> after (buffer.getArrayOfWritePointers(), 2, 100 * ms, 200 * ms);
    test::renderInBlocks (*filter, after, 512);

    const auto open = test::rms (buffer, 0, 250 * ms, 50 * ms);
    // Halfway from 100 Hz to 10,000 Hz is 1,000 Hz in log frequency but 5,050 Hz on a linear
    // scale. The 5,000 Hz tone must therefore stay quiet at first, be partly through after 30 ms
    // and reach full level by 250 ms.
    EXPECT_LT (test::rms (buffer, 0, 100 * ms, 2 * ms), 0.1f * open);
    EXPECT_GT (test::rms (buffer, 0, 100 * ms + 30 * ms, 5 * ms), 0.2f * open);
    EXPECT_NEAR (open, 0.5f / std::sqrt (2.0f), 0.02f);
}

TEST (FilterEffects, AutoWahWithoutDepthIsAFixedBandPass)
{
    const auto input = test::makeBuffer ({ test::makeNoise (13020, 0.7f, 8), test::makeNoise (13020, 0.7f, 9) });
    auto lfo = input;
    auto envelope = input;
    auto deaf = input;
    test::renderInBlocks (*test::preparedEffect (EffectType::autoWah, { { "depth", 0.0f } }), lfo, 512);
    test::renderInBlocks (*test::preparedEffect (EffectType::autoWah, { { "depth", 0.0f }, { "mode", 1.0f } }), envelope, 512);
    test::renderInBlocks (*test::preparedEffect (EffectType::autoWah, { { "mode", 1.0f }, { "sensitivity", 0.0f } }), deaf, 512);
    EXPECT_TRUE (test::identical (lfo, envelope));
    EXPECT_TRUE (test::identical (lfo, deaf)); // no sensitivity, no sweep

    // Unity at the 600 Hz centre, Q 4: two octaves away about 24 dB down.
    auto fixed = test::preparedEffect (EffectType::autoWah, { { "depth", 0.0f } });
    EXPECT_NEAR (gainFor (*fixed, 600.0), 1.0, 0.01);
    // Clears what the 600 Hz tone left in the filter before the same instance is measured again.
    fixed->reset();
    // For a band-pass of Q 4 at four times its centre: 4 * (4 - 1/4) = 15, and 1 / sqrt (1 + 15 *
    // 15) is about -23.5 dB.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (gainFor (*fixed, 2400.0)), -23.6, 0.5);
}

TEST (FilterEffects, AutoWahSweepsTheBand)
{
    auto wah = test::preparedEffect (EffectType::autoWah, { { "depth", 100.0f }, { "rate", 2.0f } });
    auto buffer = test::stereoTone (600.0, 26040, 0.5f);
    test::renderInBlocks (*wah, buffer, 512);

    auto lowest = 1.0f, highest = 0.0f;
    // Each window is 10 ms, about six cycles of the tone but a fiftieth of the 500 ms sweep, so
    // its level follows the sweep and not the waveform. The first 2,000 samples are left out as
    // start-up.
    for (int start = 2000; start + 260 <= 26040; start += 260)
    {
        const auto level = test::rms (buffer, 0, start, 260);
        lowest = std::fmin (lowest, level);
        highest = std::fmax (highest, level);
    }
    EXPECT_GT (highest, 0.3f);
    EXPECT_LT (lowest, 0.1f * highest);

    EXPECT_FALSE (wah->isParamEnabled (3)); // sensitivity belongs to the envelope mode
    wah->setParam ("mode", 1.0f);
    // The arguments are positions in the effect's parameter list, so reordering that list breaks
    // these checks.
    EXPECT_FALSE (wah->isParamEnabled (1));
    EXPECT_FALSE (wah->isParamEnabled (6));
    EXPECT_TRUE (wah->isParamEnabled (3));
}
