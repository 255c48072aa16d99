#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tulo::sampleEdit
{
/** The sample index of the zero crossing nearest to `index`, looked for within `radius`
    samples of it (index clamped to the buffer). A crossing at i is a sign change between
    samples i − 1 and i, so index 0 never is one. With two or more channels (the first two
    count) both must cross, or one cross while the other sits within 0.01 of zero. Ties go to
    the lower index; without a crossing the clamped index comes back. Any thread. */
int nearestZeroCrossing (const juce::AudioBuffer<float>& buffer, int index, int radius);
} // namespace tulo::sampleEdit
