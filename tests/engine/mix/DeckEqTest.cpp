/*
 * Checks what a deck's EQ does to steady tones, to noise with flat knobs, and to its knobs during
 * a glide. gainAt runs one second of sine through the EQ and returns the level change in dB. Knobs
 * go from 0 to 1 with 0.5 as flat; setKnobTarget glides there while setKnobNow jumps, so gainAt
 * measures only the second half, when a glide has ended.
 */
#include "engine/mix/DeckEq.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using tulo::DeckEq;
using Band = DeckEq::Band;
namespace test = tulo::test;

namespace
{
constexpr double rate = 26040.0;

// The level change in dB that the EQ gives a steady tone, in blocks of 256.
double gainAt (DeckEq& eq, double frequency, double sampleRate = rate)
{
    const auto length = (int) sampleRate;
    const auto sine = test::makeSine (frequency, sampleRate, length, 0.25f);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.copyFrom (0, 0, sine.data(), length);
    buffer.copyFrom (1, 0, sine.data(), length);
    for (int start = 0; start < length; start += 256)
    {
        const auto n = juce::jmin (256, length - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
        eq.process (block, n);
    }
    const auto measured = test::toneAmplitude (buffer.getReadPointer (1, length / 2), length / 2, sampleRate, frequency);
    return 20.0 * std::log10 (measured / 0.25);
}
} // namespace

TEST (DeckEq, TheMidKnobCutsDeepAndBoostsGently)
{
    struct Case
    {
        float knob;
        double decibels;
    };
    // 48 dB per unit of knob below the middle and 12 above: 0.25 gives −0.25 × 48 = −12 dB, and
    // 0.75 gives 0.25 × 12 = 3 dB.
    for (const auto& c : { Case { 0.0f, -24.0 }, Case { 0.25f, -12.0 }, Case { 0.5f, 0.0 }, Case { 0.75f, 3.0 }, Case { 1.0f, 6.0 } })
    {
        EXPECT_FLOAT_EQ (DeckEq::knobToDecibels (c.knob), (float) c.decibels);

        DeckEq eq;
        eq.prepare (rate);
        eq.setKnobTarget (Band::mid, c.knob); // reaches the knob after 25 ms, well before the measurement
        EXPECT_NEAR (gainAt (eq, 1000.0), c.decibels, 0.05) << "knob " << c.knob;
    }
}

TEST (DeckEq, FlatKnobsLeaveTheSignalAlone)
{
    DeckEq eq;
    eq.prepare (rate);
    const auto noise = test::makeNoise (2048, 0.8f);
    juce::AudioBuffer<float> buffer (1, 2048);
    buffer.copyFrom (0, 0, noise.data(), 2048);
    eq.process (buffer, 2048);
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), noise[(size_t) i], 1.0e-5f);
}

TEST (DeckEq, TheHighShelfCutsAboveItsCornerWhichFollowsTheRate)
{
    DeckEq eq;
    eq.prepare (rate);
    eq.setKnobNow (Band::hi, 0.0f);
    EXPECT_LT (gainAt (eq, 10000.0), -22.0);
    EXPECT_GT (gainAt (eq, 200.0), -0.5);

    DeckEq slow;
    slow.prepare (6000.0);
    // 2940 Hz is 0.49 × 6000, just under the Nyquist limit of 3000 Hz; the low band's 120 Hz fits
    // below it and stays.
    EXPECT_FLOAT_EQ (slow.getBandFrequency (Band::hi), 2940.0f);
    EXPECT_FLOAT_EQ (slow.getBandFrequency (Band::low), 120.0f);
}

TEST (DeckEq, AKnobJumpGlidesOver25Milliseconds)
{
    DeckEq eq;
    eq.prepare (rate);
    eq.setKnobTarget (Band::low, 1.0f);

    // The knob steps a 64-sample cell at a time: 217 samples reach into the fourth cell.
    juce::AudioBuffer<float> silence (2, 217);
    silence.clear();
    eq.process (silence, 217);
    // The knob reads as at the end of the cell under way, sample 256, not as at sample 217: 0.5 +
    // 0.5 × 256 / 651 is about 0.697.
    EXPECT_NEAR (eq.getKnob (Band::low), 0.5f + 0.5f * 256.0f / 651.0f, 1.0e-5f);
    eq.process (silence, 434);
    EXPECT_FLOAT_EQ (eq.getKnob (Band::low), 1.0f); // 651 samples: arrived
}
