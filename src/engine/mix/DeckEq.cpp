#include "engine/mix/DeckEq.h"

#include "state/PadParameterRules.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr std::array<float, DeckEq::numBands> bandFrequencies { 4000.0f, 1000.0f, 120.0f };
    constexpr std::array<float, DeckEq::numBands> bandQs { 0.70710677f, 0.9f, 0.70710677f };
} // namespace

float DeckEq::knobToDecibels (float knob) noexcept
{
    const auto offset = (knob - 0.5f) * 2.0f;
    return knob >= 0.5f ? offset * 6.0f : offset * 24.0f;
}

DeckEq::DeckEq()
{
    for (auto& knob : knobs)
        knob.setCurrentAndTargetValue (0.0f);
}

void DeckEq::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    const auto rampSamples = static_cast<int> (std::floor (sampleRate * 0.025f));

    for (int b = 0; b < numBands; ++b)
    {
        redesign (b, 0.0f);
        knobs[(size_t) b].reset (rampSamples);
        knobs[(size_t) b].setCurrentAndTargetValue (0.5f);
    }
    for (auto& channel : filters)
        for (auto& state : channel)
            state.reset();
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
    return juce::jmin (0.49f * static_cast<float> (sampleRate), bandFrequencies[(size_t) band]);
}

void DeckEq::redesign (int band, float decibels) noexcept
{
    const auto frequency = getBandFrequency (static_cast<Band> (band));
    const auto gain = iir::decibelsToGainFactor (decibels);
    const auto q = bandQs[(size_t) band];
    auto& target = designs[(size_t) band];

    switch (static_cast<Band> (band))
    {
        case Band::hi: target = iir::highShelf (sampleRate, frequency, q, gain); break;
        case Band::mid: target = iir::peak (sampleRate, frequency, q, gain); break;
        case Band::low: target = iir::lowShelf (sampleRate, frequency, q, gain); break;
    }
    appliedDb[(size_t) band] = decibels;
}

void DeckEq::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    for (int b = 0; b < numBands; ++b)
    {
        const auto decibels = knobToDecibels (knobs[(size_t) b].skip (numSamples));
        if (std::abs (decibels - appliedDb[(size_t) b]) > 0.0001f)
            redesign (b, decibels);
    }

    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    for (int c = 0; c < channels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        auto states = filters[(size_t) c];
        const auto coefficients = designs;

        // All three bands always run, in one pass.
        for (int i = 0; i < n; ++i)
        {
            auto x = samples[i];
            for (int b = 0; b < numBands; ++b)
                x = iir::processSection (coefficients[(size_t) b], states[(size_t) b], x);
            samples[i] = x;
        }

        for (auto& state : states)
            iir::snapToZero (state);
        filters[(size_t) c] = states;

        if (! iir::replaceNonFinite (samples, n))
            for (auto& state : filters[(size_t) c])
                state.reset();
    }
}
} // namespace tulo
