#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace tulo::analysisDsp
{
/** The float mean of all channels, sample by sample: the sum in channel order times
    (1 / channel count). Length `count`, which must not exceed the buffer's. */
std::vector<float> monoMix (const juce::AudioBuffer<float>& buffer, int count);

/** Symmetric Hann window of length n: w[i] = 0.5 - 0.5 cos (2 pi i / (n - 1)). */
std::vector<float> symmetricHann (int n);

/** One real FFT of a fixed order with its working buffer, made per analysis call. */
class MagnitudeSpectrum
{
public:
    explicit MagnitudeSpectrum (int order);

    int size() const noexcept { return n; }

    /** The frame to fill: `size()` samples, cleared before each use by `prepareFrame`. */
    float* prepareFrame();

    /** Turns the prepared frame into magnitudes; bins 0..size() / 2 are valid afterwards. */
    const float* transform();

private:
    int n;
    juce::dsp::FFT fft;
    std::vector<float> work;
};
} // namespace tulo::analysisDsp
