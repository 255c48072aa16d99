/*
 * Converts the decibel value to a factor on each block and keeps it as the start of the next
 * block's ramp; prepare() and reset() take over the current value, so the first block does not
 * glide.
 */
#include "effects/utility/GainEffect.h"

#include "effects/EffectMath.h"

namespace tulo
{
GainEffect::GainEffect()
{
    setParamDescriptors ({ makeParamDescriptor ("gain", "Gain", -60.0f, 24.0f, 0.0f, "dB") });
}

float GainEffect::currentGain() const noexcept
{
    return effectMath::decibelsToGain (values[0].load (std::memory_order_relaxed));
}

void GainEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    previousGain = currentGain();
}

void GainEffect::reset()
{
    Effect::reset();
    previousGain = currentGain();
}

void GainEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    if (n <= 0)
        return;

    const auto newGain = currentGain();
    // A cleared buffer holds only silence and needs no ramp, but the stored gain still moves on.
    if (! buffer.hasBeenCleared())
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGainRamp (channel, 0, n, previousGain, newGain);

    previousGain = newGain;
}
} // namespace tulo
