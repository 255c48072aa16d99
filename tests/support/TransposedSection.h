#pragma once

#include "engine/mix/IirSections.h"

#include <cmath>

namespace tulo::test
{
/** A transposed-direct-form-II section as the framework's second-order filter computes it, in
    the sample type given: in float it is the sections' previous arithmetic bit for bit, in
    double the exact result the float cascades are held to. */
template <typename Sample>
struct TransposedSection
{
    Sample s1 = 0, s2 = 0;

    Sample process (const iir::SectionCoefficients& c, Sample x) noexcept
    {
        const auto y = static_cast<Sample> (c.b0) * x + s1;
        s1 = static_cast<Sample> (c.b1) * x - static_cast<Sample> (c.a1) * y + s2;
        s2 = static_cast<Sample> (c.b2) * x - static_cast<Sample> (c.a2) * y;
        return y;
    }

    /** As the cascades flush their histories once per block. */
    void snapToZero() noexcept
    {
        for (auto* value : { &s1, &s2 })
            if (! (*value < Sample (-1.0e-8) || *value > Sample (1.0e-8)))
                *value = 0;
    }
};

/** −120 dBFS: how far a cascade's output may lie from the exact result. */
inline constexpr double cascadeTolerance = 1.0e-6;
} // namespace tulo::test
