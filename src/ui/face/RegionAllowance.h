#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
class SampleCache;

/** The SP-1200 region allowance, given in the engine's frames, in frames of the audio stored
    under the key: points and regions index that audio at its own rate, so a 44.1 kHz sample on
    the 26,040 Hz engine holds more of its own frames in the same memory. No limit (zero or
    less), a key the cache lacks or an engine not yet prepared leave the value as it is. */
juce::int64 allowanceInStoredFrames (juce::int64 engineFrames, const SampleCache& cache, const juce::String& key);
} // namespace tulo
