#pragma once

#include "sampleproc/stretch/Float4.h"

/* The vector kernels of ComplexFft's fast passes: where a pass reads its points and writes
   them (arrays, turned sample pairs, every R-th point of a split), the radix-4 butterfly,
   the passes and the joins of 3- and 5-point DFTs, each generic over the vector width. They
   are always inlined, so each version of a cloned pass compiles them for its own processor.
   Every operation is the one the scalar form does, in the same order, so any width gives the
   same bits. Only ComplexFft.cpp includes this. */

namespace tulo::fftVectorPasses
{
// √3/2, and the cosines and sines of 2π/5 and 4π/5.
constexpr float sin60 = 0.8660254f;
constexpr float cos72 = 0.309016994f;
constexpr float sin72 = 0.951056516f;
constexpr float cos144 = -0.809016994f;
constexpr float sin144 = 0.587785252f;

// Where the fast passes read their first points and write their last, a vector at a time.
struct ArraySource
{
    const float* re;
    const float* im;
    template <typename V>
    TULO_SIMD_INLINE void load (int i, V& r, V& m) const noexcept
    {
        r = simd::loadAs<V> (re + i);
        m = simd::loadAs<V> (im + i);
    }
};

struct TurnedPairsSource
{
    const float* pairs;
    const float* turnRe;
    const float* turnIm;
    void load (int i, simd::Float4& r, simd::Float4& m) const noexcept
    {
        simd::Float4 xr, xi;
        simd::loadDeinterleaved (pairs + 2 * i, xr, xi);
        const auto pr = simd::load (turnRe + i), pi = simd::load (turnIm + i);
        r = xr * pr - xi * pi;
        m = xr * pi + xi * pr;
    }
};

// Sequence r of the split read in place, x[jR + r], four elements at a time.
template <int radix>
struct StridedArraySource
{
    const float* re;
    const float* im;
    void load (int i, simd::Float4& r, simd::Float4& m) const noexcept
    {
        const auto* a = re + radix * i;
        const auto* b = im + radix * i;
        r = simd::Float4 { a[0], a[radix], a[2 * radix], a[3 * radix] };
        m = simd::Float4 { b[0], b[radix], b[2 * radix], b[3 * radix] };
    }
};

// Sequence r of the split read from the pairs, turned by its own run of the turn table.
template <int radix>
struct StridedTurnedPairsSource
{
    const float* pairs;
    const float* turnRe;
    const float* turnIm;
    void load (int i, simd::Float4& r, simd::Float4& m) const noexcept
    {
        constexpr int step = 2 * radix;
        const auto* a = pairs + step * i;
        const simd::Float4 xr { a[0], a[step], a[2 * step], a[3 * step] };
        const simd::Float4 xi { a[1], a[step + 1], a[2 * step + 1], a[3 * step + 1] };
        const auto pr = simd::load (turnRe + i), pi = simd::load (turnIm + i);
        r = xr * pr - xi * pi;
        m = xr * pi + xi * pr;
    }
};

struct ArraySink
{
    float* re;
    float* im;
    template <typename V>
    TULO_SIMD_INLINE void store (int i, V r, V m) const noexcept
    {
        simd::storeFrom (re + i, r);
        simd::storeFrom (im + i, m);
    }
};

struct TurnedPairsSink
{
    float* pairs;
    const float* turnRe;
    const float* turnIm;
    void store (int i, simd::Float4 zr, simd::Float4 zi) const noexcept
    {
        const auto pr = simd::load (turnRe + i), pi = simd::load (turnIm + i);
        simd::storeInterleaved (pairs + 2 * i, zr * pr + zi * pi, zi * pr - zr * pi);
    }
};

// The kernels below are inlined into each version of the cloned passes, so that every
// version compiles them for its own processor.
#define TULO_FFT_KERNEL TULO_SIMD_INLINE

// One radix-4 butterfly on a vector of lanes; the same arithmetic as radix4Butterflies.
template <bool isInverse, typename V>
TULO_FFT_KERNEL void butterfly4 (V aRe, V aIm, V bRe, V bIm, V cRe, V cIm, V dRe, V dIm, const V (&c)[3],
                                 const V (&s)[3], V (&outRe)[4], V (&outIm)[4]) noexcept
{
    const auto apcRe = aRe + cRe, apcIm = aIm + cIm;
    const auto amcRe = aRe - cRe, amcIm = aIm - cIm;
    const auto bpdRe = bRe + dRe, bpdIm = bIm + dIm;
    const auto bmdRe = bRe - dRe, bmdIm = bIm - dIm;
    const auto jRe = isInverse ? bmdIm : -bmdIm;
    const auto jIm = isInverse ? -bmdRe : bmdRe;

    outRe[0] = apcRe + bpdRe;
    outIm[0] = apcIm + bpdIm;
    const auto t1Re = amcRe - jRe, t1Im = amcIm - jIm;
    outRe[1] = t1Re * c[0] - t1Im * s[0];
    outIm[1] = t1Re * s[0] + t1Im * c[0];
    const auto t2Re = apcRe - bpdRe, t2Im = apcIm - bpdIm;
    outRe[2] = t2Re * c[1] - t2Im * s[1];
    outIm[2] = t2Re * s[1] + t2Im * c[1];
    const auto t3Re = amcRe + jRe, t3Im = amcIm + jIm;
    outRe[3] = t3Re * c[2] - t3Im * s[2];
    outIm[3] = t3Re * s[2] + t3Im * c[2];
}

// The three twiddles of butterfly p, the same in every lane.
template <bool isInverse, typename V>
TULO_FFT_KERNEL void broadcastTwiddles (int quarter, int p, const float* wRe, const float* wIm, V (&c)[3], V (&s)[3]) noexcept
{
    for (int k = 0; k < 3; ++k)
    {
        c[k] = simd::broadcast<V> (wRe[k * quarter + p]);
        s[k] = simd::broadcast<V> (isInverse ? -wIm[k * quarter + p] : wIm[k * quarter + p]);
    }
}

// The first pass (stride 1) of the fast road: its outputs go out interleaved by four.
template <bool isInverse, typename Source>
TULO_FFT_KERNEL void firstPass (int quarter, const Source& in, float* yRe, float* yIm, const float* wRe,
                                const float* wIm) noexcept
{
    using simd::Float4;
    for (int p = 0; p < quarter; p += 4)
    {
        Float4 aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm;
        in.load (p, aRe, aIm);
        in.load (p + quarter, bRe, bIm);
        in.load (p + 2 * quarter, cRe, cIm);
        in.load (p + 3 * quarter, dRe, dIm);
        Float4 c[3], s[3];
        for (int k = 0; k < 3; ++k)
        {
            c[k] = simd::load (wRe + k * quarter + p);
            s[k] = isInverse ? -simd::load (wIm + k * quarter + p) : simd::load (wIm + k * quarter + p);
        }
        Float4 outRe[4], outIm[4];
        butterfly4<isInverse> (aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm, c, s, outRe, outIm);
        simd::storeTransposed (yRe + 4 * p, outRe[0], outRe[1], outRe[2], outRe[3]);
        simd::storeTransposed (yIm + 4 * p, outIm[0], outIm[1], outIm[2], outIm[3]);
    }
}

// A later pass (stride a multiple of the vector's lanes): a vector of sub-transforms at a time.
template <bool isInverse, typename V, typename Source, typename Sink>
TULO_FFT_KERNEL void laterPass (int length, int stride, const float* wRe, const float* wIm, const Source& in,
                                const Sink& out) noexcept
{
    const auto quarter = length / 4;
    const auto step = stride * quarter;
    for (int p = 0; p < quarter; ++p)
    {
        V c[3], s[3];
        broadcastTwiddles<isInverse> (quarter, p, wRe, wIm, c, s);
        for (int q = 0; q < stride; q += simd::lanesOf<V>)
        {
            const auto i = stride * p + q;
            V aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm;
            in.load (i, aRe, aIm);
            in.load (i + step, bRe, bIm);
            in.load (i + 2 * step, cRe, cIm);
            in.load (i + 3 * step, dRe, dIm);
            V outRe[4], outIm[4];
            butterfly4<isInverse> (aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm, c, s, outRe, outIm);
            const auto o = stride * 4 * p + q;
            for (int k = 0; k < 4; ++k)
                out.store (o + k * stride, outRe[k], outIm[k]);
        }
    }
}

// The last radix-4 pass (length 8) and the closing radix-2 step in one sweep: the two
// butterflies that the step pairs are computed side by side and never stored between.
template <bool isInverse, typename V, typename Source, typename Sink>
TULO_FFT_KERNEL void lastPassWithRadix2 (int stride, const float* wRe, const float* wIm, const Source& in,
                                         const Sink& out) noexcept
{
    const auto step = 2 * stride;
    V c[2][3], s[2][3];
    for (int p = 0; p < 2; ++p)
        broadcastTwiddles<isInverse> (2, p, wRe, wIm, c[p], s[p]);

    for (int q = 0; q < stride; q += simd::lanesOf<V>)
    {
        V outRe[2][4], outIm[2][4];
        for (int p = 0; p < 2; ++p)
        {
            const auto i = stride * p + q;
            V aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm;
            in.load (i, aRe, aIm);
            in.load (i + step, bRe, bIm);
            in.load (i + 2 * step, cRe, cIm);
            in.load (i + 3 * step, dRe, dIm);
            butterfly4<isInverse> (aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm, c[p], s[p], outRe[p], outIm[p]);
        }
        for (int k = 0; k < 4; ++k)
        {
            out.store (q + k * stride, outRe[0][k] + outRe[1][k], outIm[0][k] + outIm[1][k]);
            out.store (q + (4 + k) * stride, outRe[0][k] - outRe[1][k], outIm[0][k] - outIm[1][k]);
        }
    }
}

// Element j of sequence r turned by e^(∓2πi·r·j/M): the arithmetic of turnSequence.
template <bool isInverse, typename V>
TULO_FFT_KERNEL void turned (V& re, V& im, const float* wRe, const float* wIm) noexcept
{
    const auto c = simd::loadAs<V> (wRe);
    const auto s = isInverse ? -simd::loadAs<V> (wIm) : simd::loadAs<V> (wIm);
    const auto xr = re, xi = im;
    re = xr * c - xi * s;
    im = xr * s + xi * c;
}

// The turns and the three-point DFTs of joinThree in one sweep.
template <bool isInverse, typename V, typename Sink>
TULO_FFT_KERNEL void joinThreeTurned (int count, const float* seqRe, const float* seqIm, const float* wRe,
                                      const float* wIm, const Sink& out) noexcept
{
    constexpr float sign = isInverse ? -1.0f : 1.0f;
    for (int j = 0; j < count; j += simd::lanesOf<V>)
    {
        const auto s0Re = simd::loadAs<V> (seqRe + j), s0Im = simd::loadAs<V> (seqIm + j);
        auto s1Re = simd::loadAs<V> (seqRe + count + j), s1Im = simd::loadAs<V> (seqIm + count + j);
        auto s2Re = simd::loadAs<V> (seqRe + 2 * count + j), s2Im = simd::loadAs<V> (seqIm + 2 * count + j);
        turned<isInverse> (s1Re, s1Im, wRe + j, wIm + j);
        turned<isInverse> (s2Re, s2Im, wRe + count + j, wIm + count + j);

        const auto sumRe = s1Re + s2Re, sumIm = s1Im + s2Im;
        const auto midRe = s0Re - 0.5f * sumRe, midIm = s0Im - 0.5f * sumIm;
        const auto difRe = sin60 * (s1Re - s2Re), difIm = sin60 * (s1Im - s2Im);
        out.store (j, s0Re + sumRe, s0Im + sumIm);
        out.store (j + count, midRe + sign * difIm, midIm - sign * difRe);
        out.store (j + 2 * count, midRe - sign * difIm, midIm + sign * difRe);
    }
}

// The turns and the five-point DFTs of joinFive in one sweep.
template <bool isInverse, typename V, typename Sink>
TULO_FFT_KERNEL void joinFiveTurned (int count, const float* seqRe, const float* seqIm, const float* wRe,
                                     const float* wIm, const Sink& out) noexcept
{
    constexpr float sign = isInverse ? -1.0f : 1.0f;
    for (int j = 0; j < count; j += simd::lanesOf<V>)
    {
        const auto aRe = simd::loadAs<V> (seqRe + j), aIm = simd::loadAs<V> (seqIm + j);
        V sRe[4], sIm[4];
        for (int r = 0; r < 4; ++r)
        {
            sRe[r] = simd::loadAs<V> (seqRe + (r + 1) * count + j);
            sIm[r] = simd::loadAs<V> (seqIm + (r + 1) * count + j);
            turned<isInverse> (sRe[r], sIm[r], wRe + r * count + j, wIm + r * count + j);
        }

        const auto bePlusRe = sRe[0] + sRe[3], bePlusIm = sIm[0] + sIm[3];
        const auto beMinusRe = sRe[0] - sRe[3], beMinusIm = sIm[0] - sIm[3];
        const auto cdPlusRe = sRe[1] + sRe[2], cdPlusIm = sIm[1] + sIm[2];
        const auto cdMinusRe = sRe[1] - sRe[2], cdMinusIm = sIm[1] - sIm[2];

        const auto near1Re = aRe + cos72 * bePlusRe + cos144 * cdPlusRe;
        const auto near1Im = aIm + cos72 * bePlusIm + cos144 * cdPlusIm;
        const auto rot1Re = sin72 * beMinusRe + sin144 * cdMinusRe;
        const auto rot1Im = sin72 * beMinusIm + sin144 * cdMinusIm;
        const auto near2Re = aRe + cos144 * bePlusRe + cos72 * cdPlusRe;
        const auto near2Im = aIm + cos144 * bePlusIm + cos72 * cdPlusIm;
        const auto rot2Re = sin144 * beMinusRe - sin72 * cdMinusRe;
        const auto rot2Im = sin144 * beMinusIm - sin72 * cdMinusIm;

        out.store (j, aRe + bePlusRe + cdPlusRe, aIm + bePlusIm + cdPlusIm);
        out.store (j + count, near1Re + sign * rot1Im, near1Im - sign * rot1Re);
        out.store (j + 4 * count, near1Re - sign * rot1Im, near1Im + sign * rot1Re);
        out.store (j + 2 * count, near2Re + sign * rot2Im, near2Im - sign * rot2Re);
        out.store (j + 3 * count, near2Re - sign * rot2Im, near2Im + sign * rot2Re);
    }
}
#undef TULO_FFT_KERNEL
} // namespace tulo::fftVectorPasses
