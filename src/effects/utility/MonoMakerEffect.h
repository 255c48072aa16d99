#pragma once

#include "effects/Effect.h"

namespace tulo
{
/** Pulls the two channels towards their mid signal: 0 leaves stereo alone, 1 makes it mono.
    The amount glides per sample across each block. */
class MonoMakerEffect : public Effect
{
public:
    MonoMakerEffect();

    EffectType getType() const override { return EffectType::monoMaker; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

private:
    float previousAmount = 1.0f;
};
} // namespace tulo
