#pragma once

#include "engine/mix/StereoSectionCascade.h"

namespace tulo::iir
{
/** One channel of a section cascade that runs beside others in `runCascadeLanes`: its samples,
    filtered in place, and the coefficients and history of each of its sections, `order[0]`
    first. */
struct CascadeLane
{
    float* samples = nullptr;
    const SectionCoefficients* coefficients = nullptr;
    const int* order = nullptr;
    SectionHistory* histories = nullptr;
};

/** Runs `count` sections (1 to 8) of every lane over the lane's first n samples, four lanes to a
    register. A cascade one channel at a time waits on its own recursion; side by side, the
    lanes fill the time it waits. Each lane computes what `runStereoCascade` computes for a
    channel, term for term in the same order with the same settling, so its samples and
    histories come out with the same bits. Audio thread; allocates nothing. */
void runCascadeLanes (int count, const CascadeLane* lanes, int numLanes, int n) noexcept;

/** The most lanes `runCascadeLanesByCount` takes. */
constexpr int mostLanesByCount = 64;

/** Runs lanes of their own section counts (lane k `counts[k]` sections, 1 to 8) over their first
    n samples: the lanes with as many sections side by side in `runCascadeLanes`. */
void runCascadeLanesByCount (const CascadeLane* lanes, const int* counts, int numLanes, int n) noexcept;
} // namespace tulo::iir
