#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace tulo
{
/** A whole buffer at another rate, through the streaming converter's windowed-sinc path
    with its delay taken out: round (length × to / from) samples. A plain copy when the rates
    are within 0.1 Hz; none for an empty buffer or a rate that is not positive. Any thread
    but the audio thread (it allocates). */
std::unique_ptr<juce::AudioBuffer<float>> resampleWholeBuffer (const juce::AudioBuffer<float>& source, double fromRate, double toRate);
} // namespace tulo
