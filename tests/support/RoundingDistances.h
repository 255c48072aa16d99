#pragma once

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tulo::test
{
/** Holds a rearranged float computation to the form it replaced: the largest distances of
    its output from that form's float output and from the same form in double precision. */
struct RoundingDistances
{
    float fromFormer = 0.0f, fromExact = 0.0f, formerFromExact = 0.0f;

    void add (float output, float former, double exact) noexcept
    {
        fromFormer = std::max (fromFormer, std::abs (output - former));
        fromExact = std::max (fromExact, static_cast<float> (std::abs (output - exact)));
        formerFromExact = std::max (formerFromExact, static_cast<float> (std::abs (former - exact)));
    }

    /** Within -120 dBFS of the former form; or, where that form's own rounding is larger
        (a recursion that raises it, such as a resonant section), no farther from the exact
        result than the former form is, within 3 dB: the largest error of either wanders by that from one
        signal to the next. */
    void expectWithinRounding() const
    {
        if (toDecibels (fromFormer) < -120.0f)
            return;
        EXPECT_LT (toDecibels (fromExact), toDecibels (formerFromExact) + 3.0f)
            << "from the former form " << toDecibels (fromFormer) << " dB";
    }
};
} // namespace tulo::test
