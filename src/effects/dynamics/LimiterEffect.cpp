/*
 * Holds peaks under a ceiling in two stages. A gain change in dB, shared by both channels, follows
 * the reduction that the louder channel's instantaneous peak needs, and a hard clamp then bounds
 * each output sample. The gain change is the only state this class carries between blocks.
 */
#include "effects/dynamics/LimiterEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
LimiterEffect::LimiterEffect()
{
    setParamDescriptors ({
        makeParamDescriptor ("ceiling", "Ceiling", -24.0f, 0.0f, -0.3f, "dB"),
        makeParamDescriptor ("attack", "Attack", 0.05f, 10.0f, 1.0f, "ms", 0.3f),
        makeParamDescriptor ("release", "Release", 1.0f, 500.0f, 50.0f, "ms", 0.35f),
    });
}

void LimiterEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    gainChangeDb = 0.0f;
}

void LimiterEffect::reset()
{
    Effect::reset();
    gainChangeDb = 0.0f;
}

void LimiterEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto numChannels = buffer.getNumChannels();
    if (n <= 0 || numChannels == 0)
        return;

    syncRampTargets (numSamples);
    const auto rate = usableSampleRate();
    // Indices follow the constructor's descriptor order: ceiling, attack, release.
    const auto ceilingDb = advanceRamp (0);
    const auto attackCoefficient = effectMath::onePoleCoefficientForMs (advanceRamp (1), rate);
    const auto releaseCoefficient = effectMath::onePoleCoefficientForMs (advanceRamp (2), rate);
    const auto ceiling = effectMath::decibelsToGain (ceilingDb);

    effectMath::zeroNonFinite (buffer, 2, n);
    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        const auto inLeft = left[i];
        // Zero is enough for mono, since the larger magnitude is taken.
        const auto inRight = right != nullptr ? right[i] : 0.0f;
        const auto peak = std::fmax (std::abs (inLeft), std::abs (inRight));
        // A peak at 0 dB with a -6 dB ceiling gives -6; one under the ceiling gives 0, so quiet
        // signals are never boosted.
        const auto target = std::fmin (ceilingDb - effectMath::levelDb (peak), 0.0f);
        gainChangeDb = target + (gainChangeDb - target) * (gainChangeDb > target ? attackCoefficient : releaseCoefficient);

        const auto gain = effectMath::decibelsToGain (gainChangeDb);
        // The smoothed gain lags a sudden peak, so the clamp catches what the attack has not yet
        // turned down.
        left[i] = juce::jlimit (-ceiling, ceiling, inLeft * gain);
        if (right != nullptr)
            right[i] = juce::jlimit (-ceiling, ceiling, inRight * gain);
    }

    gainChangeDb = effectMath::flushed (gainChangeDb);
}
} // namespace tulo
