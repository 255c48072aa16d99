#include "sampleproc/stretch/ComplexFft.h"

#include "sampleproc/stretch/Float4.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    int largestPowerOfTwoFactor (int value) noexcept { return value & -value; }

    // √3/2, and the cosines and sines of 2π/5 and 4π/5.
    constexpr float sin60 = 0.8660254f;
    constexpr float cos72 = 0.309016994f;
    constexpr float sin72 = 0.951056516f;
    constexpr float cos144 = -0.809016994f;
    constexpr float sin144 = 0.587785252f;

    struct Twiddles
    {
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

    // The first pass (stride 1) writes its four outputs interleaved, which the plain loop cannot
    // vectorise: four butterflies at a time here, with a transpose on the way out.
    template <bool isInverse>
    void firstPassByFour (int quarter, const float* xRe, const float* xIm, float* yRe, float* yIm,
                          const float* wRe, const float* wIm) noexcept
    {
        for (int p = 0; p < quarter; p += 4)
        {
            const auto aRe = simd::load (xRe + p), aIm = simd::load (xIm + p);
            const auto bRe = simd::load (xRe + p + quarter), bIm = simd::load (xIm + p + quarter);
            const auto cRe = simd::load (xRe + p + 2 * quarter), cIm = simd::load (xIm + p + 2 * quarter);
            const auto dRe = simd::load (xRe + p + 3 * quarter), dIm = simd::load (xIm + p + 3 * quarter);
            const auto c1 = simd::load (wRe + p), c2 = simd::load (wRe + quarter + p), c3 = simd::load (wRe + 2 * quarter + p);
            auto s1 = simd::load (wIm + p), s2 = simd::load (wIm + quarter + p), s3 = simd::load (wIm + 2 * quarter + p);
            if constexpr (isInverse)
            {
                s1 = -s1;
                s2 = -s2;
                s3 = -s3;
            }

            const auto apcRe = aRe + cRe, apcIm = aIm + cIm;
            const auto amcRe = aRe - cRe, amcIm = aIm - cIm;
            const auto bpdRe = bRe + dRe, bpdIm = bIm + dIm;
            const auto bmdRe = bRe - dRe, bmdIm = bIm - dIm;
            const auto jRe = isInverse ? bmdIm : -bmdIm;
            const auto jIm = isInverse ? -bmdRe : bmdRe;

            const auto out0Re = apcRe + bpdRe, out0Im = apcIm + bpdIm;
            const auto t1Re = amcRe - jRe, t1Im = amcIm - jIm;
            const auto out1Re = t1Re * c1 - t1Im * s1, out1Im = t1Re * s1 + t1Im * c1;
            const auto t2Re = apcRe - bpdRe, t2Im = apcIm - bpdIm;
            const auto out2Re = t2Re * c2 - t2Im * s2, out2Im = t2Re * s2 + t2Im * c2;
            const auto t3Re = amcRe + jRe, t3Im = amcIm + jIm;
            const auto out3Re = t3Re * c3 - t3Im * s3, out3Im = t3Re * s3 + t3Im * c3;

            simd::storeTransposed (yRe + 4 * p, out0Re, out1Re, out2Re, out3Re);
            simd::storeTransposed (yIm + 4 * p, out0Im, out1Im, out2Im, out3Im);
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
            const auto midRe = s0Re[j] - 0.5f * sumRe, midIm = s0Im[j] - 0.5f * sumIm;
            const auto difRe = sin60 * (s1Re[j] - s2Re[j]), difIm = sin60 * (s1Im[j] - s2Im[j]);
            re[j] = s0Re[j] + sumRe;
            im[j] = s0Im[j] + sumIm;
            re[j + count] = midRe + sign * difIm;
            im[j + count] = midIm - sign * difRe;
            re[j + 2 * count] = midRe - sign * difIm;
            im[j + 2 * count] = midIm + sign * difRe;
        }
    }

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
        for (int j = 0; j < count; ++j)
            for (int r = 0; r < radix; ++r)
            {
                splitRe[r * count + j] = re[j * radix + r];
                splitIm[r * count + j] = im[j * radix + r];
            }
    }

    // Where the fast passes read their first points and write their last, four at a time.
    struct ArraySource
    {
        const float* re;
        const float* im;
        void load (int i, simd::Float4& r, simd::Float4& m) const noexcept
        {
            r = simd::load (re + i);
            m = simd::load (im + i);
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

    struct ArraySink
    {
        float* re;
        float* im;
        void store (int i, simd::Float4 r, simd::Float4 m) const noexcept
        {
            simd::store (re + i, r);
            simd::store (im + i, m);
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

    inline simd::Float4 broadcast (float x) noexcept { return simd::Float4 { x, x, x, x }; }

    // One radix-4 butterfly on four lanes; the same arithmetic as radix4Butterflies.
    template <bool isInverse>
    inline void butterfly4 (simd::Float4 aRe, simd::Float4 aIm, simd::Float4 bRe, simd::Float4 bIm, simd::Float4 cRe,
                            simd::Float4 cIm, simd::Float4 dRe, simd::Float4 dIm, simd::Float4 c1, simd::Float4 s1,
                            simd::Float4 c2, simd::Float4 s2, simd::Float4 c3, simd::Float4 s3, simd::Float4 (&outRe)[4],
                            simd::Float4 (&outIm)[4]) noexcept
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
        outRe[1] = t1Re * c1 - t1Im * s1;
        outIm[1] = t1Re * s1 + t1Im * c1;
        const auto t2Re = apcRe - bpdRe, t2Im = apcIm - bpdIm;
        outRe[2] = t2Re * c2 - t2Im * s2;
        outIm[2] = t2Re * s2 + t2Im * c2;
        const auto t3Re = amcRe + jRe, t3Im = amcIm + jIm;
        outRe[3] = t3Re * c3 - t3Im * s3;
        outIm[3] = t3Re * s3 + t3Im * c3;
    }

    // The first pass (stride 1) of the fast road: its outputs go out interleaved by four.
    template <bool isInverse, typename Source>
    void firstPass (int quarter, const Source& in, float* yRe, float* yIm, const float* wRe, const float* wIm) noexcept
    {
        for (int p = 0; p < quarter; p += 4)
        {
            simd::Float4 aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm;
            in.load (p, aRe, aIm);
            in.load (p + quarter, bRe, bIm);
            in.load (p + 2 * quarter, cRe, cIm);
            in.load (p + 3 * quarter, dRe, dIm);
            const auto c1 = simd::load (wRe + p), c2 = simd::load (wRe + quarter + p), c3 = simd::load (wRe + 2 * quarter + p);
            auto s1 = simd::load (wIm + p), s2 = simd::load (wIm + quarter + p), s3 = simd::load (wIm + 2 * quarter + p);
            if constexpr (isInverse)
            {
                s1 = -s1;
                s2 = -s2;
                s3 = -s3;
            }
            simd::Float4 outRe[4], outIm[4];
            butterfly4<isInverse> (aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm, c1, s1, c2, s2, c3, s3, outRe, outIm);
            simd::storeTransposed (yRe + 4 * p, outRe[0], outRe[1], outRe[2], outRe[3]);
            simd::storeTransposed (yIm + 4 * p, outIm[0], outIm[1], outIm[2], outIm[3]);
        }
    }

    // A later pass (stride a multiple of four): four sub-transforms at a time.
    template <bool isInverse, typename Source, typename Sink>
    void laterPass (int length, int stride, const float* wRe, const float* wIm, const Source& in, const Sink& out) noexcept
    {
        const auto quarter = length / 4;
        const auto step = stride * quarter;
        for (int p = 0; p < quarter; ++p)
        {
            const auto c1 = broadcast (wRe[p]), c2 = broadcast (wRe[quarter + p]), c3 = broadcast (wRe[2 * quarter + p]);
            const auto s1 = broadcast (isInverse ? -wIm[p] : wIm[p]);
            const auto s2 = broadcast (isInverse ? -wIm[quarter + p] : wIm[quarter + p]);
            const auto s3 = broadcast (isInverse ? -wIm[2 * quarter + p] : wIm[2 * quarter + p]);
            for (int q = 0; q < stride; q += 4)
            {
                const auto i = stride * p + q;
                simd::Float4 aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm;
                in.load (i, aRe, aIm);
                in.load (i + step, bRe, bIm);
                in.load (i + 2 * step, cRe, cIm);
                in.load (i + 3 * step, dRe, dIm);
                simd::Float4 outRe[4], outIm[4];
                butterfly4<isInverse> (aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm, c1, s1, c2, s2, c3, s3, outRe, outIm);
                const auto o = stride * 4 * p + q;
                for (int k = 0; k < 4; ++k)
                    out.store (o + k * stride, outRe[k], outIm[k]);
            }
        }
    }

    // The last radix-4 pass (length 8) and the closing radix-2 step in one sweep: the two
    // butterflies that the step pairs are computed side by side and never stored between.
    template <bool isInverse, typename Source, typename Sink>
    void lastPassWithRadix2 (int stride, const float* wRe, const float* wIm, const Source& in, const Sink& out) noexcept
    {
        const auto step = 2 * stride;
        simd::Float4 c[2][3], sn[2][3];
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 3; ++k)
            {
                c[p][k] = broadcast (wRe[2 * k + p]);
                sn[p][k] = broadcast (isInverse ? -wIm[2 * k + p] : wIm[2 * k + p]);
            }

        for (int q = 0; q < stride; q += 4)
        {
            simd::Float4 outRe[2][4], outIm[2][4];
            for (int p = 0; p < 2; ++p)
            {
                const auto i = stride * p + q;
                simd::Float4 aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm;
                in.load (i, aRe, aIm);
                in.load (i + step, bRe, bIm);
                in.load (i + 2 * step, cRe, cIm);
                in.load (i + 3 * step, dRe, dIm);
                butterfly4<isInverse> (aRe, aIm, bRe, bIm, cRe, cIm, dRe, dIm, c[p][0], sn[p][0], c[p][1], sn[p][1],
                                       c[p][2], sn[p][2], outRe[p], outIm[p]);
            }
            for (int k = 0; k < 4; ++k)
            {
                out.store (q + k * stride, outRe[0][k] + outRe[1][k], outIm[0][k] + outIm[1][k]);
                out.store (q + (4 + k) * stride, outRe[0][k] - outRe[1][k], outIm[0][k] - outIm[1][k]);
            }
        }
    }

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

    // Element j of sequence r turned by e^(∓2πi·r·j/M): the arithmetic of turnSequence.
    template <bool isInverse>
    inline void turned (simd::Float4& re, simd::Float4& im, const float* wRe, const float* wIm) noexcept
    {
        const auto c = simd::load (wRe);
        const auto s = isInverse ? -simd::load (wIm) : simd::load (wIm);
        const auto xr = re, xi = im;
        re = xr * c - xi * s;
        im = xr * s + xi * c;
    }

    // The turns and the three-point DFTs of joinThree in one sweep.
    template <bool isInverse, typename Sink>
    void joinThreeTurned (int count, const float* seqRe, const float* seqIm, const float* wRe, const float* wIm,
                          const Sink& out) noexcept
    {
        constexpr float sign = isInverse ? -1.0f : 1.0f;
        for (int j = 0; j < count; j += 4)
        {
            const auto s0Re = simd::load (seqRe + j), s0Im = simd::load (seqIm + j);
            auto s1Re = simd::load (seqRe + count + j), s1Im = simd::load (seqIm + count + j);
            auto s2Re = simd::load (seqRe + 2 * count + j), s2Im = simd::load (seqIm + 2 * count + j);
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
    template <bool isInverse, typename Sink>
    void joinFiveTurned (int count, const float* seqRe, const float* seqIm, const float* wRe, const float* wIm,
                         const Sink& out) noexcept
    {
        constexpr float sign = isInverse ? -1.0f : 1.0f;
        for (int j = 0; j < count; j += 4)
        {
            const auto aRe = simd::load (seqRe + j), aIm = simd::load (seqIm + j);
            simd::Float4 sRe[4], sIm[4];
            for (int r = 0; r < 4; ++r)
            {
                sRe[r] = simd::load (seqRe + (r + 1) * count + j);
                sIm[r] = simd::load (seqIm + (r + 1) * count + j);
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
} // namespace

bool ComplexFft::isSupportedSize (int value) noexcept
{
    if (value <= 0)
        return false;
    const auto rest = value / largestPowerOfTwoFactor (value);
    return rest == 1 || rest == 3 || rest == 5;
}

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
    while (length >= 4)
    {
        passes.push_back ({ length, stride, static_cast<int> (twiddleRe.size()) });
        const auto quarter = length / 4;
        for (int k = 1; k <= 3; ++k)
            for (int p = 0; p < quarter; ++p)
            {
                const auto angle = -2.0 * juce::MathConstants<double>::pi * k * p / length;
                twiddleRe.push_back (static_cast<float> (std::cos (angle)));
                twiddleIm.push_back (static_cast<float> (std::sin (angle)));
            }
        length /= 4;
        stride *= 4;
    }
    finalRadix2 = length == 2;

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

    workRe.assign (static_cast<size_t> (size), 0.0f);
    workIm.assign (workRe.size(), 0.0f);
    splitRe.assign (workRe.size(), 0.0f);
    splitIm.assign (splitRe.size(), 0.0f);
    spareRe.assign (workRe.size(), 0.0f);
    spareIm.assign (workRe.size(), 0.0f);
    turnRe.clear();
    turnIm.clear();
}

void ComplexFft::forward (float* re, float* im) noexcept
{
    if (! hasFastPasses())
        transform<false> (re, im);
    else if (radix == 1)
        runPasses<false> (ArraySource { re, im }, workRe.data(), workIm.data(), splitRe.data(), splitIm.data(),
                          ArraySink { re, im });
    else if (radix == 3)
        transformSequencesAndJoin<false> ([&] (int r) { return StridedArraySource<3> { re + r, im + r }; }, ArraySink { re, im });
    else
        transformSequencesAndJoin<false> ([&] (int r) { return StridedArraySource<5> { re + r, im + r }; }, ArraySink { re, im });
}

void ComplexFft::inverse (float* re, float* im) noexcept
{
    if (! hasFastPasses())
        transform<true> (re, im);
    else if (radix == 1)
        runPasses<true> (ArraySource { re, im }, workRe.data(), workIm.data(), splitRe.data(), splitIm.data(),
                         ArraySink { re, im });
    else if (radix == 3)
        transformSequencesAndJoin<true> ([&] (int r) { return StridedArraySource<3> { re + r, im + r }; }, ArraySink { re, im });
    else
        transformSequencesAndJoin<true> ([&] (int r) { return StridedArraySource<5> { re + r, im + r }; }, ArraySink { re, im });
}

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
            const auto to = static_cast<size_t> (r * powerOfTwo + j);
            const auto from = static_cast<size_t> (j * radix + r);
            sequenceTurnRe[to] = turnRe[from];
            sequenceTurnIm[to] = turnIm[from];
        }
}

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
        runPasses<false> (TurnedPairsSource { pairs, tRe, tIm }, workRe.data(), workIm.data(), splitRe.data(),
                          splitIm.data(), ArraySink { outRe, outIm });
    else if (radix == 3)
        transformSequencesAndJoin<false> ([&] (int r)
                                          { return StridedTurnedPairsSource<3> { pairs + 2 * r, sRe + r * count, sIm + r * count }; },
                                          ArraySink { outRe, outIm });
    else
        transformSequencesAndJoin<false> ([&] (int r)
                                          { return StridedTurnedPairsSource<5> { pairs + 2 * r, sRe + r * count, sIm + r * count }; },
                                          ArraySink { outRe, outIm });
}

void ComplexFft::inverseTurnedPairs (float* re, float* im, float* pairs) noexcept
{
    jassert (turnRe.size() == static_cast<size_t> (size));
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
        runPasses<true> (ArraySource { re, im }, workRe.data(), workIm.data(), splitRe.data(), splitIm.data(), sink);
    else if (radix == 3)
        transformSequencesAndJoin<true> ([&] (int r) { return StridedArraySource<3> { re + r, im + r }; }, sink);
    else
        transformSequencesAndJoin<true> ([&] (int r) { return StridedArraySource<5> { re + r, im + r }; }, sink);
}

template <bool isInverse, typename Source, typename Sink>
void ComplexFft::runPasses (const Source& source, float* aRe, float* aIm, float* bRe, float* bIm, const Sink& sink) noexcept
{
    // The passes between the first and the last alternate between a and b; the last writes the
    // sink, which must be neither, and the first reads the source, which may be b.
    const auto count = static_cast<int> (passes.size());
    jassert (count >= 2 && passes.front().stride == 1);
    const auto& first = passes.front();
    firstPass<isInverse> (first.length / 4, source, aRe, aIm, twiddleRe.data() + first.twiddleOffset,
                          twiddleIm.data() + first.twiddleOffset);

    float* xRe = aRe;
    float* xIm = aIm;
    float* yRe = bRe;
    float* yIm = bIm;
    for (int i = 1; i < count; ++i)
    {
        const auto& pass = passes[static_cast<size_t> (i)];
        const auto* wRe = twiddleRe.data() + pass.twiddleOffset;
        const auto* wIm = twiddleIm.data() + pass.twiddleOffset;
        const ArraySource in { xRe, xIm };
        if (i < count - 1)
        {
            laterPass<isInverse> (pass.length, pass.stride, wRe, wIm, in, ArraySink { yRe, yIm });
            std::swap (xRe, yRe);
            std::swap (xIm, yIm);
        }
        else if (finalRadix2)
            lastPassWithRadix2<isInverse> (pass.stride, wRe, wIm, in, sink);
        else
            laterPass<isInverse> (pass.length, pass.stride, wRe, wIm, in, sink);
    }
}

template <bool isInverse, typename SequenceSource, typename Sink>
void ComplexFft::transformSequencesAndJoin (const SequenceSource& sequence, const Sink& sink) noexcept
{
    // Each sequence's first pass reads it where it lies, every R-th point; its last writes the
    // work buffer, which the join reads.
    const auto count = powerOfTwo;
    for (int r = 0; r < radix; ++r)
    {
        const auto at = r * count;
        runPasses<isInverse> (sequence (r), splitRe.data() + at, splitIm.data() + at, spareRe.data() + at,
                              spareIm.data() + at, ArraySink { workRe.data() + at, workIm.data() + at });
    }
    if (radix == 3)
        joinThreeTurned<isInverse> (count, workRe.data(), workIm.data(), joinRe.data(), joinIm.data(), sink);
    else
        joinFiveTurned<isInverse> (count, workRe.data(), workIm.data(), joinRe.data(), joinIm.data(), sink);
}

template <bool isInverse>
void ComplexFft::transform (float* re, float* im) noexcept
{
    if (radix == 1)
    {
        transformPowerOfTwo<isInverse> (re, im);
        return;
    }

    if (radix == 3)
        splitInterleaved<3> (powerOfTwo, re, im, splitRe.data(), splitIm.data());
    else
        splitInterleaved<5> (powerOfTwo, re, im, splitRe.data(), splitIm.data());
    for (int r = 0; r < radix; ++r)
        transformPowerOfTwo<isInverse> (splitRe.data() + r * powerOfTwo, splitIm.data() + r * powerOfTwo);
    joinSequences<isInverse> (re, im);
}

template <bool isInverse>
void ComplexFft::transformPowerOfTwo (float* re, float* im) noexcept
{
    // Stockham autosort: each pass reads one buffer and writes the other, so no bit reversal.
    float* xRe = re;
    float* xIm = im;
    float* yRe = workRe.data();
    float* yIm = workIm.data();

    for (const auto& pass : passes)
    {
        const auto s = pass.stride;
        const auto quarter = pass.length / 4;
        const auto* w1Re = twiddleRe.data() + pass.twiddleOffset;
        const auto* w1Im = twiddleIm.data() + pass.twiddleOffset;
        const auto* w2Re = w1Re + quarter;
        const auto* w2Im = w1Im + quarter;
        const auto* w3Re = w2Re + quarter;
        const auto* w3Im = w2Im + quarter;

        if (s == 1 && quarter % 4 == 0)
        {
            firstPassByFour<isInverse> (quarter, xRe, xIm, yRe, yIm, w1Re, w1Im);
            std::swap (xRe, yRe);
            std::swap (xIm, yIm);
            continue;
        }

        for (int p = 0; p < quarter; ++p)
        {
            const Twiddles w { w1Re[p], isInverse ? -w1Im[p] : w1Im[p], w2Re[p], isInverse ? -w2Im[p] : w2Im[p],
                               w3Re[p], isInverse ? -w3Im[p] : w3Im[p] };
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
    for (int r = 1; r < radix; ++r)
        turnSequence<isInverse> (count, splitRe.data() + r * count, splitIm.data() + r * count,
                                 joinRe.data() + (r - 1) * count, joinIm.data() + (r - 1) * count);

    if (radix == 3)
        joinThree<isInverse> (count, splitRe.data(), splitIm.data(), re, im);
    else
        joinFive<isInverse> (count, splitRe.data(), splitIm.data(), re, im);
}
} // namespace tulo
