#include "engine/dsp/LevelConversions.h"

#include "engine/dsp/TargetClones.h"

namespace tulo::levelConversions
{
TULO_TARGET_CLONES float detectMeanSquares (const float* left, const float* right, float meanSquare, float leak, float* meanSquares, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto l = left[i];
        const auto r = right != nullptr ? right[i] : l;
        meanSquare += ((l * l + r * r) * 0.5f - meanSquare) * leak;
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
