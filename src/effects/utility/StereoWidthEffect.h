#pragma once

#include "effects/Effect.h"

namespace tulo
{
/** Scales the side signal: 1 leaves the image alone, 0 is mono, 2 doubles the side. The width
    glides per sample across each block. */
class StereoWidthEffect : public Effect
{
public:
    StereoWidthEffect();

    EffectType getType() const override { return EffectType::stereoWidth; }
    void prepare (double newSampleRate, int newMaxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;

private:
    float previousWidth = 1.0f;
};
} // namespace tulo
