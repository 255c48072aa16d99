#pragma once

#include "engine/dsp/Biquad.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace tulo
{
/** One section for both channels of a stereo voice, side by side: the left channel's `Biquad`
    in lane 0 and the right's in lane 1 (lanes 2 and 3 stay zero). Loaded from the two sections
    before a stretch and stored back after it. Each lane adds in the order the section's own
    `processDirect` (or `processNegatedFeedback`) adds, so it gives that section's output bit
    for bit, its non-finite guard included. Audio thread; x86-64 only. */
class BiquadPair
{
public:
    BiquadPair (const Biquad& left, const Biquad& right) noexcept
    {
        const auto l = left.getValues(), r = right.getValues();
        b0 = _mm_setr_ps (l.b0, r.b0, 0.0f, 0.0f);
        b1 = _mm_setr_ps (l.b1, r.b1, 0.0f, 0.0f);
        b2 = _mm_setr_ps (l.b2, r.b2, 0.0f, 0.0f);
        a1 = _mm_setr_ps (l.a1, r.a1, 0.0f, 0.0f);
        a2 = _mm_setr_ps (l.a2, r.a2, 0.0f, 0.0f);
        x1 = _mm_setr_ps (l.x1, r.x1, 0.0f, 0.0f);
        x2 = _mm_setr_ps (l.x2, r.x2, 0.0f, 0.0f);
        y1 = _mm_setr_ps (l.y1, r.y1, 0.0f, 0.0f);
        y2 = _mm_setr_ps (l.y2, r.y2, 0.0f, 0.0f);
    }

    /** Left and right sample in lanes 0 and 1, lanes 2 and 3 zero. */
    static __m128 load (const float* left, const float* right) noexcept
    {
        return _mm_unpacklo_ps (_mm_load_ss (left), _mm_load_ss (right));
    }

    static void store (__m128 y, float* left, float* right) noexcept
    {
        _mm_store_ss (left, y);
        _mm_store_ss (right, _mm_shuffle_ps (y, y, 1));
    }

    /** As `Biquad::processDirect` in each lane. */
    __m128 processDirect (__m128 x) noexcept
    {
        const auto feedForward = _mm_add_ps (_mm_add_ps (_mm_mul_ps (b0, x), _mm_mul_ps (b1, x1)), _mm_mul_ps (b2, x2));
        return shift (x, _mm_sub_ps (_mm_sub_ps (feedForward, _mm_mul_ps (a1, y1)), _mm_mul_ps (a2, y2)));
    }

    /** As `Biquad::processNegatedFeedback` in each lane. */
    __m128 processNegatedFeedback (__m128 x) noexcept
    {
        const auto feedForward = _mm_add_ps (_mm_add_ps (_mm_mul_ps (b0, x), _mm_mul_ps (b1, x1)), _mm_mul_ps (b2, x2));
        return shift (x, _mm_add_ps (_mm_add_ps (feedForward, _mm_mul_ps (a1, y1)), _mm_mul_ps (a2, y2)));
    }

    /** Writes the memory back into the two sections. */
    void storeInto (Biquad& left, Biquad& right) const noexcept
    {
        alignas (16) float m[4][4];
        _mm_store_ps (m[0], x1);
        _mm_store_ps (m[1], x2);
        _mm_store_ps (m[2], y1);
        _mm_store_ps (m[3], y2);
        left.setMemory (m[0][0], m[1][0], m[2][0], m[3][0]);
        right.setMemory (m[0][1], m[1][1], m[2][1], m[3][1]);
    }

private:
    __m128 shift (__m128 x, __m128 y) noexcept
    {
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;

        // y − y is 0 only where y is finite; a lane that is not clears its memory and gives 0.
        // A branch rather than masks on every sample, which would lengthen the recursion.
        const auto finite = _mm_cmpeq_ps (_mm_sub_ps (y, y), _mm_setzero_ps());
        if (_mm_movemask_ps (finite) != 0xf)
        {
            x1 = _mm_and_ps (x1, finite);
            x2 = _mm_and_ps (x2, finite);
            y1 = _mm_and_ps (y1, finite);
            y2 = _mm_and_ps (y2, finite);
            return y1;
        }
        return y;
    }

    __m128 b0, b1, b2, a1, a2, x1, x2, y1, y2;
};
} // namespace tulo
#endif
