#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** A marked region of a pad's sample; positions are fractions of the sample length. The
    default record is what an absent region reads as. */
struct PadRegion
{
    float start = 0.0f;
    float end = 1.0f;
    int colorIndex = 0;
    juce::String label;

    bool operator== (const PadRegion&) const = default;
};

/** A numbered cue (0..7) at a fraction of the sample length. */
struct PadCuePoint
{
    int index = 0;
    float position = 0.0f;

    bool operator== (const PadCuePoint&) const = default;
};
} // namespace tulo
