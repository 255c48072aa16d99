#pragma once

#include "effects/Effect.h"

namespace tulo
{
/** A plain gain, -60..+24 dB, ramped linearly across each block from the gain of the previous
    block, so a change never clicks. */
class GainEffect : public Effect
{
public:
    GainEffect();

    EffectType getType() const override { return EffectType::gain; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

private:
    float currentGain() const noexcept;

    float previousGain = 1.0f;
};
} // namespace tulo
