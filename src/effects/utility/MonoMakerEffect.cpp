#include "effects/utility/MonoMakerEffect.h"

namespace tulo
{
MonoMakerEffect::MonoMakerEffect()
{
    setParamDescriptors ({ makeParamDescriptor ("amount", "Amount", 0.0f, 1.0f, 1.0f, "") });
}

void MonoMakerEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    previousAmount = values[0];
}

void MonoMakerEffect::reset()
{
    Effect::reset();
    previousAmount = values[0];
}

void MonoMakerEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto newAmount = values[0].load (std::memory_order_relaxed);
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());

    if (buffer.getNumChannels() >= 2 && n > 0)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        const auto increment = (newAmount - previousAmount) / static_cast<float> (n);
        auto amount = previousAmount;

        for (int i = 0; i < n; ++i)
        {
            const auto mid = (left[i] + right[i]) * 0.5f;
            left[i] += (mid - left[i]) * amount;
            right[i] += (mid - right[i]) * amount;
            amount += increment;
        }
    }

    previousAmount = newAmount;
}
} // namespace tulo
