#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

/* The import chain's first step: a 5 Hz Butterworth high-pass run forwards and then
   backwards over each of the first two channels, so offsets go without shifting a transient
   (a zero-phase, fourth-order response). Offline; allocates. */
namespace tulo::dcRemoval
{
using Filters = std::array<juce::dsp::IIR::Filter<float>, 2>;

/** Nothing for an empty buffer or a rate that is not positive. */
void apply (Filters& filters, juce::AudioBuffer<float>& buffer, double rate);
} // namespace tulo::dcRemoval
