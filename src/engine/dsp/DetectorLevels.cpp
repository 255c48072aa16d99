#include "engine/dsp/DetectorLevels.h"

#include "engine/dsp/TargetClones.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__GNUC__) && ! defined(__clang__)
// The vectors never cross a call between the versions of a cloned loop.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace tulo::levelConversions
{
namespace
{
    // `keepSquarable` and the detector's sums of squares in one pass over the samples: each
    // sample made safe to square in place, then the two channels' squares summed (a mono buffer
    // is its own right channel), a sum that overflows held at the largest float. The same
    // operations on the same values as the passes one after the other.
    TULO_VECTOR_INLINE void squarableSumsOver (float* left, float* right, float* sums, int from, int to) noexcept
    {
        constexpr auto largest = std::numeric_limits<float>::max();
        constexpr auto squarable = std::bit_cast<std::uint32_t> (largestSquarable);
        const auto safe = [] (float x) noexcept
        {
            const auto bits = std::bit_cast<std::uint32_t> (x);
            return std::bit_cast<float> (bits & vectorMath::mask ((bits & 0x7fffffffu) <= squarable));
        };
        if (right != nullptr)
            for (int i = from; i < to; ++i)
            {
                const auto l = safe (left[i]);
                const auto r = safe (right[i]);
                left[i] = l;
                right[i] = r;
                const auto sum = l * l + r * r;
                sums[i] = sum <= largest ? sum : largest;
            }
        else
            for (int i = from; i < to; ++i)
            {
                const auto l = safe (left[i]);
                left[i] = l;
                const auto sum = l * l + l * l;
                sums[i] = sum <= largest ? sum : largest;
            }
    }

    // Whole groups of eight, then the last eight samples as one more group where the groups
    // leave some over (rather than a loop one sample at a time): a sample made safe stays as it
    // is, so the samples and sums seen twice come out the same.
    TULO_VECTOR_INLINE void squarableSums (float* left, float* right, float* sums, int count) noexcept
    {
        constexpr int width = 8;
        if (count < width)
        {
            squarableSumsOver (left, right, sums, 0, count);
            return;
        }
        const auto whole = count / width * width;
        squarableSumsOver (left, right, sums, 0, whole);
        if (whole == count)
            return;

        // The last group in one register: the operations of `squarableSumsOver`, lane by lane.
        typedef float Floats __attribute__ ((vector_size (32)));
        typedef std::uint32_t Bits __attribute__ ((vector_size (32)));
        constexpr auto largest = std::numeric_limits<float>::max();
        constexpr auto squarable = std::bit_cast<std::uint32_t> (largestSquarable);
        const auto last = count - width;
        Bits l, r;
        std::memcpy (&l, left + last, sizeof l);
        l &= (Bits) ((l & 0x7fffffffu) <= squarable);
        std::memcpy (left + last, &l, sizeof l);
        if (right != nullptr)
        {
            std::memcpy (&r, right + last, sizeof r);
            r &= (Bits) ((r & 0x7fffffffu) <= squarable);
            std::memcpy (right + last, &r, sizeof r);
        }
        else
            r = l;
        const auto lf = (Floats) l, rf = (Floats) r;
        auto sum = lf * lf + rf * rf;
        sum = sum <= largest ? sum : largest;
        std::memcpy (sums + last, &sum, sizeof sum);
    }
} // namespace

TULO_TARGET_CLONES void detectLevelsSideBySide (float* const* left, float* const* right, recursionScans::ScanState* const* states,
                                                const DetectorCoefficients* const* detectors, float* const* levels, int lanes, int count) noexcept
{
    if (count <= 0)
        return;
    const auto whole = wholeGroups (count);
    for (int k = 0; k < lanes; ++k)
    {
        squarableSums (left[k], right[k], levels[k], count);
        for (int i = count; i < whole; ++i)
            levels[k][i] = 0.0f;
    }
    recursionScans::runSideBySide (detectors, levels, states, levels, lanes, count);
    for (int k = 0; k < lanes; ++k)
        for (int i = 0; i < whole; ++i)
            levels[k][i] = meanSquareToDecibels (levels[k][i]);
}
} // namespace tulo::levelConversions
