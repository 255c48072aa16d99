#pragma once

#include "engine/mix/IirSections.h"

namespace tulo::iir
{
/** A section's last two inputs and outputs, in double: the history a cascade keeps between
    blocks. It holds what a transposed-direct-form-II state holds (the same future output),
    but lets each sample wait on one multiply-add of its predecessor instead of three. */
struct SectionHistory
{
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0; }

    /** Snaps values too small to matter to zero, once per block, so that a decay never
        reaches denormals (and a NaN becomes 0 rather than staying in the history). */
    void snapToZero() noexcept
    {
        for (auto* value : { &x1, &x2, &y1, &y2 })
            if (! (*value < -1.0e-8 || *value > 1.0e-8))
                *value = 0.0;
    }
};

/** Runs `count` sections (at most `maxCount`), `order[0]`, `order[1]`, … of the coefficient
    and history arrays, over a left and a right channel in one pass, both channels side by side and each section's recursion overlapping the next
    one's. The sections compute in double and each sample is rounded to float once, at the
    end of the cascade, so the output lies within float rounding of the exact result (closer
    than sections in float, one after another, come). A missing right channel runs on silence
    through `rightHistories`. The histories come back snapped to zero (`snapToZero`). Audio
    thread; allocates nothing. */
template <int maxCount>
void runStereoCascade (int count, const SectionCoefficients* coefficients, const int* order, SectionHistory* leftHistories,
                       SectionHistory* rightHistories, float* left, float* right, int n) noexcept;

namespace detail
{
    /** Defined, target-cloned, for 1 to 8 sections in the source file. */
    template <int count>
    void runStereoSections (const SectionCoefficients* coefficients, const int* order, SectionHistory* leftHistories, SectionHistory* rightHistories,
                            float* left, float* right, int n) noexcept;

    template <int maxCount, int count>
    void runStereoCascadeFrom (int active, const SectionCoefficients* coefficients, const int* order, SectionHistory* leftHistories,
                               SectionHistory* rightHistories, float* left, float* right, int n) noexcept
    {
        if constexpr (count < maxCount)
        {
            if (active > count)
                return runStereoCascadeFrom<maxCount, count + 1> (active, coefficients, order, leftHistories, rightHistories, left, right, n);
        }
        runStereoSections<count> (coefficients, order, leftHistories, rightHistories, left, right, n);
    }
} // namespace detail

template <int maxCount>
void runStereoCascade (int count, const SectionCoefficients* coefficients, const int* order, SectionHistory* leftHistories,
                       SectionHistory* rightHistories, float* left, float* right, int n) noexcept
{
    static_assert (maxCount >= 1 && maxCount <= 8);
    if (count > 0 && n > 0)
        detail::runStereoCascadeFrom<maxCount, 1> (count, coefficients, order, leftHistories, rightHistories, left, right, n);
}
} // namespace tulo::iir
