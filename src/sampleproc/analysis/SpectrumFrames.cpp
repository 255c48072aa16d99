/*
 * Builds the inputs and magnitudes for spectral analysis: a mono mix, a window, and a real FFT
 * whose frame the caller fills between `prepareFrame` and `transform`, both working on one shared
 * buffer.
 */
#include "sampleproc/analysis/SpectrumFrames.h"

#include <algorithm>
#include <cmath>

namespace tulo::analysisDsp
{
std::vector<float> monoMix (const juce::AudioBuffer<float>& buffer, int count)
{
    const int channels = buffer.getNumChannels();
    std::vector<float> mono (static_cast<size_t> (std::max (0, count)), 0.0f);
    if (channels <= 0)
        return mono;

    const float scale = 1.0f / static_cast<float> (channels);
    for (int c = 0; c < channels; ++c)
    {
        const float* in = buffer.getReadPointer (c);
        for (int i = 0; i < count; ++i)
            mono[static_cast<size_t> (i)] += in[i];
    }
    for (auto& v : mono)
        v *= scale;
    return mono;
}

std::vector<float> symmetricHann (int n)
{
    std::vector<float> window (static_cast<size_t> (std::max (0, n)), 1.0f);
    // At n = 1 the formula would divide by n - 1 = 0, so lengths 0 and 1 leave here.
    if (n < 2)
        return window;
    for (int i = 0; i < n; ++i)
        window[static_cast<size_t> (i)] = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (n - 1)));
    return window;
}

// `work` is sized from `n`, so `n` must stay declared first; JUCE's real transform needs 2n floats
// in place.
MagnitudeSpectrum::MagnitudeSpectrum (int order)
    : n (1 << order), fft (order), work (static_cast<size_t> (2 * n), 0.0f)
{
}

float* MagnitudeSpectrum::prepareFrame()
{
    std::fill (work.begin(), work.end(), 0.0f);
    return work.data();
}

const float* MagnitudeSpectrum::transform()
{
    fft.performRealOnlyForwardTransform (work.data(), true);
    // The transform leaves interleaved (re, im) pairs for bins 0..n/2.
    for (int k = 0; k <= n / 2; ++k)
    {
        // Packing in place is sound because bin k is written at or below the pair at 2k that it
        // was read from.
        const float re = work[static_cast<size_t> (2 * k)];
        const float im = work[static_cast<size_t> (2 * k + 1)];
        work[static_cast<size_t> (k)] = std::sqrt (re * re + im * im);
    }
    return work.data();
}
} // namespace tulo::analysisDsp
