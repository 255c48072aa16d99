/*
 * Repeats a captured input sample until a per-channel countdown runs out, then captures the next.
 * The countdown and the held value are stored after each block and picked up by the next one.
 */
#include "effects/lofi/SampleRateReduceEffect.h"

#include "effects/EffectMath.h"

namespace tulo
{
SampleRateReduceEffect::SampleRateReduceEffect()
{
    setParamDescriptors ({ makeParamDescriptor ("downsample", "Downsample", 1.0f, 64.0f, 1.0f, "x") });
}

void SampleRateReduceEffect::clearHold() noexcept
{
    held = {};
    counter = {};
}

void SampleRateReduceEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    clearHold();
}

void SampleRateReduceEffect::reset()
{
    Effect::reset();
    clearHold();
}

void SampleRateReduceEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    syncRampTargets (numSamples);
    const auto n = juce::jmax (0, juce::jmin (numSamples, buffer.getNumSamples()));
    const auto factor = std::fmax (advanceRamp (0), 1.0f);

    effectMath::zeroNonFinite (buffer, 2, n);
    for (int channel = 0; channel < juce::jmin (2, buffer.getNumChannels()) && n > 0; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        // When the factor has dropped since the last block, the remaining hold is cut to the new
        // factor instead of running out at the old length.
        auto count = std::fmin (factor, counter[(size_t) channel]);
        auto hold = held[(size_t) channel];

        for (int i = 0; i < n; ++i)
        {
            if (count <= 0.0f)
            {
                // Adding instead of assigning keeps the fractional remainder: a factor of 2.5
                // holds for 3 samples, then 2, then 3 again. At a factor of 1 the signal passes
                // unchanged.
                count += factor;
                hold = samples[i];
            }

            samples[i] = hold;
            count -= 1.0f;
        }

        counter[(size_t) channel] = count;
        held[(size_t) channel] = hold;
    }
}
} // namespace tulo
