/*
 * Builds repeatable synthetic signals whose tempo, pitch or onset is known in advance, so that
 * analysis results can be checked against numbers. Two of the generators return a new buffer,
 * while the third mixes into one the caller already has. They share no state, and each takes its
 * own sample rate, which must match the one given to the analysis.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <initializer_list>

namespace tulo::test
{
/** Short decaying clicks every `periodSeconds`, the first at 0. */
inline juce::AudioBuffer<float> clickTrain (double periodSeconds, double seconds, double rate = 44100.0, int channels = 1)
{
    const auto length = static_cast<int> (seconds * rate);
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    // The period must be above zero or the loop never ends.
    for (double t = 0.0; t < seconds; t += periodSeconds)
    {
        // Rounded from the running time for each click, so rounding errors don't add up: 0.25 s at
        // 44100 Hz gives 0, 11025, 22050.
        const auto start = static_cast<int> (std::lround (t * rate));
        // A click near the end is cut off at the buffer's length.
        for (int i = 0; i < 64 && start + i < length; ++i)
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, start + i, (i % 2 == 0 ? 1.0f : -1.0f) * std::exp (-i / 16.0f));
    }
    return buffer;
}

/** Equal-level sines, mono, scaled so that the sum stays below full scale. */
inline juce::AudioBuffer<float> sines (std::initializer_list<double> frequencies, double seconds, double rate = 44100.0)
{
    const auto length = static_cast<int> (seconds * rate);
    juce::AudioBuffer<float> buffer (1, length);
    // Three sines get 0.3 each, so even coinciding peaks reach only 0.9. The list must not be
    // empty, as the division would give infinity.
    const float gain = 0.9f / static_cast<float> (frequencies.size());
    for (int i = 0; i < length; ++i)
    {
        double sum = 0.0;
        for (auto f : frequencies)
            sum += std::sin (juce::MathConstants<double>::twoPi * f * i / rate);
        buffer.setSample (0, i, gain * static_cast<float> (sum));
    }
    return buffer;
}

/** Adds a noise burst that starts at `startSample` and decays with the time constant. */
inline void addBurst (juce::AudioBuffer<float>& buffer, int startSample, float amplitude, double tauSeconds, double rate = 44100.0, int seed = 1)
{
    juce::Random random (seed);
    const auto tau = tauSeconds * rate;
    for (int i = startSample; i < buffer.getNumSamples(); ++i)
    {
        const auto gain = amplitude * static_cast<float> (std::exp (-(i - startSample) / tau));
        // Ends the burst once it is inaudible, about 11.5 time constants in for an amplitude of 1.
        // A negative amplitude would stop here at once.
        if (gain < 1e-5f)
            break;
        const float noise = random.nextFloat() * 2.0f - 1.0f;
        // Every channel gets the same noise value, added to what is already there.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.addSample (c, i, gain * noise);
    }
}
} // namespace tulo::test
