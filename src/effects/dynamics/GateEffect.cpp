/*
 * Fades the signal down while its key stays under the threshold. The key's smoothed power decides
 * whether the gate is open, held or closing; that picks a target for closure, which moves there
 * with attack or release, and the gain is one minus closure. Detector, closure and hold countdown
 * persist between blocks, and clearState puts them back to an open gate.
 */
#include "effects/dynamics/GateEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
GateEffect::GateEffect()
{
    // The order must match the Param enum, whose values process uses as ramp indices.
    setParamDescriptors ({
        makeParamDescriptor ("threshold", "Threshold", -80.0f, 0.0f, -40.0f, "dB"),
        makeParamDescriptor ("attack", "Attack", 0.05f, 50.0f, 1.0f, "ms", 0.3f),
        makeParamDescriptor ("hold", "Hold", 0.0f, 500.0f, 10.0f, "ms", 0.3f),
        makeParamDescriptor ("release", "Release", 5.0f, 2000.0f, 100.0f, "ms", 0.3f),
        makeParamDescriptor ("range", "Range", -80.0f, 0.0f, -80.0f, "dB"),
    });
}

void GateEffect::clearState() noexcept
{
    meanSquare = 0.0f;
    closure = 0.0f;
    holdCountdown = 0;
}

void GateEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    clearState();
}

void GateEffect::reset()
{
    Effect::reset();
    clearState();
}

void GateEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float* sidechain)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto channels = buffer.getNumChannels();
    if (n <= 0 || channels == 0)
        return;

    syncRampTargets (numSamples);
    const auto rate = usableSampleRate();
    const auto thresholdDb = advanceRamp (threshold);
    const auto attackCoefficient = effectMath::onePoleCoefficientForMs (advanceRamp (attack), rate);
    const auto holdMs = advanceRamp (hold);
    const auto releaseCoefficient = effectMath::onePoleCoefficientForMs (advanceRamp (release), rate);
    // The target is an amount of closure, not a gain: a range of -20 dB gives 0.9, leaving a gain
    // of 0.1, while 0 dB gives 0 and no attenuation.
    const auto floor = 1.0f - effectMath::decibelsToGain (advanceRamp (range));
    const auto detectorCoefficient = effectMath::onePoleCoefficient (0.005, rate);
    // In samples: 10 ms at 48 kHz is 480.
    const auto holdLength = static_cast<int> (rate * std::fmax (holdMs, 0.0f) * 0.001);

    effectMath::zeroNonFinite (buffer, 2, n);
    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        const auto inLeft = left[i];
        // Mono repeats the left sample so that the average below equals its own power; a zero
        // would read 3 dB low.
        const auto inRight = right != nullptr ? right[i] : inLeft;

        float keyPower;
        if (sidechain != nullptr)
        {
            const auto key = effectMath::finiteOrZero (sidechain[i]);
            keyPower = key * key;
        }
        else
        {
            keyPower = (inLeft * inLeft + inRight * inRight) * 0.5f;
        }

        meanSquare = keyPower + (meanSquare - keyPower) * detectorCoefficient;

        auto target = 0.0f;
        // Each sample over the threshold reloads the countdown, so the hold runs from the last
        // loud one. The target stays 0 until it has run out; with a zero hold, closing starts at
        // the first sample under the threshold.
        if (thresholdDb < effectMath::meanSquareDb (meanSquare))
            holdCountdown = holdLength;
        else if (holdCountdown > 0)
            --holdCountdown;
        else
            target = floor;

        // A falling closure means opening, hence the attack there and the release for closing.
        closure = target + (closure - target) * (target < closure ? attackCoefficient : releaseCoefficient);

        const auto gain = 1.0f - closure;
        left[i] = inLeft * gain;
        if (right != nullptr)
            right[i] = inRight * gain;
    }

    // Per block, not per sample: the guard stays off the recursion's critical path.
    meanSquare = effectMath::flushed (meanSquare, 1.0e-30f);
    closure = effectMath::flushed (closure, 1.0e-20f);
}
} // namespace tulo
