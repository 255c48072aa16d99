#pragma once

#include "effects/Effect.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/* What the two eight-band equalisers share: the band table and the framework's cookbook designs,
   written into a filter's existing coefficient storage so that a redesign on the audio thread
   allocates nothing. */
namespace tulo::eqDesign
{
inline constexpr int numBands = 8;
inline constexpr std::array<float, numBands> centreFrequencies { 63.0f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 4000.0f, 8000.0f };

enum class Shape
{
    lowShelf,
    peak,
    highShelf
};

using Filter = juce::dsp::IIR::Filter<float>;
using BandFilters = std::array<std::array<Filter, numBands>, 2>; // [channel][band]

/** "band1".."band8" named "63 Hz".."8 kHz", in dB from -range to +range, default 0. */
std::vector<EffectParamDescriptor> bandDescriptors (float rangeDb);

/** A band's centre, kept below 0.49 times the rate. */
float designFrequency (int band, double sampleRate) noexcept;

/** Writes a biquad design (gain as a linear factor) into the filter's coefficients. Without a
    positive rate the filter passes the signal unchanged. */
void design (Filter& filter, Shape shape, double sampleRate, float frequency, float q, float gain) noexcept;

/** Gives every filter biquad storage and clears its state; done once, off the audio thread. */
void prepareFilters (BandFilters& filters);

void resetFilters (BandFilters& filters) noexcept;
} // namespace tulo::eqDesign
