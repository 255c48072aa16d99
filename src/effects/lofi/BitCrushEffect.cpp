/*
 * Rounds samples to a grid whose spacing follows the bit depth, which is constant over a block.
 */
#include "effects/lofi/BitCrushEffect.h"

#include <cmath>

namespace tulo
{
BitCrushEffect::BitCrushEffect()
{
    setParamDescriptors ({ makeParamDescriptor ("bits", "Bits", 1.0f, 16.0f, 12.0f, "bit") });
}

void BitCrushEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    syncRampTargets (numSamples);
    const auto n = juce::jmax (0, juce::jmin (numSamples, buffer.getNumSamples()));
    const auto bits = advanceRamp (0);
    // At 12 bits this gives 2048 steps per unit; at 1 bit it gives one, leaving only -1, 0 and 1.
    const auto steps = std::fmax (std::exp2 (bits) * 0.5f, 1.0f);
    const auto inverse = 1.0f / steps;

    for (int channel = 0; channel < buffer.getNumChannels() && n > 0; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < n; ++i)
        {
            const auto quantised = std::round (juce::jlimit (-1.0f, 1.0f, samples[i]) * steps) * inverse;
            // Fractional depths can round past full scale: 2.5 bits give 2.83 steps, and 3 / 2.83
            // is 1.06.
            samples[i] = juce::jlimit (-1.0f, 1.0f, quantised);
        }
    }
}
} // namespace tulo
