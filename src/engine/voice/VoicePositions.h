#pragma once

#include <cmath>

namespace tulo::voicePositions
{
/** The read positions of a stretch: `start`, `start + step`, … while below `end`, at most
    `room` (at least 1) of them into `positions`, each the running sum one step at a time would
    give; returns how many. A step and a start that are both whole multiples of 2^−20 (a pad
    at its own pitch, or at the machine's pitch in steps of 1/128) sum exactly in double while
    below 2^33, so there each position is worked out as the start plus a multiple of the step,
    with no sum waiting on the one before, and since the positions only grow, the ones below
    the end come first: their count is found by halving, and only they are worked out. Any
    other step runs the sums one after another. */
inline int fill (double start, double step, double end, int room, double* positions) noexcept
{
    constexpr auto grid = 0x1p20;
    int run = 0;
    const auto scaledStep = step * grid, scaledStart = start * grid;
    if (step >= 0.0 && scaledStep == std::floor (scaledStep) && scaledStart == std::floor (scaledStart)
        && std::abs (start) + room * step < 0x1p33)
    {
        const auto at = [start, step] (int j) noexcept
        { return start + static_cast<double> (j) * step; };
        if (at (room - 1) < end)
        {
            run = room; // the usual stretch: the end lies beyond it
        }
        else
        {
            // The first position not below the end; a NaN end leaves none below it.
            int above = room - 1;
            while (run < above)
            {
                const auto middle = run + (above - run) / 2;
                if (at (middle) < end)
                    run = middle + 1;
                else
                    above = middle;
            }
        }
        if (run > 0)
            positions[0] = start; // as it is, a −0 included
        for (int j = 1; j < run; ++j)
            positions[j] = at (j);
        return run;
    }
    for (auto p = start; run < room && p < end; p += step)
        positions[run++] = p;
    return run;
}
} // namespace tulo::voicePositions
