/*
 * Splits the result of a complex FFT of half the frame size into the bands of a real frame, and
 * joins such bands back into that FFT's input. configure fills two tables: one is handed to the
 * FFT to turn the sample pairs, the other stays here to combine band k with its mirror. forward
 * runs the FFT first and combines afterwards; inverse undoes the combining first and then runs the
 * FFT. Both work in the FFT's own re and im arrays, so one object serves one transform at a time,
 * and configure must come before either.
 */
#include "sampleproc/stretch/HalfBinRealFft.h"

#include "sampleproc/stretch/Float4.h"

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
    // e^(−2πij/N), j < N/2: the transform keeps it and turns the sample pairs by it.
    std::vector<float> preRe (static_cast<size_t> (half)), preIm (preRe.size());
    // The angles are computed afresh in double and rounded once, so no error builds up along the
    // table.
    for (size_t j = 0; j < preRe.size(); ++j)
    {
        const auto angle = -2.0 * pi * static_cast<double> (j) / size;
        preRe[j] = static_cast<float> (std::cos (angle));
        preIm[j] = static_cast<float> (std::sin (angle));
    }

    fft.setPairTurn (preRe.data(), preIm.data());

    // Bands k and M − 1 − k share one factor, so the table covers the lower bands alone: with N =
    // 16 the loops in forward and inverse read k = 0 to 3.
    combRe.resize (static_cast<size_t> (size / 4 + 1));
    combIm.resize (combRe.size());
    for (size_t k = 0; k < combRe.size(); ++k)
    {
        const auto angle = -2.0 * pi * (static_cast<double> (k) + 0.5) / size;
        // −i·(cos + i·sin) = sin − i·cos
        combRe[k] = static_cast<float> (std::sin (angle));
        combIm[k] = static_cast<float> (-std::cos (angle));
    }
}

// With E and O the transforms of the even and the odd samples, Z[k] is E + iO and conj (Z[M − 1 −
// k]) is E − iO. Half their sum gives E and half their difference iO; the −i in the comb factor
// cancels that i, and its phasor adds the one-sample delay of the odd samples.
void HalfBinRealFft::forward (const float* frame, ComplexFloat* bands) noexcept
{
    using namespace simd;
    const auto half = size / 2;
    auto* re = fft.ioRe();
    auto* im = fft.ioIm();
    auto* out = reinterpret_cast<float*> (bands);
    // The four-wide loop needs M/2 to be a multiple of four. With M = 12 the group at k = 4 would
    // have its mirror at 4 too and be paired with itself.
    const auto byFour = half % 8 == 0;

    // Sample pairs as complex values, turned by e^(−2πij/N) as the transform's first pass reads them.
    fft.forwardTurnedPairs (frame, re, im);

    // Bands k and M − 1 − k from Z[k] and conj (Z[M − 1 − k]).
    int k = 0;
    if (byFour)
        for (; k < half / 2; k += 4)
        {
            // Lowest index of the mirrored group: with M = 16 and k = 0 it is 12, and reversing
            // the lanes pairs band 0 with 15 and band 3 with 12.
            const auto mirror = half - 4 - k;
            const auto lowRe = load (re + k), lowIm = load (im + k);
            const auto highRe = reversed (load (re + mirror)), highIm = -reversed (load (im + mirror));
            const auto evenRe = (lowRe + highRe) * 0.5f, evenIm = (lowIm + highIm) * 0.5f;
            const auto oddRe = (lowRe - highRe) * 0.5f, oddIm = (lowIm - highIm) * 0.5f;
            const auto cr = load (combRe.data() + k), ci = load (combIm.data() + k);
            const auto turnedRe = cr * oddRe - ci * oddIm, turnedIm = cr * oddIm + ci * oddRe;
            storeInterleaved (out + 2 * k, evenRe + turnedRe, evenIm + turnedIm);
            storeInterleaved (out + 2 * mirror, reversed (evenRe - turnedRe), reversed (-(evenIm - turnedIm)));
        }
    for (; k < half / 2; ++k)
    {
        const auto mirror = half - 1 - k;
        const ComplexFloat low { re[k], im[k] };
        const ComplexFloat high { re[mirror], -im[mirror] };
        const auto even = (low + high) * 0.5f;
        const auto odd = (low - high) * 0.5f;
        const auto turned = ComplexFloat { combRe[static_cast<size_t> (k)], combIm[static_cast<size_t> (k)] } * odd;
        bands[k] = even + turned;
        // The delay factor of the mirror band is minus the conjugate of this one's, hence the
        // subtraction and the conjugate.
        bands[mirror] = conj (even - turned);
    }
}

// Solves forward's two equations for Z: the sum with the conjugated mirror band gives 2E, and the
// difference times the conjugate of the comb factor gives 2iO. The 2 left in here and the N/2 of
// the unscaled half-size inverse make up the factor N of a round trip.
void HalfBinRealFft::inverse (const ComplexFloat* bands, float* frame) noexcept
{
    using namespace simd;
    const auto half = size / 2;
    auto* re = fft.ioRe();
    auto* im = fft.ioIm();
    const auto* in = reinterpret_cast<const float*> (bands);
    const auto byFour = half % 8 == 0;

    // The band relation run backwards, without the halving: 2·Z from the bands.
    int k = 0;
    if (byFour)
        for (; k < half / 2; k += 4)
        {
            const auto mirror = half - 4 - k;
            Float4 bandRe, bandIm, mirrorRe, mirrorIm;
            loadDeinterleaved (in + 2 * k, bandRe, bandIm);
            loadDeinterleaved (in + 2 * mirror, mirrorRe, mirrorIm);
            const auto highRe = reversed (mirrorRe), highIm = -reversed (mirrorIm);
            const auto evenRe = bandRe + highRe, evenIm = bandIm + highIm;
            const auto diffRe = bandRe - highRe, diffIm = bandIm - highIm;
            const auto cr = load (combRe.data() + k), ci = load (combIm.data() + k);
            const auto oddRe = diffRe * cr + diffIm * ci, oddIm = diffIm * cr - diffRe * ci;
            store (re + k, evenRe + oddRe);
            store (im + k, evenIm + oddIm);
            store (re + mirror, reversed (evenRe - oddRe));
            store (im + mirror, reversed (-(evenIm - oddIm)));
        }
    // Does the whole range when M is not a multiple of eight; otherwise k already stands at M/2
    // and nothing is left.
    for (; k < half / 2; ++k)
    {
        const auto mirror = half - 1 - k;
        const auto high = conj (bands[mirror]);
        const auto even = bands[k] + high;
        const auto odd = mulConj (bands[k] - high, { combRe[static_cast<size_t> (k)], combIm[static_cast<size_t> (k)] });
        const auto low = even + odd;
        const auto top = conj (even - odd);
        re[k] = low.re;
        im[k] = low.im;
        re[mirror] = top.re;
        im[mirror] = top.im;
    }

    // Turned back by e^(+2πij/N) and unpacked into sample pairs as the last pass writes them.
    fft.inverseTurnedPairs (re, im, frame);
}
} // namespace tulo
