#pragma once

#include "effects/Effect.h"

namespace tulo
{
/** A tanh soft clipper with drive before it and an output gain after it. */
class SaturationEffect : public Effect
{
public:
    SaturationEffect();

    EffectType getType() const override { return EffectType::saturation; }
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;
};
} // namespace tulo
