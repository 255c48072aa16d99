#pragma once

#include "engine/mix/IirSections.h"
#include "engine/mix/StereoSectionCascade.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tulo::test
{
/** The section cascade one channel and one section at a time, in the order of terms the vector
    forms keep, with its settling written as the two comparisons it began as: the bits every
    form of the cascade must give. Sections run `order[0]` first (in index order without one);
    a null right channel runs on silence through its histories. */
inline void cascadeOneByOne (int count, const iir::SectionCoefficients* coefficients, iir::SectionHistory* leftHistories,
                             iir::SectionHistory* rightHistories, float* left, float* right, int n, const int* order = nullptr)
{
    constexpr double settleLevel = 1.0e-20;
    const auto step = [] (const iir::SectionCoefficients& c, iir::SectionHistory& h, double x)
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
            const auto index = order != nullptr ? order[b] : b;
            l = step (coefficients[index], leftHistories[index], l);
            r = step (coefficients[index], rightHistories[index], r);
        }
        left[i] = static_cast<float> (l);
        if (right != nullptr)
            right[i] = static_cast<float> (r);
    }
}

/** Signals that take a cascade every way it goes: "noise", "tone", "hit into silence" (where the
    sections settle), "about the settling level", and "a NaN" in the middle of noise. */
inline std::vector<float> cascadeSignal (const std::string& name, int length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        auto& v = x[(size_t) i];
        if (name == "noise")
            v = 0.5f * noise (generator);
        else if (name == "tone")
            v = 0.8f * std::sin ((float) i * 0.07f);
        else if (name == "hit into silence")
            v = i < 300 ? noise (generator) * (1.0f - (float) i / 300.0f) : 0.0f;
        else if (name == "about the settling level")
            v = 1.0e-20f * noise (generator) * (i % 3 == 0 ? 4.0f : 0.5f);
        else if (name == "a NaN")
            v = i == 1000 ? std::numeric_limits<float>::quiet_NaN() : 0.3f * noise (generator);
    }
    return x;
}
} // namespace tulo::test
