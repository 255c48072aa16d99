#pragma once

namespace tulo::library
{
/** The weighting of a sound match; any value beyond these is scored as `SimilarSounds`. */
enum class MatchPreset
{
    MatchingDrums = 0,
    KeyCompatible = 1,
    SimilarSounds = 2
};

/** How a candidate is judged against the seed sample. */
struct MatchOptions
{
    MatchPreset preset = MatchPreset::SimilarSounds;
    /** Only the seed's own key scores; a compatible key counts as a miss. */
    bool strictKey = false;
    bool includeLoops = false;
};
} // namespace tulo::library
