#pragma once

#include <juce_core/juce_core.h>

/* The conversions the LCD pages and the sampling faders share, so every view reads a time
   or a fader the same way. */
namespace tulo
{
/** "mm:ss" of whole seconds, the minutes at least two digits: 65.7 reads 01:05, 3600 reads
    60:00; a negative or non-finite time reads 00:00. */
juce::String formatMinutesSeconds (double seconds);

/** The input gain of step 0..4: 0, 5, 10, 15 or 20 dB as a factor; the step is clamped. */
float inputGainForStep (int step) noexcept;
/** −60 dB (0.001) at 0 up to 0 dB at 1, the value clamped to 0..1. */
float thresholdGainFromFader (float value) noexcept;
/** The LCD column 0..19 that marks the threshold. */
int thresholdColumnFromFader (float value) noexcept;
/** 600^value × 0.1 seconds to one decimal, 0.1..60.0. */
float sampleLengthSecondsFromFader (float value) noexcept;
} // namespace tulo
