#pragma once

#include "effects/Effect.h"

namespace tulo
{
/** A noise gate with hold and a floor. It keys from the slot's sidechain source when the
    chain hands it one, and from its own input otherwise. */
class GateEffect : public Effect
{
public:
    enum Param
    {
        threshold,
        attack,
        hold,
        release,
        range
    };

    GateEffect();

    EffectType getType() const override { return EffectType::gate; }
    bool usesSidechain() const override { return true; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float* sidechain) override;

private:
    void clearState() noexcept;

    float meanSquare = 0.0f;
    float closure = 0.0f; // 0 = open
    int holdCountdown = 0;
};
} // namespace tulo
