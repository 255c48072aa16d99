#pragma once

#include "effects/eq/EightBandEqEffect.h"

namespace tulo
{
/** A clean eight-band equaliser, +-15 dB per band: a low shelf at 63 Hz, peaking bands from
    125 Hz to 4 kHz and a high shelf at 8 kHz. The bands are redesigned once per block along
    the parameter glides. */
class GraphicEqEffect : public EightBandEqEffect
{
public:
    GraphicEqEffect();

    EffectType getType() const override { return EffectType::graphicEq; }
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

    /** The bands of equalisers with as many moving bands run side by side. */
    void processSideBySide (Effect* const* effects, juce::AudioBuffer<float>* const* buffers, const EffectTransport* const* transports, int count,
                            int numSamples) override;

private:
    BandShape shapeFor (int band, float gainDb) const noexcept override;
};
} // namespace tulo
