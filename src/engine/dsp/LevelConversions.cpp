#include "engine/dsp/LevelConversions.h"

#include "engine/dsp/TargetClones.h"

#include <cmath>
#include <limits>

namespace tulo::levelConversions
{
namespace
{
    // The sums of squares first (they vectorise), each the mean square's input. A sum that
    // overflows is held at the largest float: an infinite input would spoil the outputs of its
    // group before it as well, so a group cut by a block would differ from a whole one.
    TULO_VECTOR_INLINE void sumSquares (const float* left, const float* right, float* sums, int count) noexcept
    {
        constexpr auto largest = std::numeric_limits<float>::max();
        if (right != nullptr)
            for (int i = 0; i < count; ++i)
            {
                const auto sum = left[i] * left[i] + right[i] * right[i];
                sums[i] = sum <= largest ? sum : largest;
            }
        else
            for (int i = 0; i < count; ++i)
            {
                const auto sum = left[i] * left[i] + left[i] * left[i];
                sums[i] = sum <= largest ? sum : largest;
            }
    }
} // namespace

TULO_TARGET_CLONES void detectMeanSquaresSideBySide (const float* const* left, const float* const* right, recursionScans::ScanState* const* states,
                                                     const DetectorCoefficients* const* detectors, float* const* meanSquares, int lanes,
                                                     int count) noexcept
{
    if (count <= 0)
        return;
    for (int k = 0; k < lanes; ++k)
        sumSquares (left[k], right[k], meanSquares[k], count);
    recursionScans::runSideBySide (detectors, meanSquares, states, meanSquares, lanes, count);
}

TULO_TARGET_CLONES float detectMeanSquares (const float* left, const float* right, recursionScans::ScanState& meanSquare,
                                            const DetectorCoefficients& detector, float* meanSquares, int count) noexcept
{
    if (count <= 0)
        return meanSquare.value;

    // The sums of squares first, then the recursion as a scan in place.
    sumSquares (left, right, meanSquares, count);
    return detector.run (meanSquares, meanSquare, meanSquares, count);
}

TULO_TARGET_CLONES void keepSquarable (float* samples, int count) noexcept
{
    // By the magnitude's bits, which order as the magnitudes do (NaN above them all), and an
    // integer mask, so that the loop vectorises.
    constexpr auto largest = std::bit_cast<std::uint32_t> (largestSquarable);
    for (int i = 0; i < count; ++i)
    {
        const auto bits = std::bit_cast<std::uint32_t> (samples[i]);
        samples[i] = std::bit_cast<float> (bits & vectorMath::mask ((bits & 0x7fffffffu) <= largest));
    }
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
