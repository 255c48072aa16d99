#pragma once

#include <cmath>

namespace tulo
{
/** The index of the first sample with the largest magnitude in the filter's response to a
    unit impulse over `length` samples, run on a cleared copy: the delay a converter counts
    for the filter. */
template <typename FilterType>
int firstLargestImpulseIndex (FilterType filter, int length) noexcept
{
    filter.reset();

    int index = 0;
    float largest = -1.0f;
    for (int i = 0; i < length; ++i)
    {
        const auto magnitude = std::abs (filter.processSample (i == 0 ? 1.0f : 0.0f));
        if (magnitude > largest)
        {
            largest = magnitude;
            index = i;
        }
    }
    return index;
}
} // namespace tulo
