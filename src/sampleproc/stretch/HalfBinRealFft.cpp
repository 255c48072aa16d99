#include "sampleproc/stretch/HalfBinRealFft.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
void HalfBinRealFft::configure (int fftSize)
{
    jassert (fftSize % 2 == 0 && ComplexFft::isSupportedSize (fftSize / 2));
    size = fftSize;
    const auto half = size / 2;
    fft.configure (half);

    const auto pi = juce::MathConstants<double>::pi;
    preRotation.resize (static_cast<size_t> (half));
    for (int j = 0; j < half; ++j)
    {
        const auto angle = -2.0 * pi * j / size;
        preRotation[static_cast<size_t> (j)] = { static_cast<float> (std::cos (angle)), static_cast<float> (std::sin (angle)) };
    }

    combination.resize (static_cast<size_t> (size / 4 + 1));
    for (size_t k = 0; k < combination.size(); ++k)
    {
        const auto angle = -2.0 * pi * (static_cast<double> (k) + 0.5) / size;
        // −i·(cos + i·sin) = sin − i·cos
        combination[k] = { static_cast<float> (std::sin (angle)), static_cast<float> (-std::cos (angle)) };
    }

    packedRe.assign (static_cast<size_t> (half), 0.0f);
    packedIm.assign (static_cast<size_t> (half), 0.0f);
}

void HalfBinRealFft::forward (const float* frame, ComplexFloat* bands) noexcept
{
    const auto half = size / 2;
    auto* re = packedRe.data();
    auto* im = packedIm.data();
    for (int j = 0; j < half; ++j)
    {
        const auto z = ComplexFloat { frame[2 * j], frame[2 * j + 1] } * preRotation[static_cast<size_t> (j)];
        re[j] = z.re;
        im[j] = z.im;
    }

    fft.forward (re, im);

    for (int k = 0; k < half / 2; ++k)
    {
        const auto mirror = half - 1 - k;
        const ComplexFloat low { re[k], im[k] };
        const ComplexFloat high { re[mirror], -im[mirror] }; // conj (Z[M − 1 − k])
        const auto even = (low + high) * 0.5f;
        const auto odd = (low - high) * 0.5f;
        const auto turned = combination[static_cast<size_t> (k)] * odd;
        bands[k] = even + turned;
        bands[mirror] = conj (even - turned);
    }
}

void HalfBinRealFft::inverse (const ComplexFloat* bands, float* frame) noexcept
{
    const auto half = size / 2;
    auto* re = packedRe.data();
    auto* im = packedIm.data();
    for (int k = 0; k < half / 2; ++k)
    {
        const auto mirror = half - 1 - k;
        const auto high = conj (bands[mirror]);
        const auto even = bands[k] + high;
        const auto odd = mulConj (bands[k] - high, combination[static_cast<size_t> (k)]);
        const auto low = even + odd;
        const auto top = conj (even - odd);
        re[k] = low.re;
        im[k] = low.im;
        re[mirror] = top.re;
        im[mirror] = top.im;
    }

    fft.inverse (re, im);

    for (int j = 0; j < half; ++j)
    {
        const auto z = mulConj ({ re[j], im[j] }, preRotation[static_cast<size_t> (j)]);
        frame[2 * j] = z.re;
        frame[2 * j + 1] = z.im;
    }
}
} // namespace tulo
