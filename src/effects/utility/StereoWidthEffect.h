#pragma once

#include "effects/utility/StereoGlideEffect.h"

namespace tulo
{
/** Scales the side signal: 1 leaves the image alone, 0 is mono, 2 doubles the side. */
class StereoWidthEffect : public StereoGlideEffect
{
public:
    StereoWidthEffect();

    EffectType getType() const override { return EffectType::stereoWidth; }
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;
};
} // namespace tulo
