#include "engine/mix/StripEq.h"

#include "state/PadParameterRules.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    constexpr EqBandCascade<StripEq::numBands>::Shapes bandShapes { { { iir::SectionKind::highShelf, 6000.0f, 0.70710677f },
                                                                      { iir::SectionKind::peak, 2500.0f, 0.9f },
                                                                      { iir::SectionKind::peak, 400.0f, 0.9f },
                                                                      { iir::SectionKind::lowShelf, 100.0f, 0.70710677f } } };
} // namespace

StripEq::StripEq() : filters (bandShapes) {}

void StripEq::prepare (double newSampleRate)
{
    const auto sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    const auto rampSamples = static_cast<int> (std::floor (sampleRate * 0.025f));

    filters.prepare (sampleRate);
    for (auto& band : bands)
    {
        band.reset (rampSamples);
        band.setCurrentAndTargetValue (0.0f);
    }
}

void StripEq::reset() noexcept
{
    filters.reset();
}

void StripEq::setBandTarget (int band, float decibels) noexcept
{
    if (juce::isPositiveAndBelow (band, numBands))
        bands[(size_t) band].setTargetValue (clampFinite (decibels, -12.0f, 12.0f, 0.0f));
}

void StripEq::setBandNow (int band, float decibels) noexcept
{
    if (juce::isPositiveAndBelow (band, numBands))
        bands[(size_t) band].setCurrentAndTargetValue (clampFinite (decibels, -12.0f, 12.0f, 0.0f));
}

float StripEq::getBandValue (int band) const noexcept
{
    return juce::isPositiveAndBelow (band, numBands) ? bands[(size_t) band].getCurrentValue() : 0.0f;
}

float StripEq::getBandTarget (int band) const noexcept
{
    return juce::isPositiveAndBelow (band, numBands) ? bands[(size_t) band].getTargetValue() : 0.0f;
}

float StripEq::getBandFrequency (int band) const noexcept
{
    return filters.getBandFrequency (juce::jlimit (0, numBands - 1, band));
}

bool StripEq::isGliding() const noexcept
{
    return std::any_of (bands.begin(), bands.end(), [] (const auto& band)
                        { return band.isSmoothing(); });
}

void StripEq::process (juce::AudioBuffer<float>& buffer, int numSamples, int glideSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // A band at exactly 0 dB is skipped, so its history freezes until it moves again.
    std::uint32_t active = 0;
    for (int b = 0; b < numBands; ++b)
    {
        const auto value = bands[(size_t) b].skip (juce::jmax (0, glideSamples));
        if (value != 0.0f)
            active |= 1u << b;
        filters.setBandDecibels (b, value);
    }

    filters.process (buffer, numSamples, active);
}
} // namespace tulo
