#pragma once

#include <vector>

namespace tulo
{
/** An unscaled complex FFT of size M = P·R, with P a power of two and R = 1, 3 or 5, on
    separate real and imaginary arrays. The power-of-two part runs as radix-4 Stockham passes
    (one radix-2 pass when log2 P is odd); for R = 3 or 5 the R interleaved sequences are
    transformed on their own and joined by R-point DFTs.

    Forward: X[k] = Σ x[j]·e^(−2πijk/M); inverse with e^(+2πijk/M); neither is scaled.
    `configure` allocates every table and scratch buffer; the transforms allocate nothing.
    One thread at a time per object. */
class ComplexFft
{
public:
    /** True for sizes of the form 2^k, 3·2^k or 5·2^k. */
    static bool isSupportedSize (int size) noexcept;

    /** Sizes the tables for `size`, which must be supported. */
    void configure (int size);

    int getSize() const noexcept { return size; }

    /** In place over `size` values. */
    void forward (float* re, float* im) noexcept;
    void inverse (float* re, float* im) noexcept;

private:
    struct Pass
    {
        int length; // points per sub-transform at this pass
        int stride; // interleaved sub-transforms
        int twiddleOffset;
    };

    template <bool isInverse>
    void transform (float* re, float* im) noexcept;

    template <bool isInverse>
    void transformPowerOfTwo (float* re, float* im) noexcept;

    template <bool isInverse>
    void joinSequences (float* re, float* im) noexcept;

    int size = 0;
    int powerOfTwo = 0;
    int radix = 1;
    std::vector<Pass> passes;
    bool finalRadix2 = false;

    // Radix-4 twiddles, three runs of length/4 per pass (w^p, w^2p, w^3p), forward sign.
    std::vector<float> twiddleRe, twiddleIm;
    // e^(−2πi·r·j/M) for r = 1 .. R−1 and j < P, row after row.
    std::vector<float> joinRe, joinIm;

    std::vector<float> workRe, workIm;
    std::vector<float> splitRe, splitIm;
};
} // namespace tulo
