#pragma once

#include "effects/utility/StereoGlideEffect.h"

namespace tulo
{
/** Pulls the two channels towards their mid signal: 0 leaves stereo alone, 1 makes it mono. */
class MonoMakerEffect : public StereoGlideEffect
{
public:
    MonoMakerEffect();

    EffectType getType() const override { return EffectType::monoMaker; }
    void process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*) override;
};
} // namespace tulo
