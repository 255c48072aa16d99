#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
class PadParameters;

/** A pad's play range: start and end as fractions of the sample, with their four faders. */
struct PadPoints
{
    float startPoint = 0.0f;
    float endPoint = 1.0f;
    int coarseStartFader = 0;
    int fineStartFader = 0;
    int coarseEndFader = 127;
    int fineEndFader = 127;

    bool operator== (const PadPoints&) const = default;
};

PadPoints capturePadPoints (const PadParameters& pad);

/** Writes the six values in their order; each setter leaves an equal value alone. */
void applyPadPoints (PadParameters& pad, const PadPoints& points);

/** A sample index as a fraction of n samples, 0..1; 0 when n is not positive. */
float sampleToFraction (juce::int64 sample, juce::int64 n) noexcept;

/** round(f × n), halves away from zero, clamped to 0..n − 1; 0 when n is not positive or f
    not finite. */
juce::int64 fractionToSample (double fraction, juce::int64 n) noexcept;
} // namespace tulo
