#pragma once

namespace tulo
{
/** The sampling pages' mappings, shared with the fader handling of the sampling mode. */

/** Steps 0..4 are +0, +5, +10, +15 and +20 dB, as linear factors. */
float inputGainForStep (int step) noexcept;
/** Fader 0..1 to a level from -60 dB (0.001, never 0) up to 0 dB. */
float thresholdGainFromFader (float value) noexcept;
/** The LCD column 0..19 that marks the threshold. */
int thresholdColumnFromFader (float value) noexcept;
/** 600^value x 0.1 seconds, rounded to a tenth, within 0.1..60. */
float sampleLengthSecondsFromFader (float value) noexcept;
} // namespace tulo
