#pragma once

#include "engine/dsp/VectorMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

/* First-order recursions eight samples at a time. In the plain loop y[n] = c y[n-1] + b[n]
   every sample waits for the one before; with the weights of c's powers worked out beforehand,
   only one multiply-add per eight samples waits for the eight before, and the rest runs in
   parallel. The sums run in another order than the plain loop's, so results differ from it by
   float rounding.
   Everything here is inlined into loops marked TULO_TARGET_CLONES, so that it is compiled for
   each processor the loops are. */
namespace tulo::recursionScans
{
constexpr int width = 8;

#if defined(__GNUC__) && ! defined(__clang__)
// The vectors never cross a call: every function here is inlined. GCC reports the ABI note at
// the end of the file that includes this one, so the setting cannot be popped here.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

using Lanes = float __attribute__ ((vector_size (32)));
using LaneMask = std::int32_t __attribute__ ((vector_size (32)));

#if defined(__clang__)
#define TULO_SHUFFLE_LANES(a, b, ...) __builtin_shufflevector (a, b, __VA_ARGS__)
#else
#define TULO_SHUFFLE_LANES(a, b, ...) __builtin_shuffle (a, b, LaneMask { __VA_ARGS__ })
#endif

TULO_VECTOR_INLINE Lanes load (const float* source) noexcept
{
    Lanes v;
    std::memcpy (&v, source, sizeof v);
    return v;
}

TULO_VECTOR_INLINE void store (float* destination, Lanes v) noexcept
{
    std::memcpy (destination, &v, sizeof v);
}

TULO_VECTOR_INLINE Lanes broadcast (float x) noexcept
{
    return Lanes {} + x;
}

TULO_VECTOR_INLINE Lanes lastInEveryLane (Lanes v) noexcept
{
    return TULO_SHUFFLE_LANES (v, v, 7, 7, 7, 7, 7, 7, 7, 7);
}

/** The lanes moved up by `shift` places, the lowest ones taken from `fill`. */
template <int shift>
TULO_VECTOR_INLINE Lanes shiftedUp (Lanes v, Lanes fill) noexcept
{
    static_assert (shift == 1 || shift == 2 || shift == 4);
    if constexpr (shift == 1)
        return TULO_SHUFFLE_LANES (v, fill, 8, 0, 1, 2, 3, 4, 5, 6);
    else if constexpr (shift == 2)
        return TULO_SHUFFLE_LANES (v, fill, 8, 9, 0, 1, 2, 3, 4, 5);
    else
        return TULO_SHUFFLE_LANES (v, fill, 8, 9, 10, 11, 0, 1, 2, 3);
}

TULO_VECTOR_INLINE bool anyLane (LaneMask m) noexcept
{
    std::uint64_t words[4];
    std::memcpy (words, &m, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
}

/** y[n] = y[n-1] + leak (scale x[n] − y[n-1]): a one-pole with a fixed leak, the scan's
    weights worked out once, when the leak changes, so that eight outputs cost eight
    multiply-adds. Fewer than eight samples run as the plain loop does. */
class ConstantPole
{
public:
    void set (float newLeak, float newScale) noexcept
    {
        leak = newLeak;
        scale = newScale;
        const auto pole = 1.0 - static_cast<double> (newLeak);
        const auto gain = static_cast<double> (newLeak) * static_cast<double> (newScale);
        for (int j = 0; j < width; ++j)
            for (int i = 0; i < width; ++i)
                columns[j][i] = i >= j ? static_cast<float> (gain * std::pow (pole, i - j)) : 0.0f;
        for (int i = 0; i < width; ++i)
            decays[i] = static_cast<float> (1.0 - std::pow (pole, i + 1));
    }

    /** The next eight outputs for inputs x[0..7] after `previous` (in every lane). */
    TULO_VECTOR_INLINE Lanes next (const float* x, Lanes previous) const noexcept
    {
        // Two sums, so that the multiply-adds of one block wait on half as many others.
        auto even = x[0] * load (columns[0]);
        auto odd = x[1] * load (columns[1]);
        for (int j = 2; j < width; j += 2)
        {
            even += x[j] * load (columns[j]);
            odd += x[j + 1] * load (columns[j + 1]);
        }
        // The previous output's share as what it loses, so that a pole near 1 keeps its
        // precision: its power rounded to a float would be off by far more.
        return (even + odd) + (previous - load (decays) * previous);
    }

    /** All `count` outputs after `previous` into y; returns the last (or `previous`). */
    TULO_VECTOR_INLINE float run (const float* x, float previous, float* y, int count) const noexcept
    {
        int i = 0;
        if (count >= width)
        {
            auto state = broadcast (previous);
            for (; i + width <= count; i += width)
            {
                const auto out = next (x + i, state);
                store (y + i, out);
                state = lastInEveryLane (out);
            }
            previous = state[0];
        }
        for (; i < count; ++i)
        {
            previous += (x[i] * scale - previous) * leak;
            y[i] = previous;
        }
        return previous;
    }

    float getLeak() const noexcept { return leak; }

private:
    float columns[width][width] {};
    float decays[width] {};
    float leak = 1.0f, scale = 1.0f;
};

#undef TULO_SHUFFLE_LANES
} // namespace tulo::recursionScans
