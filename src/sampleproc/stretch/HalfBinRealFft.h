#pragma once

#include "sampleproc/stretch/ComplexFft.h"
#include "sampleproc/stretch/ComplexFloat.h"

#include <vector>

namespace tulo
{
/** The real transform with its bands half a bin up: band k of an N-sample frame is centred on
    (k + ½)·fs/N, so there is neither a DC nor a Nyquist band and all N/2 bands are complex.

    Forward: X[k] = Σ x[n]·e^(−2πi(k + ½)n/N), k < N/2.
    Inverse: y[n] = 2·Re Σ X[k]·e^(+2πi(k + ½)n/N), n < N.
    Neither direction is scaled, so forward then inverse multiplies by N. The frame is packed
    into N/2 complex pairs for one complex FFT of half the size, which turns the pairs as its
    first pass reads them and, going back, as its last writes them. `configure` allocates; the
    transforms do not. */
class HalfBinRealFft
{
public:
    /** N must be even with N/2 of the form 2^k, 3·2^k or 5·2^k. */
    void configure (int fftSize);

    int getSize() const noexcept { return size; }
    int getNumBands() const noexcept { return size / 2; }

    /** N samples in, N/2 bands out. */
    void forward (const float* frame, ComplexFloat* bands) noexcept;

    /** N/2 bands in, N samples out. */
    void inverse (const ComplexFloat* bands, float* frame) noexcept;

private:
    int size = 0;
    ComplexFft fft;
    // Phasor tables, real and imaginary parts apart for the vector loops.
    std::vector<float> combRe, combIm; // −i·e^(−2πi(k + ½)/N), k ≤ N/4
};
} // namespace tulo
