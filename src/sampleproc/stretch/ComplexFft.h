#pragma once

#include <cstddef>
#include <vector>

namespace tulo
{
/** An unscaled complex FFT of size M = P·R, with P a power of two and R = 1, 3 or 5, on
    separate real and imaginary arrays. The power-of-two part runs as radix-4 Stockham passes
    (the last one joined with a radix-2 step when log2 P is odd); for R = 3 or 5 the R
    interleaved sequences are transformed on their own and joined by R-point DFTs. The first
    pass may read its points from pairs turned by a table and the last may write them so, which
    spares the half-bin transform two passes over memory.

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

    /** A pair of arrays of `size` values that the caller may fill with a transform's input or
        have it write its output to: the transforms' scratch lies clear of it in the cache. */
    float* ioRe() noexcept { return region (Region::ioRe); }
    float* ioIm() noexcept { return region (Region::ioIm); }

    /** Keeps a copy of the table that forwardTurnedPairs turns its input by and
        inverseTurnedPairs its output by (`size` values each). Allocates. */
    void setPairTurn (const float* turnRe, const float* turnIm);

    /** The forward transform of x[j] = (pairs[2j] + i·pairs[2j + 1])·turn[j], written to
        outRe/outIm (`size` values each, not the pairs). */
    void forwardTurnedPairs (const float* pairs, float* outRe, float* outIm) noexcept;

    /** The inverse transform of re/im (overwritten on the way), each result z[j] turned by
        conj (turn[j]) and written as pairs: pairs[2j] = Re, pairs[2j + 1] = Im. */
    void inverseTurnedPairs (float* re, float* im, float* pairs) noexcept;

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

    // The fast road, for P ≥ 16: every pass after the first runs four points at a time.
    bool hasFastPasses() const noexcept { return powerOfTwo >= 16; }

    template <bool isInverse, typename Source, typename Sink>
    void runPasses (const Source& source, float* aRe, float* aIm, float* bRe, float* bIm,
                    const Sink& sink) noexcept;

    template <bool isInverse, typename SequenceSource, typename Sink>
    void transformSequencesAndJoin (const SequenceSource& sequence, const Sink& sink) noexcept;

    int size = 0;
    int powerOfTwo = 0;
    int radix = 1;
    std::vector<Pass> passes;
    bool finalRadix2 = false;

    // Radix-4 twiddles, three runs of length/4 per pass (w^p, w^2p, w^3p), forward sign.
    std::vector<float> twiddleRe, twiddleIm;
    // e^(−2πi·r·j/M) for r = 1 .. R−1 and j < P, row after row.
    std::vector<float> joinRe, joinIm;

    // The arrays a transform works in, one block apart each (see configure).
    enum class Region
    {
        ioRe,
        ioIm,
        workRe,
        workIm,
        splitRe,
        splitIm,
        spareRe,
        spareIm,
        count
    };
    float* region (Region r) noexcept { return scratch.data() + static_cast<size_t> (r) * regionStride; }
    std::vector<float> scratch;
    size_t regionStride = 0;
    // The pair turn in natural order, and in the order the sequences of the split read it.
    std::vector<float> turnRe, turnIm, sequenceTurnRe, sequenceTurnIm;
};
} // namespace tulo
