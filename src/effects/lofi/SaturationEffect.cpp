#include "effects/lofi/SaturationEffect.h"

#include "effects/EffectMath.h"

namespace tulo
{
SaturationEffect::SaturationEffect()
{
    setParamDescriptors ({ makeParamDescriptor ("drive", "Drive", 0.0f, 48.0f, 0.0f, "dB"),
                           makeParamDescriptor ("output", "Output", -24.0f, 24.0f, 0.0f, "dB") });
}

void SaturationEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    syncRampTargets();
    const auto n = juce::jmax (0, juce::jmin (numSamples, buffer.getNumSamples()));
    const auto drive = effectMath::decibelsToGain (advanceRamp (0, n));
    const auto output = effectMath::decibelsToGain (advanceRamp (1, n));

    for (int channel = 0; channel < buffer.getNumChannels() && n > 0; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < n; ++i)
            samples[i] = effectMath::tanh (drive * samples[i]) * output;
    }
}
} // namespace tulo
