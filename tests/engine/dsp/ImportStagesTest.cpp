/*
 * Checks the stages that colour imported audio: a slight expansion, and a noise floor with clock
 * tones added to the signal. Feeding silence leaves only what a stage adds, which is then measured
 * as a level or as the amplitude of single tones. The noise stage must be configured with a rate
 * and its two switches before it processes.
 */
#include "engine/dsp/InputSaturation.h"
#include "engine/dsp/NoiseFloorAndClockBleed.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using tulo::NoiseFloorAndClockBleed;

namespace
{
constexpr double rate = 26040.0;

juce::AudioBuffer<float> silence (int channels, int length)
{
    // A new buffer's samples are undefined until they are cleared.
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    return buffer;
}
} // namespace

TEST (InputSaturation, ExpandsSlightlyWithAnOffsetAwayFromZero)
{
    tulo::InputSaturation saturation;
    juce::AudioBuffer<float> buffer (2, 3);
    const float in[] = { 1.0f, -1.0f, 0.0f };
    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, in, 3);

    saturation.process (buffer);
    EXPECT_EQ (buffer.getSample (0, 0), 1.0f); // off: untouched

    // The same buffer can be used again because the disabled pass left it as it was.
    saturation.setEnabled (true);
    saturation.process (buffer);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_FLOAT_EQ (buffer.getSample (ch, 0), 1.00046f);
        EXPECT_FLOAT_EQ (buffer.getSample (ch, 1), -1.00046f);
        // The offset takes the sign of the sample, and zero has none, so silence stays exactly
        // silent.
        EXPECT_EQ (buffer.getSample (ch, 2), 0.0f);
    }
}

TEST (NoiseFloorAndClockBleed, NoiseAloneSitsAtMinusSeventyDecibels)
{
    NoiseFloorAndClockBleed stage;
    stage.configure (rate, true, false);
    auto buffer = silence (2, 16384);
    stage.process (buffer);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (tulo::test::toDecibels (tulo::test::rms (buffer, ch)), -70.0f, 0.5f);

    // Every channel sample takes the next table entry, so left and right differ.
    EXPECT_NE (buffer.getSample (0, 0), buffer.getSample (1, 0));
    // Entries are dealt out across channels first: entry 0 goes to the left and entry 1 to the
    // right of the first sample. The factor is −70 dB, 10^(−70/20).
    EXPECT_FLOAT_EQ (buffer.getSample (1, 0), stage.getNoiseTable()[1] * 0.00031623f);
}

TEST (NoiseFloorAndClockBleed, BleedAloneIsThreeFaintTones)
{
    NoiseFloorAndClockBleed stage;
    stage.configure (rate, false, true);
    // One second of samples, so that the tones fit a whole number of cycles, or very nearly, and
    // don't leak into each other's measurement.
    auto buffer = silence (1, 26040);
    stage.process (buffer);

    const auto* samples = buffer.getReadPointer (0);
    struct Tone
    {
        double frequency, amplitude;
    };
    for (const auto& tone : { Tone { 1150.0, 0.00015 }, Tone { rate * 0.25, 0.00008 }, Tone { rate * 0.499, 0.00006 } })
        EXPECT_NEAR (tulo::test::toneAmplitude (samples, 26040, rate, tone.frequency), tone.amplitude, tone.amplitude * 0.05)
            << tone.frequency;

    // At a low rate the tones at and above half the rate stay off.
    stage.configure (2000.0, false, true);
    // Half the rate is now 1000 Hz: the 1150 Hz tone must vanish, while the one at a quarter of
    // the rate moves to 500 Hz and keeps its amplitude.
    auto low = silence (1, 2000);
    stage.process (low);
    EXPECT_NEAR (tulo::test::toneAmplitude (low.getReadPointer (0), 2000, 2000.0, 1150.0), 0.0, 1.0e-6);
    EXPECT_NEAR (tulo::test::toneAmplitude (low.getReadPointer (0), 2000, 2000.0, 500.0), 0.00008, 0.00001);
}

TEST (NoiseFloorAndClockBleed, SameInputGivesTheSameOutputAndOffChangesNothing)
{
    // A fresh stage for each run, so equal output shows that the noise doesn't depend on anything
    // outside the object.
    const auto once = []
    {
        NoiseFloorAndClockBleed stage;
        stage.configure (rate, true, true);
        auto buffer = silence (2, 5000);
        stage.process (buffer);
        return buffer;
    };
    const auto a = once();
    const auto b = once();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));

    NoiseFloorAndClockBleed off;
    off.configure (rate, false, false);
    auto buffer = silence (1, 100);
    // One loud sample among silent ones shows both that the signal passes unchanged and that
    // nothing is added beside it.
    buffer.setSample (0, 3, 0.5f);
    off.process (buffer);
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
    EXPECT_EQ (buffer.getSample (0, 4), 0.0f);
}
