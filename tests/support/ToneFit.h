#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace tulo::test
{
/** A tone's least-squares fit: its amplitude, and everything else (harmonics, images,
    noise) against it in dB, which is THD+N. */
struct ToneFit
{
    double amplitude = 0.0;
    double residualDb = 0.0;
};

/** Fits a sine of exactly `hz` to the output from `skip` on. Header-only, so that the
    benchmarks measure the same way as the tests. */
inline ToneFit fitTone (const std::vector<float>& output, double sampleRate, double hz, size_t skip)
{
    double ss = 0.0, cc = 0.0, sc = 0.0, ys = 0.0, yc = 0.0;
    for (size_t i = skip; i < output.size(); ++i)
    {
        const auto w = juce::MathConstants<double>::twoPi * hz * (double) i / sampleRate;
        const auto s = std::sin (w), c = std::cos (w);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += output[i] * s;
        yc += output[i] * c;
    }
    const auto det = ss * cc - sc * sc;
    const auto a = (ys * cc - yc * sc) / det;
    const auto b = (yc * ss - ys * sc) / det;
    double fundamental = 0.0, residual = 0.0;
    for (size_t i = skip; i < output.size(); ++i)
    {
        const auto w = juce::MathConstants<double>::twoPi * hz * (double) i / sampleRate;
        const auto fit = a * std::sin (w) + b * std::cos (w);
        fundamental += fit * fit;
        residual += (output[i] - fit) * (output[i] - fit);
    }
    return { std::sqrt (a * a + b * b), 10.0 * std::log10 ((residual + 1.0e-30) / fundamental) };
}
} // namespace tulo::test
