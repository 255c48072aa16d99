/*
 * Turns a pad's fractions, semitones and sample rates into figures a voice can play from. The
 * region's start and end are settled first and the loop is then fitted inside them; the pitch and
 * rate functions are independent and keep no state. Fractions and pitches out of range are
 * limited, not refused.
 */
#include "engine/voice/VoiceRegion.h"

#include "state/PadParameterRules.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    /** trunc (length × fraction), held within int range (and 0 for NaN). */
    int scaled (int length, float fraction) noexcept
    {
        const auto value = static_cast<double> (length) * static_cast<double> (fraction);
        // A NaN would pass through the clamp, and casting it to int is undefined.
        if (! (value == value))
            return 0;
        return static_cast<int> (std::clamp (value, -2147483648.0, 2147483647.0));
    }
} // namespace

VoiceRegion VoiceRegion::fromFractions (int length, float startFraction, float endFraction, float loopFraction) noexcept
{
    length = std::max (length, 0);

    VoiceRegion region;
    region.start = std::clamp (scaled (length, startFraction), 0, std::max (length - 1, 0));
    region.end = std::max (std::min (scaled (length, endFraction), length), 1);
    // With 1000 samples, start 0.5 and end 0.25 give 500 and 250, so the end moves to 501.
    if (region.end <= region.start)
        region.end = std::min (region.start + 1, length);

    region.loopStart = region.start;
    if (loopFraction > 0.0f && length > 0)
    {
        // A loop point at or past the end plays no loop; limiting it to the last sample
        // would instead stutter on that sample for every allowed repeat.
        const auto raw = scaled (length, loopFraction);
        // With 1000 samples, start 0.5, end 0.75 and loop 0.125, the raw point 125 rises to 500
        // and the loop is 250 long.
        const auto point = std::max (raw, region.start);
        if (raw < region.end && point < region.end)
        {
            region.looping = true;
            region.loopStart = point;
            region.loopLength = static_cast<double> (region.end - point);
        }
    }
    return region;
}

double voicePitchRatio (float semitones, bool cleanMode, bool quantise) noexcept
{
    const auto whole = std::isfinite (semitones) ? std::round (static_cast<double> (semitones)) : 0.0;
    const auto ratio = std::pow (2.0, whole / 12.0);
    if (cleanMode || ! quantise)
        return ratio;

    // Seven semitones down is about 0.667, or 85.4 steps, and becomes 85/128.
    const auto steps = std::round (ratio * 128.0);
    return (steps <= 0.0 ? 1.0 : steps) / 128.0;
}

double voiceRateFactor (double bufferRate, double engineRate) noexcept
{
    return bufferRate > 0.0 && engineRate > 0.0 ? bufferRate / engineRate : 1.0;
}

float limitCleanPitch (float semitones) noexcept { return clampFinite (semitones, -120.0f, 120.0f, 0.0f); }
float limitFineCents (float cents) noexcept { return clampFinite (cents, -100.0f, 100.0f, 0.0f); }
} // namespace tulo
