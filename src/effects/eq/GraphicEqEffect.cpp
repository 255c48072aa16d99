#include "effects/eq/GraphicEqEffect.h"

#include "effects/EffectMath.h"

namespace tulo
{
namespace
{
    constexpr float shelfQ = 0.70710677f;
    constexpr float peakQ = 1.41f;
} // namespace

GraphicEqEffect::GraphicEqEffect() : EightBandEqEffect (15.0f) {}

EightBandEqEffect::BandShape GraphicEqEffect::shapeFor (int band, float) const noexcept
{
    if (band == 0)
        return { eqDesign::Shape::lowShelf, shelfQ };

    if (band == eqDesign::numBands - 1)
        return { eqDesign::Shape::highShelf, shelfQ };

    return { eqDesign::Shape::peak, peakQ };
}

void GraphicEqEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmax (0, juce::jmin (numSamples, buffer.getNumSamples()));
    const auto gainsDb = advanceBandGains (n);
    if (n == 0)
        return;

    effectMath::zeroNonFinite (buffer, 2, n);
    designBands (gainsDb);
    if (buffer.getNumChannels() > 0)
        processBands (buffer.getWritePointer (0), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr, n);
}
} // namespace tulo
