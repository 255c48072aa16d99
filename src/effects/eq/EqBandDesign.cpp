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

    const auto A = std::sqrt (std::fmax (gain, 1.0e-15f));
    const auto omega = 2.0f * juce::MathConstants<float>::pi * std::fmax (frequency, 2.0f) / static_cast<float> (sampleRate);
    const auto cosOmega = std::cos (omega);
    const auto sinOmega = std::sin (omega);

    if (shape == Shape::peak)
    {
        const auto alpha = sinOmega / (q * 2.0f);
        const auto c2 = -2.0f * cosOmega;
        *filter.coefficients = std::array<float, 6> { 1.0f + alpha * A, c2, 1.0f - alpha * A,
                                                      1.0f + alpha / A, c2, 1.0f - alpha / A };
        return;
    }

    const auto aMinus1 = A - 1.0f;
    const auto aPlus1 = A + 1.0f;
    const auto beta = sinOmega * std::sqrt (A) / q;
    const auto aMinus1Cos = aMinus1 * cosOmega;

    if (shape == Shape::lowShelf)
        *filter.coefficients = std::array<float, 6> { A * (aPlus1 - aMinus1Cos + beta),
                                                      A * 2.0f * (aMinus1 - aPlus1 * cosOmega),
                                                      A * (aPlus1 - aMinus1Cos - beta),
                                                      aPlus1 + aMinus1Cos + beta,
                                                      -2.0f * (aMinus1 + aPlus1 * cosOmega),
                                                      aPlus1 + aMinus1Cos - beta };
    else
        *filter.coefficients = std::array<float, 6> { A * (aPlus1 + aMinus1Cos + beta),
                                                      A * -2.0f * (aMinus1 + aPlus1 * cosOmega),
                                                      A * (aPlus1 + aMinus1Cos - beta),
                                                      aPlus1 - aMinus1Cos + beta,
                                                      2.0f * (aMinus1 - aPlus1 * cosOmega),
                                                      aPlus1 - aMinus1Cos - beta };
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

void processCascade (std::array<Filter, numBands>& bands, float* samples, int numSamples) noexcept
{
    float* channels[] = { samples };
    juce::dsp::AudioBlock<float> block (channels, 1, (size_t) numSamples);
    const juce::dsp::ProcessContextReplacing<float> context (block);
    for (auto& filter : bands)
        filter.process (context); // also flushes denormal states
}
} // namespace tulo::eqDesign
