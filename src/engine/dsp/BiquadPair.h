#pragma once

#include "engine/dsp/Biquad.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <algorithm>

namespace tulo
{
/** Two sections for both channels of a stereo voice, side by side: the first section's left
    and right `Biquad` in lanes 0 and 1, the second's in lanes 2 and 3, for `runCascade`.
    Loaded from the four sections before a stretch and stored back after it. Each lane adds
    in the order the section's own `processDirect` (or `processNegatedFeedback`) adds, so it
    gives that section's output bit for bit, its non-finite guard included. Audio thread;
    x86-64 only. */
class BiquadPair
{
public:
    BiquadPair (const Biquad& firstLeft, const Biquad& firstRight, const Biquad& secondLeft, const Biquad& secondRight) noexcept
    {
        const auto a = firstLeft.getValues(), b = firstRight.getValues(), c = secondLeft.getValues(), d = secondRight.getValues();
        b0 = _mm_setr_ps (a.b0, b.b0, c.b0, d.b0);
        b1 = _mm_setr_ps (a.b1, b.b1, c.b1, d.b1);
        b2 = _mm_setr_ps (a.b2, b.b2, c.b2, d.b2);
        a1 = _mm_setr_ps (a.a1, b.a1, c.a1, d.a1);
        a2 = _mm_setr_ps (a.a2, b.a2, c.a2, d.a2);
        x1 = _mm_setr_ps (a.x1, b.x1, c.x1, d.x1);
        x2 = _mm_setr_ps (a.x2, b.x2, c.x2, d.x2);
        y1 = _mm_setr_ps (a.y1, b.y1, c.y1, d.y1);
        y2 = _mm_setr_ps (a.y2, b.y2, c.y2, d.y2);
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
        const auto older = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (b1, x1), _mm_mul_ps (b2, x2)), _mm_mul_ps (a2, y2));
        return shift (x, _mm_sub_ps (_mm_add_ps (_mm_mul_ps (b0, x), older), _mm_mul_ps (a1, y1)));
    }

    /** As `Biquad::processNegatedFeedback` in each lane. */
    __m128 processNegatedFeedback (__m128 x) noexcept
    {
        const auto older = _mm_add_ps (_mm_add_ps (_mm_mul_ps (b1, x1), _mm_mul_ps (b2, x2)), _mm_mul_ps (a2, y2));
        return shift (x, _mm_add_ps (_mm_add_ps (_mm_mul_ps (b0, x), older), _mm_mul_ps (a1, y1)));
    }

    /** As `processDirect` (or `processNegatedFeedback`), for loops that take two steps at a
        time: the step after a `swapped` one reads its latest past values where the step before
        wrote them, in the places of the older ones, and writes its own in the others, so that
        two steps end with every value where one step at a time leaves it and nothing is moved
        in between. The same sums on the same values. */
    template <bool negatedFeedback, bool swapped>
    __m128 processInPlace (__m128 x) noexcept
    {
        auto& latestX = swapped ? x2 : x1;
        auto& olderX = swapped ? x1 : x2;
        auto& latestY = swapped ? y2 : y1;
        auto& olderY = swapped ? y1 : y2;
        __m128 y;
        if constexpr (negatedFeedback)
        {
            const auto older = _mm_add_ps (_mm_add_ps (_mm_mul_ps (b1, latestX), _mm_mul_ps (b2, olderX)), _mm_mul_ps (a2, olderY));
            y = _mm_add_ps (_mm_add_ps (_mm_mul_ps (b0, x), older), _mm_mul_ps (a1, latestY));
        }
        else
        {
            const auto older = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (b1, latestX), _mm_mul_ps (b2, olderX)), _mm_mul_ps (a2, olderY));
            y = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (b0, x), older), _mm_mul_ps (a1, latestY));
        }
        olderX = x;
        olderY = y;
        return guard (y);
    }

    /** Writes the memory of all four lanes back (the constructor's order). */
    void storeInto (Biquad& firstLeft, Biquad& firstRight, Biquad& secondLeft, Biquad& secondRight) const noexcept
    {
        alignas (16) float m[4][4];
        _mm_store_ps (m[0], x1);
        _mm_store_ps (m[1], x2);
        _mm_store_ps (m[2], y1);
        _mm_store_ps (m[3], y2);
        firstLeft.setMemory (m[0][0], m[1][0], m[2][0], m[3][0]);
        firstRight.setMemory (m[0][1], m[1][1], m[2][1], m[3][1]);
        secondLeft.setMemory (m[0][2], m[1][2], m[2][2], m[3][2]);
        secondRight.setMemory (m[0][3], m[1][3], m[2][3], m[3][3]);
    }

    /** Takes back the memory of the lanes set in `mask` from `before`. */
    void keepLanes (const BiquadPair& before, __m128 mask) noexcept
    {
        const auto select = [mask] (__m128 kept, __m128 moved) noexcept
        { return _mm_or_ps (_mm_and_ps (mask, kept), _mm_andnot_ps (mask, moved)); };
        x1 = select (before.x1, x1);
        x2 = select (before.x2, x2);
        y1 = select (before.y1, y1);
        y2 = select (before.y2, y2);
    }

private:
    __m128 shift (__m128 x, __m128 y) noexcept
    {
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return guard (y);
    }

    __m128 guard (__m128 y) noexcept
    {
        // y − y is 0 only where y is finite; a lane that is not clears its memory and gives 0.
        // A branch rather than masks on every sample, which would lengthen the recursion.
        const auto finite = _mm_cmpeq_ps (_mm_sub_ps (y, y), _mm_setzero_ps());
        if (_mm_movemask_ps (finite) != 0xf)
        {
            x1 = _mm_and_ps (x1, finite);
            x2 = _mm_and_ps (x2, finite);
            y1 = _mm_and_ps (y1, finite);
            y2 = _mm_and_ps (y2, finite);
            return _mm_and_ps (y, finite);
        }
        return y;
    }

    __m128 b0, b1, b2, a1, a2, x1, x2, y1, y2;
};

/** `n` stereo samples in place through a cascade of two sections per channel held by a
    four-section `BiquadPair`, each output times `gain`. The second section runs two samples
    behind the first, on what the first gave two steps before, so that one step advances all
    four sections and a step waits on the one before only through each section's own last
    output. Each lane is still that section's own sum, so the output is the two sections one
    after the other, bit for bit. Only the first two and last two steps leave a half idle. */
// Always inlined: it runs inside loops compiled for another processor (TargetClones.h), where
// GCC would otherwise keep it a call to the baseline version.
template <bool negatedFeedback>
[[gnu::always_inline]] inline void runCascade (BiquadPair& sections, float* left, float* right, int n, float gain) noexcept
{
    // The two compilers take a lambda's attribute on opposite sides of noexcept.
    // clang-format off
#if defined(__clang__)
    const auto step = [&sections] (__m128 x) __attribute__ ((always_inline)) noexcept
#else
    const auto step = [&sections](__m128 x) noexcept __attribute__ ((always_inline))
#endif
    // clang-format on
    {
        return negatedFeedback ? sections.processNegatedFeedback (x) : sections.processDirect (x);
    };
    const auto firstLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));
    const auto secondLanes = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, -1, -1));
    const auto vGain = _mm_set1_ps (gain);

    // The first section's outputs of the last step and the one before.
    auto last = _mm_setzero_ps(), beforeLast = _mm_setzero_ps();
    const auto partialStep = [&] (int s) noexcept
    {
        const auto firstOn = s < n, secondOn = s >= 2;
        const auto in = firstOn ? BiquadPair::load (left + s, right + s) : _mm_setzero_ps();
        const auto kept = _mm_or_ps (firstOn ? _mm_setzero_ps() : firstLanes, secondOn ? _mm_setzero_ps() : secondLanes);
        const auto before = sections;
        const auto y = step (_mm_movelh_ps (in, beforeLast));
        sections.keepLanes (before, kept);
        if (secondOn)
            BiquadPair::store (_mm_mul_ps (_mm_movehl_ps (y, y), vGain), left + s - 2, right + s - 2);
        beforeLast = last;
        last = y;
    };

    int s = 0;
    for (; s < std::min (n, 2); ++s)
        partialStep (s);
    // Two steps at a time, the second reading its past values where the first left them.
    for (; s + 2 <= n; s += 2)
    {
        const auto y = sections.processInPlace<negatedFeedback, false> (_mm_movelh_ps (BiquadPair::load (left + s, right + s), beforeLast));
        BiquadPair::store (_mm_mul_ps (_mm_movehl_ps (y, y), vGain), left + s - 2, right + s - 2);
        const auto next = sections.processInPlace<negatedFeedback, true> (_mm_movelh_ps (BiquadPair::load (left + s + 1, right + s + 1), last));
        BiquadPair::store (_mm_mul_ps (_mm_movehl_ps (next, next), vGain), left + s - 1, right + s - 1);
        beforeLast = y;
        last = next;
    }
    for (; s < n; ++s)
    {
        const auto y = step (_mm_movelh_ps (BiquadPair::load (left + s, right + s), beforeLast));
        BiquadPair::store (_mm_mul_ps (_mm_movehl_ps (y, y), vGain), left + s - 2, right + s - 2);
        beforeLast = last;
        last = y;
    }
    for (; s < n + 2; ++s)
        partialStep (s);
}
} // namespace tulo
#endif
