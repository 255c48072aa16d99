#pragma once

#include "effects/Effect.h"

namespace tulo
{
/** A downward compressor keyed only by the sidechain: the signal is turned down while the
    slot's sidechain source is loud. Without a sidechain the signal passes unchanged. */
class DuckerEffect : public Effect
{
public:
    enum Param
    {
        threshold,
        ratio,
        attack,
        release
    };

    DuckerEffect();

    EffectType getType() const override { return EffectType::ducker; }
    bool usesSidechain() const override { return true; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float* sidechain) override;

private:
    float meanSquare = 0.0f;
    float gainChangeDb = 0.0f;
};
} // namespace tulo
