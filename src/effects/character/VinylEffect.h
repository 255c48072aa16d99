#pragma once

#include "effects/character/SeededEffect.h"

#include <array>

namespace tulo
{
/** Record surface noise and crackle, low-passed by "Tone" and added to the signal. The noise
    does not depend on the input, and the same seed gives the same noise after every prepare
    and reset. */
class VinylEffect : public SeededEffect
{
public:
    enum Param
    {
        noise,
        crackle,
        tone,
        seedParam
    };

    VinylEffect();

    EffectType getType() const override { return EffectType::vinyl; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

    /** How many crackles have sounded since the last clear. */
    juce::int64 crackles() const noexcept { return crackleCount; }

private:
    void clearState() noexcept;

    std::array<float, 2> pop {};
    std::array<float, 2> toneState {};
    juce::int64 crackleCount = 0;
};
} // namespace tulo
