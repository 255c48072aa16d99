#include "effects/utility/StereoWidthEffect.h"

namespace tulo
{
StereoWidthEffect::StereoWidthEffect()
{
    setParamDescriptors ({ makeParamDescriptor ("width", "Width", 0.0f, 2.0f, 1.0f, "") });
}

void StereoWidthEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    previousWidth = values[0];
}

void StereoWidthEffect::reset()
{
    Effect::reset();
    previousWidth = values[0];
}

void StereoWidthEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto newWidth = values[0].load (std::memory_order_relaxed);
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());

    if (buffer.getNumChannels() >= 2 && n > 0)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        const auto increment = (newWidth - previousWidth) / static_cast<float> (n);
        auto width = previousWidth;

        for (int i = 0; i < n; ++i)
        {
            const auto side = (left[i] - right[i]) * 0.5f * width;
            const auto mid = (left[i] + right[i]) * 0.5f;
            left[i] = mid + side;
            right[i] = mid - side;
            width += increment;
        }
    }

    previousWidth = newWidth;
}
} // namespace tulo
