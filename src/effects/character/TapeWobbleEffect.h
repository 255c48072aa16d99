#pragma once

#include "effects/StereoDelayLine.h"
#include "effects/character/SeededEffect.h"

namespace tulo
{
/** Tape wow, flutter and random drift: the signal runs through a 10 ms delay whose length
    two sines and a seeded random drift swing by up to 8 ms. The output is the delayed signal
    alone; the effect reports no latency. */
class TapeWobbleEffect : public SeededEffect
{
public:
    enum Param
    {
        wowRate,
        wowDepth,
        flutterRate,
        flutterDepth,
        drift,
        seedParam
    };

    TapeWobbleEffect();

    EffectType getType() const override { return EffectType::tapeWobble; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

private:
    void clearState() noexcept;

    StereoDelayLine line;
    double wowSampleRate = 44100.0;
    float wowPhase = 0.0f;
    double flutterSampleRate = 44100.0;
    float flutterPhase = 0.0f;
    float driftState = 0.0f, driftTarget = 0.0f;
    int driftCountdown = 0;
};
} // namespace tulo
