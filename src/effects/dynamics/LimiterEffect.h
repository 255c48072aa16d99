#pragma once

#include "effects/Effect.h"

namespace tulo
{
/** A peak limiter: the gain follows the peak above the ceiling with the attack and release
    times, and a hard clamp after the gain keeps every sample at or below the ceiling, however
    short the attack. */
class LimiterEffect : public Effect
{
public:
    LimiterEffect();

    EffectType getType() const override { return EffectType::limiter; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

private:
    float gainChangeDb = 0.0f;
};
} // namespace tulo
