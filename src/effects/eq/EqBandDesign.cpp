#include "effects/eq/EqBandDesign.h"

#include <cmath>

namespace tulo::eqDesign
{
std::vector<EffectParamDescriptor> bandDescriptors (float rangeDb)
{
    static constexpr const char* names[numBands] = { "63 Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "8 kHz" };

    std::vector<EffectParamDescriptor> list;
    for (int band = 0; band < numBands; ++band)
        list.push_back ({ "band" + juce::String (band + 1), names[band], -rangeDb, rangeDb, 0.0f, "dB", 1.0f, true, {} });

    return list;
}

float designFrequency (int band, double sampleRate) noexcept
{
    return static_cast<float> (std::fmin (static_cast<double> (centreFrequencies[(size_t) band]), 0.49 * sampleRate));
}

void design (Filter& filter, Shape shape, double sampleRate, float frequency, float q, float gain) noexcept
{
    if (! (sampleRate > 0.0) || ! (q > 0.0f))
    {
        *filter.coefficients = std::array<float, 6> { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
        return;
    }

    // The framework's cookbook designs, made into an array: no allocation on the audio thread.
    // A gain of 0 (silence) would make the peaking design divide by zero.
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto factor = std::fmax (gain, 1.0e-15f);
    switch (shape)
    {
        case Shape::lowShelf:
            *filter.coefficients = Design::makeLowShelf (sampleRate, frequency, q, factor);
            return;
        case Shape::highShelf:
            *filter.coefficients = Design::makeHighShelf (sampleRate, frequency, q, factor);
            return;
        case Shape::peak:
            break;
    }
    *filter.coefficients = Design::makePeakFilter (sampleRate, frequency, q, factor);
}

void prepareFilters (BandFilters& filters)
{
    for (auto& channel : filters)
        for (auto& filter : channel)
        {
            *filter.coefficients = std::array<float, 6> { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
            filter.reset(); // sizes the state for a biquad
        }
}

void resetFilters (BandFilters& filters) noexcept
{
    for (auto& channel : filters)
        for (auto& filter : channel)
            filter.reset();
}
} // namespace tulo::eqDesign
