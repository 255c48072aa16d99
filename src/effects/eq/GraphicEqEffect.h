#pragma once

#include "effects/eq/EqBandDesign.h"

namespace tulo
{
/** A clean eight-band equaliser, +-15 dB per band: a low shelf at 63 Hz, peaking bands from
    125 Hz to 4 kHz and a high shelf at 8 kHz. The bands are redesigned once per block along
    the parameter glides. */
class GraphicEqEffect : public Effect
{
public:
    GraphicEqEffect();

    EffectType getType() const override { return EffectType::graphicEq; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

private:
    void designBands (int channel, const std::array<float, eqDesign::numBands>& gainsDb) noexcept;

    eqDesign::BandFilters filters;
};
} // namespace tulo
