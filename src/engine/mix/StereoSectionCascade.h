#pragma once

#include "engine/mix/IirSections.h"

namespace tulo::iir
{
/** Runs the first `count` sections (at most `maxCount`) over a left and a right channel in
    one pass, so that the sections' recursions overlap instead of queuing. Each sample takes
    the same arithmetic, in the same order, as `processSection` (and as the framework's
    second-order filter), so the output is the same bit for bit as running the channels and
    sections one after another. A missing right channel runs on silence through
    `rightStates`. Audio thread; allocates nothing. */
template <int maxCount>
void runStereoCascade (int count, const SectionCoefficients* coefficients, SectionState* leftStates, SectionState* rightStates,
                       float* left, float* right, int n) noexcept;

namespace detail
{
    template <int count>
    void runStereoSections (const SectionCoefficients* coefficients, SectionState* leftStates, SectionState* rightStates,
                            float* left, float* right, int n) noexcept
    {
#if defined(__GNUC__)
        // The two channels share one register, lane by lane the same arithmetic.
        typedef float Pair __attribute__ ((vector_size (8)));
        Pair b0[count], b1[count], b2[count], a1[count], a2[count], s1[count], s2[count];
        for (int b = 0; b < count; ++b)
        {
            const auto& c = coefficients[b];
            b0[b] = Pair { c.b0, c.b0 };
            b1[b] = Pair { c.b1, c.b1 };
            b2[b] = Pair { c.b2, c.b2 };
            a1[b] = Pair { c.a1, c.a1 };
            a2[b] = Pair { c.a2, c.a2 };
            s1[b] = Pair { leftStates[b].s1, rightStates[b].s1 };
            s2[b] = Pair { leftStates[b].s2, rightStates[b].s2 };
        }

        for (int i = 0; i < n; ++i)
        {
            Pair x { left[i], right != nullptr ? right[i] : 0.0f };
            for (int b = 0; b < count; ++b)
            {
                const auto y = b0[b] * x + s1[b];
                s1[b] = b1[b] * x - a1[b] * y + s2[b];
                s2[b] = b2[b] * x - a2[b] * y;
                x = y;
            }
            left[i] = x[0];
            if (right != nullptr)
                right[i] = x[1];
        }

        for (int b = 0; b < count; ++b)
        {
            leftStates[b] = { s1[b][0], s2[b][0] };
            rightStates[b] = { s1[b][1], s2[b][1] };
        }
#else
        for (int i = 0; i < n; ++i)
        {
            auto l = left[i];
            auto r = right != nullptr ? right[i] : 0.0f;
            for (int b = 0; b < count; ++b)
            {
                l = processSection (coefficients[b], leftStates[b], l);
                r = processSection (coefficients[b], rightStates[b], r);
            }
            left[i] = l;
            if (right != nullptr)
                right[i] = r;
        }
#endif
    }

    template <int maxCount, int count>
    void runStereoCascadeFrom (int active, const SectionCoefficients* coefficients, SectionState* leftStates,
                               SectionState* rightStates, float* left, float* right, int n) noexcept
    {
        if constexpr (count < maxCount)
        {
            if (active > count)
                return runStereoCascadeFrom<maxCount, count + 1> (active, coefficients, leftStates, rightStates, left, right, n);
        }
        runStereoSections<count> (coefficients, leftStates, rightStates, left, right, n);
    }
} // namespace detail

template <int maxCount>
void runStereoCascade (int count, const SectionCoefficients* coefficients, SectionState* leftStates, SectionState* rightStates,
                       float* left, float* right, int n) noexcept
{
    static_assert (maxCount >= 1);
    if (count > 0 && n > 0)
        detail::runStereoCascadeFrom<maxCount, 1> (count, coefficients, leftStates, rightStates, left, right, n);
}
} // namespace tulo::iir
