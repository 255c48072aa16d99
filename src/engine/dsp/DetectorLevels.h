#pragma once

#include "engine/dsp/LevelConversions.h"

/* What a compressor's detector makes of a stretch in one call: its samples made safe to square,
   its mean squares and their levels in dB, with fewer passes over the samples than the three
   steps one after another and the same bits. */
namespace tulo::levelConversions
{
/** The levels in dB of `lanes` detectors over `count` samples each: detector k's channels
    `left[k]` and `right[k]` (null: mono) made safe to square in place as `keepSquarable` makes
    them, their mean squares from `states[k]` with `detectors[k]` as
    `detectMeanSquaresSideBySide` gives them, then `meanSquareToDecibels` of each over whole
    groups of eight into `levels[k]`, which has room for `wholeGroups (count)` (the places past
    the count read as silence). Audio thread; allocates nothing. */
void detectLevelsSideBySide (float* const* left, float* const* right, recursionScans::ScanState* const* states,
                             const DetectorCoefficients* const* detectors, float* const* levels, int lanes, int count) noexcept;
} // namespace tulo::levelConversions
