#include "engine/mix/DeckEq.h"

#include "state/PadParameterRules.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr EqBandCascade<DeckEq::numBands>::Shapes bandShapes { { { iir::SectionKind::highShelf, 4000.0f, 0.70710677f },
                                                                     { iir::SectionKind::peak, 1000.0f, 0.9f },
                                                                     { iir::SectionKind::lowShelf, 120.0f, 0.70710677f } } };

    constexpr std::uint32_t allBands = (1u << DeckEq::numBands) - 1u;
} // namespace

float DeckEq::knobToDecibels (float knob) noexcept
{
    const auto offset = (knob - 0.5f) * 2.0f;
    return knob >= 0.5f ? offset * 6.0f : offset * 24.0f;
}

DeckEq::DeckEq() : filters (bandShapes)
{
    for (auto& knob : knobs)
        knob.setCurrentAndTargetValue (0.0f);
}

void DeckEq::prepare (double newSampleRate)
{
    const auto sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    const auto rampSamples = static_cast<int> (std::floor (sampleRate * 0.025f));

    filters.prepare (sampleRate);
    for (auto& knob : knobs)
    {
        knob.reset (rampSamples);
        knob.setCurrentAndTargetValue (0.5f);
    }
}

void DeckEq::setKnobTarget (Band band, float knob) noexcept
{
    knobs[(size_t) band].setTargetValue (clampFinite (knob, 0.0f, 1.0f, 0.5f));
}

void DeckEq::setKnobNow (Band band, float knob) noexcept
{
    knobs[(size_t) band].setCurrentAndTargetValue (clampFinite (knob, 0.0f, 1.0f, 0.5f));
}

float DeckEq::getKnob (Band band) const noexcept
{
    return knobs[(size_t) band].getCurrentValue();
}

float DeckEq::getBandFrequency (Band band) const noexcept
{
    return filters.getBandFrequency (static_cast<int> (band));
}

void DeckEq::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    for (int b = 0; b < numBands; ++b)
        filters.setBandDecibels (b, knobToDecibels (knobs[(size_t) b].skip (numSamples)));

    filters.process (buffer, numSamples, allBands); // all three bands always run
}
} // namespace tulo
