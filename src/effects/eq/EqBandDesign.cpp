/*
 * Builds the band parameters and turns JUCE's raw biquad designs into the five-coefficient
 * sections that the equalisers run.
 */
#include "effects/eq/EqBandDesign.h"

#include <cmath>

namespace tulo::eqDesign
{
std::vector<EffectParamDescriptor> bandDescriptors (float rangeDb)
{
    static constexpr const char* names[numBands] = { "63 Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "8 kHz" };

    std::vector<EffectParamDescriptor> list;
    // Identifiers count from 1 while the list index counts from 0: index 0 is "band1" at 63 Hz.
    for (int band = 0; band < numBands; ++band)
        list.push_back ({ "band" + juce::String (band + 1), names[band], -rangeDb, rangeDb, 0.0f, "dB", 1.0f, true, {} });

    return list;
}

float designFrequency (int band, double sampleRate) noexcept
{
    // A centre must stay below half the sample rate for the design to hold: at 16 kHz the 8 kHz
    // band moves to 7840 Hz.
    return static_cast<float> (std::fmin (static_cast<double> (centreFrequencies[(size_t) band]), 0.49 * sampleRate));
}

namespace
{
    // As the framework's coefficient sets take a raw design: each value times 1 / a0, in float.
    iir::SectionCoefficients normalised (const std::array<float, 6>& raw) noexcept
    {
        // The raw order is b0, b1, b2, a0, a1, a2, so index 3 is the divisor and is left out of
        // the result. A zero divisor yields all-zero coefficients instead of infinities.
        const auto a0 = raw[3];
        const auto inverse = a0 != 0.0f ? 1.0f / a0 : 0.0f;
        return { raw[0] * inverse, raw[1] * inverse, raw[2] * inverse, raw[4] * inverse, raw[5] * inverse };
    }
} // namespace

iir::SectionCoefficients design (Shape shape, double sampleRate, float frequency, float q, float gain) noexcept
{
    if (! (sampleRate > 0.0) || ! (q > 0.0f))
        return {};

    // A gain of 0 (silence) would make the peaking design divide by zero.
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto factor = std::fmax (gain, 1.0e-15f);
    switch (shape)
    {
        case Shape::lowShelf: return normalised (Design::makeLowShelf (sampleRate, frequency, q, factor));
        case Shape::highShelf: return normalised (Design::makeHighShelf (sampleRate, frequency, q, factor));
        case Shape::peak: break;
    }
    return normalised (Design::makePeakFilter (sampleRate, frequency, q, factor));
}

// Clears both channels' histories and leaves the designs alone.
void resetStates (BandStates& states) noexcept
{
    for (auto& channel : states)
        for (auto& state : channel)
            state.reset();
}
} // namespace tulo::eqDesign
