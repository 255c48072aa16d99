#pragma once

#include "effects/Effect.h"
#include "effects/modulation/TempoSync.h"

namespace tulo
{
/** A tremolo: the gain swings between 1 - depth and 1 along a sine, triangle or square LFO;
    "Stereo" moves the right channel up to half a cycle away from the left. */
class TremoloEffect : public Effect
{
public:
    enum Param
    {
        rate,
        depth,
        shape,
        stereo,
        sync
    };

    TremoloEffect();

    EffectType getType() const override { return EffectType::tremolo; }
    bool isParamEnabled (int paramIndex) const override;
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float*) override;

private:
    double rateCopy = 44100.0;
    float lfoPhase = 0.0f;
    modulation::LfoShape lfoShape = modulation::LfoShape::sine;
};
} // namespace tulo
