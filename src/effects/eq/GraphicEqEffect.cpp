#include "effects/eq/GraphicEqEffect.h"

#include "effects/EffectMath.h"

namespace tulo
{
namespace
{
    constexpr float shelfQ = 0.70710677f;
    constexpr float peakQ = 1.41f;
} // namespace

GraphicEqEffect::GraphicEqEffect()
{
    setParamDescriptors (eqDesign::bandDescriptors (15.0f));
    eqDesign::prepareFilters (filters);
}

void GraphicEqEffect::designBands (int channel, const std::array<float, eqDesign::numBands>& gainsDb) noexcept
{
    for (int band = 0; band < eqDesign::numBands; ++band)
    {
        const auto shape = band == 0                        ? eqDesign::Shape::lowShelf
                           : band == eqDesign::numBands - 1 ? eqDesign::Shape::highShelf
                                                            : eqDesign::Shape::peak;
        const auto q = shape == eqDesign::Shape::peak ? peakQ : shelfQ;
        eqDesign::design (filters[(size_t) channel][(size_t) band], shape, sampleRate,
                          eqDesign::designFrequency (band, sampleRate), q,
                          effectMath::decibelsToGain (gainsDb[(size_t) band]));
    }
}

void GraphicEqEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);

    const std::array<float, eqDesign::numBands> flat {};
    for (int channel = 0; channel < 2; ++channel)
        designBands (channel, flat);

    eqDesign::resetFilters (filters);
}

void GraphicEqEffect::reset()
{
    Effect::reset();
    eqDesign::resetFilters (filters);
}

void GraphicEqEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    syncRampTargets();
    const auto n = juce::jmax (0, juce::jmin (numSamples, buffer.getNumSamples()));

    std::array<float, eqDesign::numBands> gainsDb {};
    for (int band = 0; band < eqDesign::numBands; ++band)
        gainsDb[(size_t) band] = advanceRamp (band, n);

    if (n == 0)
        return;

    for (int channel = 0; channel < juce::jmin (2, buffer.getNumChannels()); ++channel)
    {
        designBands (channel, gainsDb);
        eqDesign::processCascade (filters[(size_t) channel], buffer.getWritePointer (channel), n);
    }
}
} // namespace tulo
