#pragma once

#include "effects/Effect.h"
#include "engine/mix/IirSections.h"
#include "engine/mix/StereoSectionCascade.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/* What the two eight-band equalisers share: the band table and the framework's cookbook designs,
   normalised in float as the framework's filters normalise them, kept as plain sections so that
   a redesign on the audio thread allocates nothing and both channels run in one pass. */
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

using BandDesigns = std::array<iir::SectionCoefficients, numBands>;
using BandStates = std::array<std::array<iir::SectionHistory, numBands>, 2>; // [channel][band]

/** "band1".."band8" named "63 Hz".."8 kHz", in dB from -range to +range, default 0. */
std::vector<EffectParamDescriptor> bandDescriptors (float rangeDb);

/** A band's centre, kept below 0.49 times the rate. */
float designFrequency (int band, double sampleRate) noexcept;

/** A biquad design (gain as a linear factor). Without a positive rate the section passes the
    signal unchanged. */
iir::SectionCoefficients design (Shape shape, double sampleRate, float frequency, float q, float gain) noexcept;

void resetStates (BandStates& states) noexcept;
} // namespace tulo::eqDesign
