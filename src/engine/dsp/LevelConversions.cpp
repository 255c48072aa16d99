#include "engine/dsp/LevelConversions.h"

#include "engine/dsp/TargetClones.h"

#include <cmath>

namespace tulo::levelConversions
{
TULO_TARGET_CLONES float detectMeanSquares (const float* left, const float* right, float meanSquare, const DetectorCoefficients& detector,
                                            float* meanSquares, int count) noexcept
{
    if (count <= 0)
        return meanSquare;

    // The sums of squares first (they vectorise), then the recursion as a scan in place.
    if (right != nullptr)
        for (int i = 0; i < count; ++i)
            meanSquares[i] = left[i] * left[i] + right[i] * right[i];
    else
        for (int i = 0; i < count; ++i)
            meanSquares[i] = left[i] * left[i] + left[i] * left[i];

    const auto last = detector.run (meanSquares, meanSquare, meanSquares, count);
    if (std::isfinite (last))
        return last;

    for (int i = 0; i < count; ++i)
    {
        const auto l = left[i];
        const auto r = right != nullptr ? right[i] : l;
        meanSquare += ((l * l + r * r) * 0.5f - meanSquare) * detector.getLeak();
        meanSquares[i] = meanSquare;
    }
    return meanSquare;
}

TULO_TARGET_CLONES void meanSquaresToDecibels (float* levels, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        levels[i] = meanSquareToDecibels (levels[i]);
}

TULO_TARGET_CLONES void decibelsToGains (float* levels, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        levels[i] = decibelsToGain (levels[i]);
}
} // namespace tulo::levelConversions
