#pragma once

#include "effects/Effect.h"

#include <array>

namespace tulo
{
/** A transient shaper: attacks and sustains are boosted or cut independently, from the
    difference of fast and slow envelope followers of a held peak. With both amounts at 0 and
    the output at 0 dB the signal passes bit for bit. */
class TrenShaperEffect : public Effect
{
public:
    enum Param
    {
        attack,
        sustain,
        output
    };

    TrenShaperEffect();

    EffectType getType() const override { return EffectType::trenShaper; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

private:
    struct Follower
    {
        float rise = 0.0f, fall = 0.0f, level = 0.0f;

        void follow (float x) noexcept { level = x + (level - x) * (x > level ? rise : fall); }
    };

    void clearState() noexcept;

    std::array<Follower, 4> followers; // fast / slow attack, fast / slow release
    float holdFall = 0.0f, gainSmoothing = 0.0f;
    int holdLength = 1;
    float heldPeak = 0.0f;
    int holdCountdown = 0;
    float smoothedGainDb = 0.0f;
};
} // namespace tulo
