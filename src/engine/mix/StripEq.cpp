#include "engine/mix/StripEq.h"

#include "state/PadParameterRules.h"

#include <cmath>

namespace tulo
{
namespace
{
    struct BandShape
    {
        enum class Kind
        {
            highShelf,
            peak,
            lowShelf
        };

        Kind kind;
        float frequency;
        float q;
    };

    constexpr std::array<BandShape, StripEq::numBands> bandShapes { { { BandShape::Kind::highShelf, 6000.0f, 0.70710677f },
                                                                      { BandShape::Kind::peak, 2500.0f, 0.9f },
                                                                      { BandShape::Kind::peak, 400.0f, 0.9f },
                                                                      { BandShape::Kind::lowShelf, 100.0f, 0.70710677f } } };

    double positiveRateOrDefault (double rate) noexcept { return rate > 0.0 ? rate : 44100.0; }

    using Coefficients = std::array<iir::SectionCoefficients, StripEq::numBands>;
    using States = std::array<iir::SectionState, StripEq::numBands>;

    // Both channels in one pass, so that their recursions overlap instead of queuing.
    template <int count>
    void runCascade (const Coefficients& coefficients, States& leftStates, States& rightStates,
                     float* left, float* right, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            auto l = left[i];
            auto r = right != nullptr ? right[i] : 0.0f;
            for (int b = 0; b < count; ++b)
            {
                l = iir::processSection (coefficients[(size_t) b], leftStates[(size_t) b], l);
                r = iir::processSection (coefficients[(size_t) b], rightStates[(size_t) b], r);
            }
            left[i] = l;
            if (right != nullptr)
                right[i] = r;
        }
    }
} // namespace

StripEq::StripEq() = default;

void StripEq::prepare (double newSampleRate)
{
    sampleRate = positiveRateOrDefault (newSampleRate);
    const auto rampSamples = static_cast<int> (std::floor (sampleRate * 0.025f));

    for (int b = 0; b < numBands; ++b)
    {
        redesign (b, 0.0f);
        bands[(size_t) b].reset (rampSamples);
        bands[(size_t) b].setCurrentAndTargetValue (0.0f);
    }
    reset();
}

void StripEq::reset() noexcept
{
    for (auto& channel : filters)
        for (auto& state : channel)
            state.reset();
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
    const auto& shape = bandShapes[(size_t) juce::jlimit (0, numBands - 1, band)];
    return juce::jmin (0.49f * static_cast<float> (sampleRate), shape.frequency);
}

void StripEq::redesign (int band, float decibels) noexcept
{
    const auto& shape = bandShapes[(size_t) band];
    const auto frequency = getBandFrequency (band);
    const auto gain = iir::decibelsToGainFactor (decibels);
    auto& target = designs[(size_t) band];

    switch (shape.kind)
    {
        case BandShape::Kind::highShelf: target = iir::highShelf (sampleRate, frequency, shape.q, gain); break;
        case BandShape::Kind::peak: target = iir::peak (sampleRate, frequency, shape.q, gain); break;
        case BandShape::Kind::lowShelf: target = iir::lowShelf (sampleRate, frequency, shape.q, gain); break;
    }
    appliedDb[(size_t) band] = decibels;
}

void StripEq::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    std::array<bool, numBands> active {};
    bool anyActive = false;
    for (int b = 0; b < numBands; ++b)
    {
        const auto value = bands[(size_t) b].skip (numSamples);
        active[(size_t) b] = value != 0.0f;
        anyActive = anyActive || active[(size_t) b];
        if (std::abs (value - appliedDb[(size_t) b]) > 0.0001f)
            redesign (b, value);
    }

    if (! anyActive)
        return;

    // The active bands, in order; inactive ones are skipped and keep their history.
    std::array<int, numBands> order {};
    int count = 0;
    for (int b = 0; b < numBands; ++b)
        if (active[(size_t) b])
            order[(size_t) count++] = b;

    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    if (channels == 0)
        return;

    Coefficients coefficients;
    std::array<States, 2> local {};
    for (int i = 0; i < count; ++i)
    {
        coefficients[(size_t) i] = designs[(size_t) order[(size_t) i]];
        for (int c = 0; c < 2; ++c)
            local[(size_t) c][(size_t) i] = filters[(size_t) c][(size_t) order[(size_t) i]];
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    switch (count)
    {
        case 1: runCascade<1> (coefficients, local[0], local[1], left, right, n); break;
        case 2: runCascade<2> (coefficients, local[0], local[1], left, right, n); break;
        case 3: runCascade<3> (coefficients, local[0], local[1], left, right, n); break;
        default: runCascade<4> (coefficients, local[0], local[1], left, right, n); break;
    }

    for (int c = 0; c < channels; ++c)
    {
        auto& states = filters[(size_t) c];
        for (int i = 0; i < count; ++i)
        {
            iir::snapToZero (local[(size_t) c][(size_t) i]);
            states[(size_t) order[(size_t) i]] = local[(size_t) c][(size_t) i];
        }

        // A non-finite sample would poison the histories for good: drop it and start clean.
        if (! iir::replaceNonFinite (buffer.getWritePointer (c), n))
            for (auto& state : states)
                state.reset();
    }
}
} // namespace tulo
