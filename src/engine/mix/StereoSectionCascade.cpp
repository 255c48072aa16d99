#include "engine/mix/StereoSectionCascade.h"

#include "engine/dsp/TargetClones.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tulo::iir
{
namespace detail
{
    /* A section's output that small (−400 dB) is taken as silence, sample by sample, so that a
       decay never reaches denormals and a NaN does not stay in the history; wherever the
       blocks fall, the same samples settle. */
    constexpr double settleLevel = 1.0e-20;

    /* Each section as y = b0 x + b1 x1 + b2 x2 − a2 y2 − a1 y1, with y1 last: the previous
       output waits on one multiply-add and the one before it on two, so a sample's recursion
       is one multiply-add long where the transposed form's is three operations. Double keeps
       the rounding of this order far below float's. */
    template <int count>
    TULO_TARGET_CLONES void runStereoSections (const SectionCoefficients* coefficients, const int* order, SectionHistory* leftHistories,
                                               SectionHistory* rightHistories, float* left, float* right, int n) noexcept
    {
#if defined(__GNUC__)
        // The two channels share one register, lane by lane the same arithmetic.
        typedef double Pair __attribute__ ((vector_size (16)));
        typedef long Bits __attribute__ ((vector_size (16)));
        typedef float FloatPair __attribute__ ((vector_size (8)));
        const Bits magnitudeBits { 0x7fffffffffffffffL, 0x7fffffffffffffffL };
        // Whether a lane fails its test: one move of the sign bits where SSE2 has it, rather
        // than two moves of the lanes to integer registers.
        const auto settling = [] (Bits keep) noexcept
        {
#if defined(__SSE2__)
            return _mm_movemask_pd (reinterpret_cast<__m128d> (keep)) != 3;
#else
            return (keep[0] & keep[1]) == 0;
#endif
        };
        Pair b0[count], b1[count], b2[count], a1[count], a2[count], x1[count], x2[count], y1[count], y2[count];
        for (int b = 0; b < count; ++b)
        {
            const auto& c = coefficients[order[b]];
            b0[b] = Pair { c.b0, c.b0 };
            b1[b] = Pair { c.b1, c.b1 };
            b2[b] = Pair { c.b2, c.b2 };
            a1[b] = Pair { c.a1, c.a1 };
            a2[b] = Pair { c.a2, c.a2 };
            const auto& l = leftHistories[order[b]];
            const auto& r = rightHistories[order[b]];
            x1[b] = Pair { l.x1, r.x1 };
            x2[b] = Pair { l.x2, r.x2 };
            y1[b] = Pair { l.y1, r.y1 };
            y2[b] = Pair { l.y2, r.y2 };
        }

        for (int i = 0; i < n; ++i)
        {
            Pair x { left[i], right != nullptr ? right[i] : 0.0f };
            for (int b = 0; b < count; ++b)
            {
                auto y = b1[b] * x1[b] + b2[b] * x2[b] + b0[b] * x - a2[b] * y2[b] - a1[b] * y1[b];
                // |y| > settleLevel is (y > settleLevel) | (y < −settleLevel), NaN included. A
                // settling sample is rare while sound plays and runs on in silence, so a branch
                // predicts it and the next sample need not wait on the test, as it would on a select.
                const auto keep = (Pair) ((Bits) y & magnitudeBits) > settleLevel;
                if (__builtin_expect (settling (keep), 0))
                    y = (Pair) ((Bits) y & keep);
                x2[b] = x1[b];
                x1[b] = x;
                y2[b] = y1[b];
                y1[b] = y;
                x = y;
            }
            // Both lanes rounded to float in one conversion.
            const auto out = __builtin_convertvector(x, FloatPair);
            left[i] = out[0];
            if (right != nullptr)
                right[i] = out[1];
        }

        for (int b = 0; b < count; ++b)
        {
            auto& l = leftHistories[order[b]];
            auto& r = rightHistories[order[b]];
            l = { x1[b][0], x2[b][0], y1[b][0], y2[b][0] };
            r = { x1[b][1], x2[b][1], y1[b][1], y2[b][1] };
        }
#else
        const auto step = [] (const SectionCoefficients& c, SectionHistory& h, double x) noexcept
        {
            auto y = c.b1 * h.x1 + c.b2 * h.x2 + c.b0 * x - c.a2 * h.y2 - c.a1 * h.y1;
            y = y > settleLevel || y < -settleLevel ? y : 0.0;
            h = { x, h.x1, y, h.y1 };
            return y;
        };
        for (int i = 0; i < n; ++i)
        {
            double l = left[i];
            double r = right != nullptr ? right[i] : 0.0f;
            for (int b = 0; b < count; ++b)
            {
                l = step (coefficients[order[b]], leftHistories[order[b]], l);
                r = step (coefficients[order[b]], rightHistories[order[b]], r);
            }
            left[i] = static_cast<float> (l);
            if (right != nullptr)
                right[i] = static_cast<float> (r);
        }
#endif
    }

    template void runStereoSections<1> (const SectionCoefficients*, const int*, SectionHistory*, SectionHistory*, float*, float*, int) noexcept;
    template void runStereoSections<2> (const SectionCoefficients*, const int*, SectionHistory*, SectionHistory*, float*, float*, int) noexcept;
    template void runStereoSections<3> (const SectionCoefficients*, const int*, SectionHistory*, SectionHistory*, float*, float*, int) noexcept;
    template void runStereoSections<4> (const SectionCoefficients*, const int*, SectionHistory*, SectionHistory*, float*, float*, int) noexcept;
    template void runStereoSections<5> (const SectionCoefficients*, const int*, SectionHistory*, SectionHistory*, float*, float*, int) noexcept;
    template void runStereoSections<6> (const SectionCoefficients*, const int*, SectionHistory*, SectionHistory*, float*, float*, int) noexcept;
    template void runStereoSections<7> (const SectionCoefficients*, const int*, SectionHistory*, SectionHistory*, float*, float*, int) noexcept;
    template void runStereoSections<8> (const SectionCoefficients*, const int*, SectionHistory*, SectionHistory*, float*, float*, int) noexcept;
} // namespace detail
} // namespace tulo::iir
