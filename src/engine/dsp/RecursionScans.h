#pragma once

#include "engine/dsp/VectorMath.h"

#include <algorithm>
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

/** Eight rows of eight lanes become eight lanes of eight rows: `v[r][k]` becomes `v[k][r]`. */
TULO_VECTOR_INLINE void transposeEight (Lanes* v) noexcept
{
    Lanes t[width], u[width];
    for (int r = 0; r < width; r += 2)
    {
        t[r] = TULO_SHUFFLE_LANES (v[r], v[r + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[r + 1] = TULO_SHUFFLE_LANES (v[r], v[r + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int r = 0; r < width; r += 4)
        for (int h = 0; h < 2; ++h)
        {
            u[r + 2 * h] = TULO_SHUFFLE_LANES (t[r + h], t[r + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            u[r + 2 * h + 1] = TULO_SHUFFLE_LANES (t[r + h], t[r + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    for (int r = 0; r < 4; ++r)
    {
        v[r] = TULO_SHUFFLE_LANES (u[r], u[r + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        v[r + 4] = TULO_SHUFFLE_LANES (u[r], u[r + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

TULO_VECTOR_INLINE bool anyLane (LaneMask m) noexcept
{
    std::uint64_t words[4];
    std::memcpy (words, &m, sizeof words);
    return (words[0] | words[1] | words[2] | words[3]) != 0;
}

/** Where a scan stands in its stream. Its groups of eight fall on fixed places of the
    stream, not of the blocks it comes in, so a stream gives the same outputs however it is
    cut. At the end of each group a state too small to matter (or one an overflowing input
    left infinite or NaN) starts again from silence, at the same places whatever the blocks. */
struct ScanState
{
    float value = 0.0f; // the last output
    float groupStart = 0.0f; // the output before the group in progress
    float pending[width] {}; // that group's inputs so far
    int phase = 0; // how many there are

    void reset() noexcept { *this = {}; }

    TULO_VECTOR_INLINE static float settled (float v) noexcept
    {
        const auto magnitude = v < 0.0f ? -v : v;
        return magnitude >= 1.0e-15f && magnitude <= 1.0e30f ? v : 0.0f;
    }
};

/** y[n] = y[n-1] + leak (scale x[n] − y[n-1]): a one-pole with a fixed leak, the scan's
    weights worked out once, when the leak changes, so that eight outputs cost eight
    multiply-adds. */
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

    /** All `count` outputs after the scan's `state` into y; returns the last. A group that
        the block cuts short is worked out whole, its missing inputs as zeros (their weights
        for the outputs already there are zero), and again whole once the rest arrives. */
    TULO_VECTOR_INLINE float run (const float* x, ScanState& state, float* y, int count) const noexcept
    {
        int i = 0;
        while (i < count)
        {
            if (state.phase == 0 && count - i >= width)
            {
                auto lanes = broadcast (state.value);
                for (; i + width <= count; i += width)
                {
                    const auto out = next (x + i, lanes);
                    store (y + i, out);
                    const auto last = ScanState::settled (out[width - 1]);
                    lanes = broadcast (last);
                }
                state.value = state.groupStart = lanes[0];
                continue;
            }

            // Loops of a fixed length, each place tested: a copy of a length known only here
            // would become a call.
            const auto take = std::min (width - state.phase, count - i);
            const auto filled = state.phase + take;
            for (int j = 0; j < width; ++j)
                if (j >= state.phase && j < filled)
                    state.pending[j] = x[i + j - state.phase];
            float inputs[width];
            for (int j = 0; j < width; ++j)
                inputs[j] = j < filled ? state.pending[j] : 0.0f;
            float outputs[width];
            store (outputs, next (inputs, broadcast (state.groupStart)));
            for (int j = 0; j < width; ++j)
                if (j < take)
                    y[i + j] = outputs[state.phase + j];
            state.phase += take;
            i += take;
            state.value = outputs[state.phase - 1];
            if (state.phase == width)
            {
                state.phase = 0;
                state.value = state.groupStart = ScanState::settled (state.value);
            }
        }
        return state.value;
    }

    float getLeak() const noexcept { return leak; }

private:
    float columns[width][width] {};
    float decays[width] {};
    float leak = 1.0f, scale = 1.0f;
};

namespace detail
{
    template <int scans>
    TULO_VECTOR_INLINE void runGroupsSideBySide (const ConstantPole* const* poles, const float* const* x, ScanState* const* states,
                                                 float* const* y, int full) noexcept
    {
        Lanes previous[scans];
        for (int k = 0; k < scans; ++k)
            previous[k] = broadcast (states[k]->value);
        for (int i = 0; i < full; i += width)
            for (int k = 0; k < scans; ++k)
            {
                const auto out = poles[k]->next (x[k] + i, previous[k]);
                store (y[k] + i, out);
                previous[k] = broadcast (ScanState::settled (out[width - 1]));
            }
        for (int k = 0; k < scans; ++k)
            states[k]->value = states[k]->groupStart = previous[k][0];
    }
} // namespace detail

/** `ConstantPole::run` for `lanes` scans over `count` samples each, scan k with `poles[k]` from
    `states[k]`, its inputs `x[k]` into its outputs `y[k]` (in place allowed). Each scan first
    finishes the group it stands in, as `run` would; then the whole groups of the scans run
    interleaved, four scans at a time, so that each fills the time the others wait on their own
    recursions; what is left over runs as `run` runs it. Every scan gives the outputs and the
    state `run` gives it. */
TULO_VECTOR_INLINE void runSideBySide (const ConstantPole* const* poles, const float* const* x, ScanState* const* states, float* const* y,
                                       int lanes, int count) noexcept
{
    constexpr int together = 4;
    for (int first = 0; first < lanes; first += together)
    {
        const ConstantPole* readyPoles[together];
        const float* readyInputs[together];
        ScanState* readyStates[together];
        float* readyOutputs[together];
        int readyLeft[together];
        int ready = 0, fewestGroups = count / width;
        for (int k = first; k < std::min (lanes, first + together); ++k)
        {
            auto& state = *states[k];
            const auto lead = state.phase == 0 ? 0 : std::min (width - state.phase, count);
            if (lead > 0)
                poles[k]->run (x[k], state, y[k], lead);
            const auto left = count - lead;
            if (left < width)
            {
                if (left > 0)
                    poles[k]->run (x[k] + lead, state, y[k] + lead, left);
                continue;
            }
            readyPoles[ready] = poles[k];
            readyInputs[ready] = x[k] + lead;
            readyStates[ready] = &state;
            readyOutputs[ready] = y[k] + lead;
            readyLeft[ready++] = left;
            fewestGroups = std::min (fewestGroups, left / width);
        }

        const auto full = fewestGroups * width;
        switch (ready)
        {
            case 1: detail::runGroupsSideBySide<1> (readyPoles, readyInputs, readyStates, readyOutputs, full); break;
            case 2: detail::runGroupsSideBySide<2> (readyPoles, readyInputs, readyStates, readyOutputs, full); break;
            case 3: detail::runGroupsSideBySide<3> (readyPoles, readyInputs, readyStates, readyOutputs, full); break;
            case 4: detail::runGroupsSideBySide<4> (readyPoles, readyInputs, readyStates, readyOutputs, full); break;
            default: break;
        }
        // What is left after the groups they share, as `run` takes it.
        for (int r = 0; r < ready; ++r)
            if (readyLeft[r] > full)
                readyPoles[r]->run (readyInputs[r] + full, *readyStates[r], readyOutputs[r] + full, readyLeft[r] - full);
    }
}

#undef TULO_SHUFFLE_LANES
} // namespace tulo::recursionScans
