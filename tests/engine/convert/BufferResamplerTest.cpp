/*
 * Resamples whole buffers between several rates and checks length, onset and pitch, then the
 * inputs that give no result. The source is a quarter second of silence, half a second of tone and
 * silence again, so a delay left in the output would show as a late onset.
 */
#include "engine/convert/BufferResampler.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

TEST (BufferResampler, AWholeBufferKeepsItsPitchLengthAndTiming)
{
    const struct
    {
        double from, to;
    } cases[] { { 44100.0, 26040.0 }, { 8000.0, 26040.0 }, { 32000.0, 48000.0 } };

    for (const auto& c : cases)
    {
        const auto length = static_cast<int> (c.from); // one second
        juce::AudioBuffer<float> source (2, length);
        source.clear();
        const auto tone = tulo::test::makeSine (440.0, c.from, length / 2, 0.5f);
        for (int ch = 0; ch < 2; ++ch)
            source.copyFrom (ch, length / 4, tone.data(), (int) tone.size()); // silence, tone, silence

        const auto result = tulo::resampleWholeBuffer (source, c.from, c.to);
        ASSERT_NE (result, nullptr);
        EXPECT_EQ (result->getNumSamples(), static_cast<int> (c.to));

        // At 44100 to 26040 Hz the tone starts at input sample 11025 and should appear near output
        // sample 6510.
        const auto onset = tulo::test::firstAbove (result->getReadPointer (0), result->getNumSamples(), 0.05f);
        EXPECT_NEAR (onset, c.to / 4, 4.0) << c.from << " → " << c.to << ": the converter's delay is taken out";
        // Starts at 0.3 s, past the onset, and 4096 samples end well before the tone stops at 0.75
        // s.
        EXPECT_NEAR (tulo::test::dominantFrequency (result->getReadPointer (1, (int) (c.to * 0.3)), 4096, c.to), 440.0, 2.0);
    }

    juce::AudioBuffer<float> empty;
    EXPECT_EQ (tulo::resampleWholeBuffer (empty, 44100.0, 26040.0), nullptr);
    juce::AudioBuffer<float> some (1, 10);
    some.clear();
    EXPECT_EQ (tulo::resampleWholeBuffer (some, 0.0, 26040.0), nullptr);
    // Truncating 10 * 26040 / 26040.05 would give 9 samples, so the 10 shows that nearly equal
    // rates skip the conversion.
    EXPECT_EQ (tulo::resampleWholeBuffer (some, 26040.05, 26040.0)->getNumSamples(), 10) << "a plain copy";
}
