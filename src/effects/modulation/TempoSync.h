#pragma once

#include "effects/EffectTransport.h"

#include <juce_core/juce_core.h>

/* The LFO and the tempo divisions the modulation effects and the auto-wah share. */
namespace tulo::modulation
{
enum class LfoShape
{
    sine,
    triangle,
    square
};

enum class DivisionList
{
    standard, // syncDivisions()
    tremolo // tremoloDivisions()
};

/** The six divisions "Free", "1/1", "1/2", "1/4", "1/8", "1/16": one list, built once. */
const juce::StringArray& syncDivisions();

/** The tremolo's ten divisions, with triplets and thirty-seconds. */
const juce::StringArray& tremoloDivisions();

/** The LFO's value at a phase (its fractional part is used), in -1..1. */
float lfoValue (float phase, LfoShape shape) noexcept;

/** The LFO rate for a block: the tempo divided by the division's beats-per-minute factor
    when a transport is present, a division other than "Free" is chosen and the result lies
    strictly between 0 and 1000 Hz; otherwise the rate knob, at least 0.001 Hz. Audio thread. */
float blockRate (float rateHz, int division, DivisionList list, const EffectTransport* transport) noexcept;

/** Moves a phase on by one sample of the rate and wraps it into 0..1. */
inline float advancePhase (float phase, float increment) noexcept
{
    phase += increment;
    return phase >= 1.0f ? phase - static_cast<float> (static_cast<int> (phase)) : phase;
}
} // namespace tulo::modulation
