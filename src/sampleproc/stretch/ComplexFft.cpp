/*
 * Computes complex DFTs of sizes 2^k, 3·2^k and 5·2^k on separate real and imaginary arrays.
 * `configure` builds the twiddle tables and scratch memory and must come first; `setPairTurn` must
 * follow it before either of the turned-pair transforms runs. A power of two goes straight through
 * radix-4 passes, with a closing radix-2 step where needed, while the other sizes are split into 3
 * or 5 interleaved sequences, transformed one by one and joined. Larger sizes take vectorised
 * passes and small ones a scalar path. The transforms write to the object's scratch memory, so one
 * object cannot run two of them at once.
 */
#include "sampleproc/stretch/ComplexFft.h"

#include "engine/dsp/TargetClones.h"
#include "sampleproc/stretch/FftVectorPasses.h"
#include "sampleproc/stretch/Float4.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace tulo
{
namespace
{
    using namespace fftVectorPasses;

    // Two's complement negation keeps the lowest set bit and flips those above it, so the AND
    // isolates that bit: 96 gives 32. Zero gives zero, which callers must not divide by.
    int largestPowerOfTwoFactor (int value) noexcept { return value & -value; }

    struct Twiddles
    {
        // Cosine and sine of the factors for outputs 1, 2 and 3; output 0 needs none. The caller
        // negates the sines for an inverse, so the butterfly applies them as they come.
        float c1, s1, c2, s2, c3, s3;
    };

    // `count` radix-4 butterflies over contiguous runs; the buffers never overlap, which lets the
    // compiler vectorise the loop.
    template <bool isInverse>
    void radix4Butterflies (int count, Twiddles w,
                            const float* __restrict aRe, const float* __restrict aIm,
                            const float* __restrict bRe, const float* __restrict bIm,
                            const float* __restrict cRe, const float* __restrict cIm,
                            const float* __restrict dRe, const float* __restrict dIm,
                            float* __restrict out0Re, float* __restrict out0Im,
                            float* __restrict out1Re, float* __restrict out1Im,
                            float* __restrict out2Re, float* __restrict out2Im,
                            float* __restrict out3Re, float* __restrict out3Im) noexcept
    {
        for (int q = 0; q < count; ++q)
        {
            const auto apcRe = aRe[q] + cRe[q], apcIm = aIm[q] + cIm[q];
            const auto amcRe = aRe[q] - cRe[q], amcIm = aIm[q] - cIm[q];
            const auto bpdRe = bRe[q] + dRe[q], bpdIm = bIm[q] + dIm[q];
            // i·(b − d) forward, −i·(b − d) inverse.
            const auto bmdRe = bRe[q] - dRe[q], bmdIm = bIm[q] - dIm[q];
            const auto jRe = isInverse ? bmdIm : -bmdIm;
            const auto jIm = isInverse ? -bmdRe : bmdRe;

            out0Re[q] = apcRe + bpdRe;
            out0Im[q] = apcIm + bpdIm;

            // With b = 1 and the other inputs zero, the forward j is i, so before the twiddles the
            // outputs are 1, −i, −1 and i, the four-point DFT of a unit at position 1.
            const auto t1Re = amcRe - jRe, t1Im = amcIm - jIm;
            out1Re[q] = t1Re * w.c1 - t1Im * w.s1;
            out1Im[q] = t1Re * w.s1 + t1Im * w.c1;

            const auto t2Re = apcRe - bpdRe, t2Im = apcIm - bpdIm;
            out2Re[q] = t2Re * w.c2 - t2Im * w.s2;
            out2Im[q] = t2Re * w.s2 + t2Im * w.c2;

            const auto t3Re = amcRe + jRe, t3Im = amcIm + jIm;
            out3Re[q] = t3Re * w.c3 - t3Im * w.s3;
            out3Im[q] = t3Re * w.s3 + t3Im * w.c3;
        }
    }

    // Element j of a sequence times e^(∓2πi·r·j/M).
    template <bool isInverse>
    void turnSequence (int count, float* __restrict seqRe, float* __restrict seqIm,
                       const float* __restrict wRe, const float* __restrict wIm) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            const auto c = wRe[j];
            // The tables hold forward factors; negating the sine conjugates them, so one table
            // serves both directions.
            const auto s = isInverse ? -wIm[j] : wIm[j];
            const auto xr = seqRe[j], xi = seqIm[j];
            seqRe[j] = xr * c - xi * s;
            seqIm[j] = xr * s + xi * c;
        }
    }

    // Three-point DFTs across three sequences of `count`, held one after another in seqRe/seqIm.
    // Multiplying by −i (forward) or +i (inverse) is (x, y) → (sign·y, −sign·x).
    template <bool isInverse>
    void joinThree (int count, const float* __restrict seqRe, const float* __restrict seqIm,
                    float* __restrict re, float* __restrict im) noexcept
    {
        constexpr float sign = isInverse ? -1.0f : 1.0f;
        const auto* s0Re = seqRe;
        const auto* s0Im = seqIm;
        const auto* s1Re = s0Re + count;
        const auto* s1Im = s0Im + count;
        const auto* s2Re = s1Re + count;
        const auto* s2Im = s1Im + count;
        for (int j = 0; j < count; ++j)
        {
            const auto sumRe = s1Re[j] + s2Re[j], sumIm = s1Im[j] + s2Im[j];
            // Outputs 1 and 2 share this middle term and differ only in the sign of the rotated
            // difference, which saves a second set of multiplications. Three equal inputs of 1
            // give a sum of 2, a middle of 0 and outputs 3, 0, 0.
            const auto midRe = s0Re[j] - 0.5f * sumRe, midIm = s0Im[j] - 0.5f * sumIm;
            const auto difRe = sin60 * (s1Re[j] - s2Re[j]), difIm = sin60 * (s1Im[j] - s2Im[j]);
            // Output k of column j lands at j + k·count, which is already natural bin order. The
            // inputs must not overlap the outputs, as the restrict qualifiers promise the
            // compiler.
            re[j] = s0Re[j] + sumRe;
            im[j] = s0Im[j] + sumIm;
            re[j + count] = midRe + sign * difIm;
            im[j + count] = midIm - sign * difRe;
            re[j + 2 * count] = midRe - sign * difIm;
            im[j + 2 * count] = midIm + sign * difRe;
        }
    }

    // Five-point DFTs laid out as in `joinThree`. Inputs 1 and 4, and 2 and 3, have conjugate
    // factors, so their sums need only cosines and their differences only sines; outputs 1 and 4
    // then share one pair of terms, and 2 and 3 the other.
    template <bool isInverse>
    void joinFive (int count, const float* __restrict seqRe, const float* __restrict seqIm,
                   float* __restrict re, float* __restrict im) noexcept
    {
        constexpr float sign = isInverse ? -1.0f : 1.0f;
        const auto* s0Re = seqRe;
        const auto* s0Im = seqIm;
        const auto* s1Re = s0Re + count;
        const auto* s1Im = s0Im + count;
        const auto* s2Re = s1Re + count;
        const auto* s2Im = s1Im + count;
        const auto* s3Re = s2Re + count;
        const auto* s3Im = s2Im + count;
        const auto* s4Re = s3Re + count;
        const auto* s4Im = s3Im + count;
        for (int j = 0; j < count; ++j)
        {
            const auto aRe = s0Re[j], aIm = s0Im[j];
            const auto bePlusRe = s1Re[j] + s4Re[j], bePlusIm = s1Im[j] + s4Im[j];
            const auto beMinusRe = s1Re[j] - s4Re[j], beMinusIm = s1Im[j] - s4Im[j];
            const auto cdPlusRe = s2Re[j] + s3Re[j], cdPlusIm = s2Im[j] + s3Im[j];
            const auto cdMinusRe = s2Re[j] - s3Re[j], cdMinusIm = s2Im[j] - s3Im[j];

            const auto near1Re = aRe + cos72 * bePlusRe + cos144 * cdPlusRe;
            const auto near1Im = aIm + cos72 * bePlusIm + cos144 * cdPlusIm;
            const auto rot1Re = sin72 * beMinusRe + sin144 * cdMinusRe;
            const auto rot1Im = sin72 * beMinusIm + sin144 * cdMinusIm;
            const auto near2Re = aRe + cos144 * bePlusRe + cos72 * cdPlusRe;
            const auto near2Im = aIm + cos144 * bePlusIm + cos72 * cdPlusIm;
            // The second difference is subtracted because its angle doubles from 144 to 288
            // degrees, and sin 288° = −sin 72°.
            const auto rot2Re = sin144 * beMinusRe - sin72 * cdMinusRe;
            const auto rot2Im = sin144 * beMinusIm - sin72 * cdMinusIm;

            re[j] = aRe + bePlusRe + cdPlusRe;
            im[j] = aIm + bePlusIm + cdPlusIm;
            re[j + count] = near1Re + sign * rot1Im;
            im[j + count] = near1Im - sign * rot1Re;
            re[j + 4 * count] = near1Re - sign * rot1Im;
            im[j + 4 * count] = near1Im + sign * rot1Re;
            re[j + 2 * count] = near2Re + sign * rot2Im;
            im[j + 2 * count] = near2Im - sign * rot2Re;
            re[j + 3 * count] = near2Re - sign * rot2Im;
            im[j + 3 * count] = near2Im + sign * rot2Re;
        }
    }

    // Sequence r of the split takes x[jR + r].
    template <int radix>
    void splitInterleaved (int count, const float* __restrict re, const float* __restrict im,
                           float* __restrict splitRe, float* __restrict splitIm) noexcept
    {
        // With radix 3 and count 4, x[7] is j = 2, r = 1 and goes to index 1·4 + 2 = 6, so each
        // sequence becomes contiguous.
        for (int j = 0; j < count; ++j)
            for (int r = 0; r < radix; ++r)
            {
                splitRe[r * count + j] = re[j * radix + r];
                splitIm[r * count + j] = im[j * radix + r];
            }
    }

    // The first two passes in one sweep, for four butterflies of the second at a time: the four
    // first-pass butterflies that each of them reads are computed in registers, never stored.
    template <bool isInverse, typename Source>
    TULO_TARGET_CLONES void firstTwoPasses (int quarter, const Source& in, float* yRe, float* yIm, const float* w1Re,
                                            const float* w1Im, const float* w2Re, const float* w2Im) noexcept
    {
        using simd::Float4;
        // The loop takes four butterflies at a time, so this must be a multiple of four. For a
        // power of two that means a length of at least 64, which `runPasses` checks: 64 gives
        // quarter = 16 and quarter2 = 4. The output must not overlap the source, since early
        // groups write where later ones still have to read.
        const auto quarter2 = quarter / 4; // butterflies of the second pass, each four wide
        for (int p2 = 0; p2 < quarter2; p2 += 4)
        {
            Float4 firstRe[4][4], firstIm[4][4]; // [r][k]: butterfly p2 + r·quarter2, output k
            for (int r = 0; r < 4; ++r)
            {
                // The first pass would store output k of butterfly p at 4p + k, and the second
                // reads its four inputs quarter2 butterflies apart. Those four values of p are
                // therefore what one second-pass group needs.
                const auto p = p2 + r * quarter2;
                Float4 aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm;
                in.load (p, aRe, aIm);
                in.load (p + quarter, bRe, bIm);
                in.load (p + 2 * quarter, cRe, cIm);
                in.load (p + 3 * quarter, dRe, dIm);
                Float4 c[3], s[3];
                for (int k = 0; k < 3; ++k)
                {
                    // Each pass's table is three runs of a quarter length, for the factors of
                    // outputs 1, 2 and 3, so k selects the run and p the entry.
                    c[k] = simd::load (w1Re + k * quarter + p);
                    s[k] = isInverse ? -simd::load (w1Im + k * quarter + p) : simd::load (w1Im + k * quarter + p);
                }
                butterfly4<isInverse> (aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm, c, s, firstRe[r], firstIm[r]);
            }

            Float4 c[3], s[3];
            for (int k = 0; k < 3; ++k)
            {
                // Second-pass factors depend on p2 and not on q, so one load serves all four
                // values of q below.
                c[k] = simd::load (w2Re + k * quarter2 + p2);
                s[k] = isInverse ? -simd::load (w2Im + k * quarter2 + p2) : simd::load (w2Im + k * quarter2 + p2);
            }
            Float4 secondRe[4][4], secondIm[4][4]; // [q][k2]
            for (int q = 0; q < 4; ++q)
                butterfly4<isInverse> (firstRe[0][q], firstIm[0][q], firstRe[1][q], firstIm[1][q], firstRe[2][q],
                                       firstIm[2][q], firstRe[3][q], firstIm[3][q], c, s, secondRe[q], secondIm[q]);

            // Lane l holds butterfly p2 + l, whose sixteen outputs lie together: 4·k2 + q.
            for (int k2 = 0; k2 < 4; ++k2)
            {
                simd::storeTransposedApart (yRe + 16 * p2 + 4 * k2, 16, secondRe[0][k2], secondRe[1][k2], secondRe[2][k2],
                                            secondRe[3][k2]);
                simd::storeTransposedApart (yIm + 16 * p2 + 4 * k2, 16, secondIm[0][k2], secondIm[1][k2], secondIm[2][k2],
                                            secondIm[3][k2]);
            }
        }
    }

    // The passes from array to array, in eight lanes: one version for the baseline processor
    // (each vector run as two halves) and one for AVX2, with the same bits.
    template <bool isInverse>
    TULO_TARGET_CLONES void widePass (int length, int stride, const float* wRe, const float* wIm, const float* inRe,
                                      const float* inIm, float* outRe, float* outIm) noexcept
    {
        // `runPasses` comes here only when the stride is a multiple of the lane count, so whole
        // vectors fit in each run of butterflies that share a twiddle.
        laterPass<isInverse, simd::Float8> (length, stride, wRe, wIm, ArraySource { inRe, inIm }, ArraySink { outRe, outIm });
    }

    // Finishes the transform in one sweep, with the radix-2 step included. No length is passed
    // because it is fixed: a remainder of 2 after dividing by four means this pass has length 8.
    template <bool isInverse>
    TULO_TARGET_CLONES void wideLastPassWithRadix2 (int stride, const float* wRe, const float* wIm, const float* inRe,
                                                    const float* inIm, float* outRe, float* outIm) noexcept
    {
        lastPassWithRadix2<isInverse, simd::Float8> (stride, wRe, wIm, ArraySource { inRe, inIm }, ArraySink { outRe, outIm });
    }

    template <bool isInverse>
    TULO_TARGET_CLONES void wideJoin (int radix, int count, const float* seqRe, const float* seqIm, const float* wRe,
                                      const float* wIm, float* outRe, float* outIm) noexcept
    {
        // Any radix but 3 is treated as 5, so a radix of 1 must not get here; `forward` and
        // `inverse` send that case straight to `runPasses`.
        if (radix == 3)
            joinThreeTurned<isInverse, simd::Float8> (count, seqRe, seqIm, wRe, wIm, ArraySink { outRe, outIm });
        else
            joinFiveTurned<isInverse, simd::Float8> (count, seqRe, seqIm, wRe, wIm, ArraySink { outRe, outIm });
    }
} // namespace

// Strips the power of two and accepts what remains if it is 1, 3 or 5: 96 = 32·3 passes, while 9,
// 14 and 15 fail. The early exit for zero also prevents a division by zero.
bool ComplexFft::isSupportedSize (int value) noexcept
{
    if (value <= 0)
        return false;
    const auto rest = value / largestPowerOfTwoFactor (value);
    return rest == 1 || rest == 3 || rest == 5;
}

// Rebuilds the tables and buffers for a new size. It allocates, so that the transforms need not.
// An unsupported size asserts in debug builds and otherwise falls back to 1, for which there are
// no passes and a transform leaves its data as it was.
void ComplexFft::configure (int newSize)
{
    jassert (isSupportedSize (newSize));
    size = isSupportedSize (newSize) ? newSize : 1;
    powerOfTwo = largestPowerOfTwoFactor (size);
    radix = size / powerOfTwo;

    passes.clear();
    twiddleRe.clear();
    twiddleIm.clear();
    int length = powerOfTwo;
    int stride = 1;
    // Each pass divides the length by four and multiplies the stride by four, so their product
    // stays at the power of two. 32 gives passes (32, 1) and (8, 4) and leaves 2 for a radix-2
    // step; 16 gives (16, 1) and (4, 4) and leaves 1.
    while (length >= 4)
    {
        // The pass stores an offset taken before its own factors are appended. A pointer would
        // dangle when the vectors grow.
        passes.push_back ({ length, stride, static_cast<int> (twiddleRe.size()) });
        const auto quarter = length / 4;
        for (int k = 1; k <= 3; ++k)
            for (int p = 0; p < quarter; ++p)
            {
                // Angles are worked out in double for each entry and rounded once, so no error
                // builds up along the table as it would with repeated multiplication.
                const auto angle = -2.0 * juce::MathConstants<double>::pi * k * p / length;
                twiddleRe.push_back (static_cast<float> (std::cos (angle)));
                twiddleIm.push_back (static_cast<float> (std::sin (angle)));
            }
        length /= 4;
        stride *= 4;
    }
    finalRadix2 = length == 2;

    // Sequence 0 would be multiplied by 1 throughout, so the table starts at sequence 1 and is
    // empty for radix 1.
    joinRe.assign (static_cast<size_t> ((radix - 1) * powerOfTwo), 0.0f);
    joinIm.assign (joinRe.size(), 0.0f);
    for (int r = 1; r < radix; ++r)
        for (int j = 0; j < powerOfTwo; ++j)
        {
            const auto angle = -2.0 * juce::MathConstants<double>::pi * r * j / size;
            const auto index = static_cast<size_t> ((r - 1) * powerOfTwo + j);
            joinRe[index] = static_cast<float> (std::cos (angle));
            joinIm[index] = static_cast<float> (std::sin (angle));
        }

    // One more cache line between arrays than their length: at power-of-two sizes the points
    // a pass reads together are 4 KB apart, and arrays at 4 KB multiples would put every stream
    // of a pass in the same cache set.
    regionStride = static_cast<size_t> (size) + 16;
    // Each region has room for all `size` points, so the radix-3 and radix-5 paths can keep their
    // sequences one after another in it.
    scratch.assign (regionStride * static_cast<size_t> (Region::count), 0.0f);
    // A pair turn has one entry per point of the old size, so it is dropped here and `setPairTurn`
    // has to be called again after each `configure`.
    turnRe.clear();
    turnIm.clear();
}

// Transforms in place. The fast path may read and write the same arrays because the output is
// written by the last step alone: with radix 1 the first of at least two passes has by then moved
// the input to scratch, and otherwise all sequences are finished before the join starts.
void ComplexFft::forward (float* re, float* im) noexcept
{
    if (! hasFastPasses())
        transform<false> (re, im);
    else if (radix == 1)
        runPasses<false> (ArraySource { re, im }, region (Region::workRe), region (Region::workIm), region (Region::splitRe), region (Region::splitIm),
                          ArraySink { re, im });
    else if (radix == 3)
        transformSequencesAndJoin<false> ([&] (int r)
                                          { return StridedArraySource<3> { re + r, im + r }; },
                                          ArraySink { re, im });
    else
        transformSequencesAndJoin<false> ([&] (int r)
                                          { return StridedArraySource<5> { re + r, im + r }; },
                                          ArraySink { re, im });
}

// Mirrors `forward` with conjugated factors. The result is not divided by the size, so a round
// trip scales the data: at size 4, {1, 0, 0, 0} becomes four ones and comes back as {4, 0, 0, 0}.
// The caller has to allow for that factor.
void ComplexFft::inverse (float* re, float* im) noexcept
{
    if (! hasFastPasses())
        transform<true> (re, im);
    else if (radix == 1)
        runPasses<true> (ArraySource { re, im }, region (Region::workRe), region (Region::workIm), region (Region::splitRe), region (Region::splitIm),
                         ArraySink { re, im });
    else if (radix == 3)
        transformSequencesAndJoin<true> ([&] (int r)
                                         { return StridedArraySource<3> { re + r, im + r }; },
                                         ArraySink { re, im });
    else
        transformSequencesAndJoin<true> ([&] (int r)
                                         { return StridedArraySource<5> { re + r, im + r }; },
                                         ArraySink { re, im });
}

// Copies `size` factors from each array, so the caller's need not outlive the call. It allocates,
// unlike the transforms that use the factors.
void ComplexFft::setPairTurn (const float* newTurnRe, const float* newTurnIm)
{
    const auto count = static_cast<size_t> (size);
    turnRe.assign (newTurnRe, newTurnRe + count);
    turnIm.assign (newTurnIm, newTurnIm + count);
    sequenceTurnRe.resize (count);
    sequenceTurnIm.resize (count);
    for (int r = 0; r < radix; ++r)
        for (int j = 0; j < powerOfTwo; ++j)
        {
            // A second copy in sequence order lets the strided sources read their factors
            // contiguously. With radix 3 and a power of two of 16, point 7 is j = 2 of sequence 1
            // and moves to 1·16 + 2 = 18.
            const auto to = static_cast<size_t> (r * powerOfTwo + j);
            const auto from = static_cast<size_t> (j * radix + r);
            sequenceTurnRe[to] = turnRe[from];
            sequenceTurnIm[to] = turnIm[from];
        }
}

// Multiplies interleaved (re, im) points by the stored turn and transforms the products forward.
// The fast paths do the multiplication while loading for the first pass, which saves a sweep over
// memory. `pairs` holds 2·size floats.
void ComplexFft::forwardTurnedPairs (const float* pairs, float* outRe, float* outIm) noexcept
{
    jassert (turnRe.size() == static_cast<size_t> (size));
    const auto* tRe = turnRe.data();
    const auto* tIm = turnIm.data();
    const auto* sRe = sequenceTurnRe.data();
    const auto* sIm = sequenceTurnIm.data();
    const auto count = powerOfTwo;
    if (! hasFastPasses())
    {
        // The small sizes turn the points straight into the output arrays and then transform those
        // in place.
        for (int j = 0; j < size; ++j)
        {
            const auto xr = pairs[2 * j], xi = pairs[2 * j + 1];
            const auto pr = tRe[j], pi = tIm[j];
            outRe[j] = xr * pr - xi * pi;
            outIm[j] = xr * pi + xi * pr;
        }
        transform<false> (outRe, outIm);
    }
    else if (radix == 1)
        runPasses<false> (TurnedPairsSource { pairs, tRe, tIm }, region (Region::workRe), region (Region::workIm), region (Region::splitRe),
                          region (Region::splitIm), ArraySink { outRe, outIm });
    else if (radix == 3)
        transformSequencesAndJoin<false> ([&] (int r)
                                          { return StridedTurnedPairsSource<3> { pairs + 2 * r, sRe + r * count, sIm + r * count }; },
                                          ArraySink { outRe, outIm });
    else
        transformSequencesAndJoin<false> ([&] (int r)
                                          { return StridedTurnedPairsSource<5> { pairs + 2 * r, sRe + r * count, sIm + r * count }; },
                                          ArraySink { outRe, outIm });
}

// The counterpart of `forwardTurnedPairs`: transforms inversely, then multiplies by the conjugate
// of the turn and interleaves. Turns of unit magnitude are thereby undone, but the factor `size`
// remains. Treat `re` and `im` as spent afterwards, because the small sizes use them as working
// storage.
void ComplexFft::inverseTurnedPairs (float* re, float* im, float* pairs) noexcept
{
    jassert (turnRe.size() == static_cast<size_t> (size));
    // The sink takes the turn in natural order for every radix, because the join produces its bins
    // in natural order even though the input was split.
    const TurnedPairsSink sink { pairs, turnRe.data(), turnIm.data() };
    if (! hasFastPasses())
    {
        transform<true> (re, im);
        for (int j = 0; j < size; ++j)
        {
            const auto zr = re[j], zi = im[j];
            const auto pr = turnRe[static_cast<size_t> (j)], pi = turnIm[static_cast<size_t> (j)];
            pairs[2 * j] = zr * pr + zi * pi;
            pairs[2 * j + 1] = zi * pr - zr * pi;
        }
    }
    else if (radix == 1)
        runPasses<true> (ArraySource { re, im }, region (Region::workRe), region (Region::workIm), region (Region::splitRe), region (Region::splitIm), sink);
    else if (radix == 3)
        transformSequencesAndJoin<true> ([&] (int r)
                                         { return StridedArraySource<3> { re + r, im + r }; },
                                         sink);
    else
        transformSequencesAndJoin<true> ([&] (int r)
                                         { return StridedArraySource<5> { re + r, im + r }; },
                                         sink);
}

template <bool isInverse, typename Source, typename Sink>
void ComplexFft::runPasses (const Source& source, float* aRe, float* aIm, float* bRe, float* bIm, const Sink& sink) noexcept
{
    // The passes between the first and the last alternate between a and b; the last writes the
    // sink, which must be neither, and the first reads the source, which may be b.
    const auto count = static_cast<int> (passes.size());
    // With a single pass the loop below would not run and the sink would stay unwritten. A power
    // of two of 16 is the smallest that gives two passes; 8 gives one and a radix-2 step.
    jassert (count >= 2 && passes.front().stride == 1);
    const auto& first = passes.front();
    const auto* w1Re = twiddleRe.data() + first.twiddleOffset;
    const auto* w1Im = twiddleIm.data() + first.twiddleOffset;
    int i = 1;
    // Fusing the first two passes must leave at least one for the sink. That holds from 64 up,
    // where the lengths are 64, 16 and 4; 32 has just two passes and takes the single first pass.
    if (count >= 3 && first.length >= 64)
    {
        const auto& second = passes[1];
        firstTwoPasses<isInverse> (first.length / 4, source, aRe, aIm, w1Re, w1Im, twiddleRe.data() + second.twiddleOffset,
                                   twiddleIm.data() + second.twiddleOffset);
        i = 2;
    }
    else
        firstPass<isInverse> (first.length / 4, source, aRe, aIm, w1Re, w1Im);

    // Either opening leaves its result in a, so x always names the newest data and y the buffer
    // free to be overwritten. By now the source has been read in full, which is why b may have
    // been the source.
    float* xRe = aRe;
    float* xIm = aIm;
    float* yRe = bRe;
    float* yIm = bIm;
    for (; i < count; ++i)
    {
        const auto& pass = passes[static_cast<size_t> (i)];
        const auto* wRe = twiddleRe.data() + pass.twiddleOffset;
        const auto* wIm = twiddleIm.data() + pass.twiddleOffset;
        const ArraySource in { xRe, xIm };
        // Strides run 1, 4, 16, 64, so the pass at stride 4 is too narrow for eight lanes and uses
        // four; those from 16 on go wide.
        const auto wide = pass.stride % simd::lanesOf<simd::Float8> == 0;
        if (i < count - 1)
        {
            if (wide)
                widePass<isInverse> (pass.length, pass.stride, wRe, wIm, xRe, xIm, yRe, yIm);
            else
                laterPass<isInverse, simd::Float4> (pass.length, pass.stride, wRe, wIm, in, ArraySink { yRe, yIm });
            std::swap (xRe, yRe);
            std::swap (xIm, yIm);
            continue;
        }

        // The wide functions write plain arrays. A sink that also turns and interleaves its points
        // takes the four-lane code below instead.
        if constexpr (std::is_same_v<Sink, ArraySink>)
            if (wide)
            {
                if (finalRadix2)
                    wideLastPassWithRadix2<isInverse> (pass.stride, wRe, wIm, xRe, xIm, sink.re, sink.im);
                else
                    widePass<isInverse> (pass.length, pass.stride, wRe, wIm, xRe, xIm, sink.re, sink.im);
                return;
            }
        if (finalRadix2)
            lastPassWithRadix2<isInverse, simd::Float4> (pass.stride, wRe, wIm, in, sink);
        else
            laterPass<isInverse, simd::Float4> (pass.length, pass.stride, wRe, wIm, in, sink);
    }
}

template <bool isInverse, typename SequenceSource, typename Sink>
void ComplexFft::transformSequencesAndJoin (const SequenceSource& sequence, const Sink& sink) noexcept
{
    // Each sequence's first pass reads it where it lies, every R-th point; its last writes the
    // work buffer, which the join reads.
    const auto count = powerOfTwo;
    // Split and spare serve as the two alternating buffers and work as the destination, which
    // keeps the rule that the sink is neither of them. The offset gives each sequence its own
    // slice, so finished ones survive in work until the join.
    for (int r = 0; r < radix; ++r)
    {
        const auto at = r * count;
        runPasses<isInverse> (sequence (r), region (Region::splitRe) + at, region (Region::splitIm) + at, region (Region::spareRe) + at,
                              region (Region::spareIm) + at, ArraySink { region (Region::workRe) + at, region (Region::workIm) + at });
    }
    // `runPasses` needs a power of two of at least 16, and any such count is a multiple of eight.
    // An array sink therefore returns from here, and the four-lane joins below serve the sink that
    // writes turned pairs.
    if constexpr (std::is_same_v<Sink, ArraySink>)
        if (count % simd::lanesOf<simd::Float8> == 0)
        {
            wideJoin<isInverse> (radix, count, region (Region::workRe), region (Region::workIm), joinRe.data(), joinIm.data(), sink.re, sink.im);
            return;
        }
    if (radix == 3)
        joinThreeTurned<isInverse, simd::Float4> (count, region (Region::workRe), region (Region::workIm), joinRe.data(), joinIm.data(), sink);
    else
        joinFiveTurned<isInverse, simd::Float4> (count, region (Region::workRe), region (Region::workIm), joinRe.data(), joinIm.data(), sink);
}

// The plain road, for sizes whose power-of-two part is under 16: the same arithmetic as the
// fast one, a point at a time.
template <bool isInverse>
void ComplexFft::transform (float* re, float* im) noexcept
{
    if (radix == 1)
    {
        transformPowerOfTwo<isInverse> (re, im);
        return;
    }

    // The points are copied out first because the join reads its sequences from one place and
    // writes its bins to another; it could not work within `re` and `im` alone.
    if (radix == 3)
        splitInterleaved<3> (powerOfTwo, re, im, region (Region::splitRe), region (Region::splitIm));
    else
        splitInterleaved<5> (powerOfTwo, re, im, region (Region::splitRe), region (Region::splitIm));
    for (int r = 0; r < radix; ++r)
        transformPowerOfTwo<isInverse> (region (Region::splitRe) + r * powerOfTwo, region (Region::splitIm) + r * powerOfTwo);
    joinSequences<isInverse> (re, im);
}

// Leaves its result in `re` and `im`, using the work region as the second buffer, so the arguments
// must not lie in that region. The split slices passed by `transform` meet this.
template <bool isInverse>
void ComplexFft::transformPowerOfTwo (float* re, float* im) noexcept
{
    // Stockham autosort: each pass reads one buffer and writes the other, so no bit reversal.
    float* xRe = re;
    float* xIm = im;
    float* yRe = region (Region::workRe);
    float* yIm = region (Region::workIm);

    for (const auto& pass : passes)
    {
        // At stride s, s independent transforms lie interleaved, and each p applies one set of
        // twiddles to a run of s neighbouring butterflies.
        const auto s = pass.stride;
        const auto quarter = pass.length / 4;
        const auto* w1Re = twiddleRe.data() + pass.twiddleOffset;
        const auto* w1Im = twiddleIm.data() + pass.twiddleOffset;
        const auto* w2Re = w1Re + quarter;
        const auto* w2Im = w1Im + quarter;
        const auto* w3Re = w2Re + quarter;
        const auto* w3Im = w2Im + quarter;

        for (int p = 0; p < quarter; ++p)
        {
            const Twiddles w { w1Re[p], isInverse ? -w1Im[p] : w1Im[p], w2Re[p], isInverse ? -w2Im[p] : w2Im[p],
                               w3Re[p], isInverse ? -w3Im[p] : w3Im[p] };
            // Inputs are read a quarter of the whole array apart and outputs are written s apart,
            // which does the reordering. At size 8 the pass has s = 1 and quarter = 2, so p = 1
            // reads points 1, 3, 5, 7 and writes points 4 to 7.
            const auto* inRe = xRe + s * p;
            const auto* inIm = xIm + s * p;
            auto* outRe = yRe + s * 4 * p;
            auto* outIm = yIm + s * 4 * p;
            const auto step = s * quarter;
            radix4Butterflies<isInverse> (s, w, inRe, inIm, inRe + step, inIm + step, inRe + 2 * step, inIm + 2 * step,
                                          inRe + 3 * step, inIm + 3 * step, outRe, outIm, outRe + s, outIm + s,
                                          outRe + 2 * s, outIm + 2 * s, outRe + 3 * s, outIm + 3 * s);
        }
        std::swap (xRe, yRe);
        std::swap (xIm, yIm);
    }

    if (finalRadix2)
    {
        // The sole factor at length 2 is 1, so no table is needed. Both points are loaded before
        // either is stored, so this step works within x and needs no swap.
        const auto s = powerOfTwo / 2;
        for (int q = 0; q < s; ++q)
        {
            const auto aRe = xRe[q], aIm = xIm[q];
            const auto bRe = xRe[q + s], bIm = xIm[q + s];
            xRe[q] = aRe + bRe;
            xIm[q] = aIm + bIm;
            xRe[q + s] = aRe - bRe;
            xIm[q + s] = aIm - bIm;
        }
    }

    // An odd number of passes ends in the work region and has to be copied back: sizes 4 and 8
    // make one pass and copy, while 1 and 2 make none and are already in place.
    if (xRe != re)
    {
        std::copy (xRe, xRe + powerOfTwo, re);
        std::copy (xIm, xIm + powerOfTwo, im);
    }
}

template <bool isInverse>
void ComplexFft::joinSequences (float* re, float* im) noexcept
{
    const auto count = powerOfTwo;
    // Sequence 0 is skipped because its factors are all 1. At size 6 the sequences are points 0
    // and 3, 1 and 4, 2 and 5; after the turn, column j = 0 yields bins 0, 2, 4 and column j = 1
    // yields bins 1, 3, 5.
    for (int r = 1; r < radix; ++r)
        turnSequence<isInverse> (count, region (Region::splitRe) + r * count, region (Region::splitIm) + r * count,
                                 joinRe.data() + (r - 1) * count, joinIm.data() + (r - 1) * count);

    if (radix == 3)
        joinThree<isInverse> (count, region (Region::splitRe), region (Region::splitIm), re, im);
    else
        joinFive<isInverse> (count, region (Region::splitRe), region (Region::splitIm), re, im);
}
} // namespace tulo
