/*
 * Turns the main signal down by a gain worked out from the sidechain alone; the signal's own level
 * plays no part. For each sample, process smooths the key's power, converts it to dB and scales
 * the excess over the threshold into a target reduction. The gain change follows that target with
 * attack and release, and one gain goes to both channels. The detector and gain change carry over
 * from block to block until prepare or reset zeroes them.
 */
#include "effects/dynamics/DuckerEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
DuckerEffect::DuckerEffect()
{
    setParamDescriptors ({
        makeParamDescriptor ("threshold", "Threshold", -60.0f, 0.0f, -30.0f, "dB"),
        makeParamDescriptor ("ratio", "Ratio", 1.0f, 20.0f, 8.0f, ":1", 0.4f),
        makeParamDescriptor ("attack", "Attack", 0.1f, 200.0f, 5.0f, "ms", 0.3f),
        makeParamDescriptor ("release", "Release", 10.0f, 1000.0f, 200.0f, "ms", 0.3f),
    });
}

void DuckerEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    meanSquare = 0.0f;
    gainChangeDb = 0.0f;
}

void DuckerEffect::reset()
{
    Effect::reset();
    meanSquare = 0.0f;
    gainChangeDb = 0.0f;
}

void DuckerEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float* sidechain)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto channels = buffer.getNumChannels();
    // With no sidechain the state freezes instead of releasing: the next keyed block resumes from
    // the last reduction.
    if (sidechain == nullptr || n <= 0 || channels == 0)
        return;

    syncRampTargets (numSamples);
    const auto rate = usableSampleRate();
    const auto thresholdDb = advanceRamp (threshold);
    // Ratio 8 gives slope 0.875, so a key 16 dB over the threshold asks for -14 dB.
    const auto slope = 1.0f - 1.0f / std::fmax (advanceRamp (ratio), 1.0f);
    const auto attackCoefficient = effectMath::onePoleCoefficientForMs (advanceRamp (attack), rate);
    const auto releaseCoefficient = effectMath::onePoleCoefficientForMs (advanceRamp (release), rate);
    const auto detectorCoefficient = effectMath::onePoleCoefficient (0.015, rate);

    effectMath::zeroNonFinite (buffer, 2, n);
    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        // zeroNonFinite covers only the buffer, so the key is checked here; a NaN would otherwise
        // stay in the recursion.
        const auto key = effectMath::finiteOrZero (sidechain[i]);
        const auto keyPower = key * key;
        meanSquare = keyPower + (meanSquare - keyPower) * detectorCoefficient;
        const auto target = -std::fmax (effectMath::meanSquareDb (meanSquare) - thresholdDb, 0.0f) * slope;

        // Both values are zero or negative, so a target below the current change means more
        // reduction and takes the attack.
        gainChangeDb = target + (gainChangeDb - target) * (gainChangeDb > target ? attackCoefficient : releaseCoefficient);

        const auto gain = effectMath::decibelsToGain (gainChangeDb);
        left[i] *= gain;
        if (right != nullptr)
            right[i] *= gain;
    }

    // Per block, not per sample: the guard stays off the recursion's critical path.
    meanSquare = effectMath::flushed (meanSquare, 1.0e-30f);
    gainChangeDb = effectMath::flushed (gainChangeDb, 1.0e-20f);
}
} // namespace tulo
