#pragma once

#include "effects/Effect.h"

namespace tulo
{
/** The base of the one-parameter stereo tools: their amount glides per sample across each
    block from the amount of the previous block, and a buffer of fewer than two channels
    passes untouched. */
class StereoGlideEffect : public Effect
{
public:
    void prepare (double newSampleRate, int newMaxBlockSize) override
    {
        Effect::prepare (newSampleRate, newMaxBlockSize);
        previousAmount = values[0];
    }

    void reset() override
    {
        Effect::reset();
        previousAmount = values[0];
    }

protected:
    /** Calls frame (left, right, amount) for every sample of channels 0 and 1. */
    template <typename FrameFunction>
    void glideOverStereo (juce::AudioBuffer<float>& buffer, int numSamples, FrameFunction&& frame) noexcept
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
                frame (left[i], right[i], amount);
                amount += increment;
            }
        }

        previousAmount = newAmount;
    }

private:
    float previousAmount = 1.0f;
};
} // namespace tulo
