#pragma once

#include "effects/Effect.h"

namespace tulo
{
/** Quantises to a bit depth of 1..16 (fractional depths allowed): 2^bits / 2 steps per unit. */
class BitCrushEffect : public Effect
{
public:
    BitCrushEffect();

    EffectType getType() const override { return EffectType::bitCrush; }
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;
};
} // namespace tulo
