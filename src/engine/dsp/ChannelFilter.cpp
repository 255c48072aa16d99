#include "engine/dsp/ChannelFilter.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
namespace
{
    constexpr float settleThreshold = 0.00001f;

    float flushTiny (float value) noexcept { return std::abs (value) < 1.0e-20f ? 0.0f : value; }

    float approach (float current, float target, float amount) noexcept
    {
        const auto next = current + (target - current) * amount;
        return std::abs (target - next) <= settleThreshold ? target : next;
    }
} // namespace

void ChannelFilter::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
    targetCutoff = cutoff;
    targetLog2Cutoff = std::log2 (effectiveCutoff());
    paramSmoothing = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.020)));
    modeSmoothing = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.010)));
    wetSmoothing = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.005)));
    reset();
    clearState();
}

void ChannelFilter::configure (bool shouldBeEnabled, int newMode, float newCutoff, float newResonance) noexcept
{
    enabled = shouldBeEnabled;
    mode = juce::jlimit (0, 2, newMode);
    cutoff = std::isnan (newCutoff) ? 1000.0f : juce::jlimit (20.0f, 20000.0f, newCutoff);
    resonance = std::isnan (newResonance) ? 0.707f : juce::jlimit (0.5f, 12.0f, newResonance);
    if (cutoff != targetCutoff)
    {
        targetCutoff = cutoff;
        targetLog2Cutoff = std::log2 (effectiveCutoff());
    }
}

float ChannelFilter::effectiveCutoff() const noexcept
{
    if (cutoff < 20.0f)
        return 20.0f;
    return std::min ({ cutoff, static_cast<float> (0.45 * sampleRate), 20000.0f });
}

void ChannelFilter::targetWeights (float& low, float& high, float& notchOut) const noexcept
{
    low = mode == lowPass ? 1.0f : 0.0f;
    high = mode == highPass ? 1.0f : 0.0f;
    notchOut = mode == notch ? 1.0f : 0.0f;
}

void ChannelFilter::reset() noexcept
{
    smoothedLog2Cutoff = targetLog2Cutoff;
    smoothedResonance = resonance;
    targetWeights (lowWeight, highWeight, notchWeight);
    coefficientsValid = false;
    wet = enabled ? 1.0f : 0.0f;
}

void ChannelFilter::clearState() noexcept
{
    leftState = {};
    rightState = {};
}

float ChannelFilter::filterOne (float x, Integrators& state) const noexcept
{
    const auto d = x - state.ic2;
    const auto band = a1 * state.ic1 + a2 * d;
    const auto low = state.ic2 + a2 * state.ic1 + a3 * d;
    state.ic1 = flushTiny (2.0f * band - state.ic1);
    state.ic2 = flushTiny (2.0f * low - state.ic2);
    const auto high = x - k * band - low;
    const auto y = lowWeight * low + highWeight * high + notchWeight * (high + low);
    return x + wet * (y - x);
}

void ChannelFilter::processActive (float& left, float& right) noexcept
{
    const auto target = enabled ? 1.0f : 0.0f;

    wet += (target - wet) * wetSmoothing;
    if (std::abs (target - wet) < 0.0001f)
    {
        wet = target;
        if (target == 0.0f)
        {
            // Faded out: the output is the input, and the states stay zero until it returns.
            clearState();
            return;
        }
    }

    const auto targetLog2 = targetLog2Cutoff;
    if (std::abs (targetLog2 - smoothedLog2Cutoff) > settleThreshold
        || std::abs (resonance - smoothedResonance) > settleThreshold
        || ! coefficientsValid)
    {
        smoothedLog2Cutoff = approach (smoothedLog2Cutoff, targetLog2, paramSmoothing);
        smoothedResonance = approach (smoothedResonance, resonance, paramSmoothing);

        const auto fc = std::exp2 (smoothedLog2Cutoff);
        const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * fc / sampleRate));
        k = 1.0f / smoothedResonance;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
        coefficientsValid = true;
    }

    float lowTarget = 0.0f, highTarget = 0.0f, notchTarget = 0.0f;
    targetWeights (lowTarget, highTarget, notchTarget);
    lowWeight += (lowTarget - lowWeight) * modeSmoothing;
    highWeight += (highTarget - highWeight) * modeSmoothing;
    notchWeight += (notchTarget - notchWeight) * modeSmoothing;

    left = filterOne (left, leftState);
    right = filterOne (right, rightState);
}

bool ChannelFilter::isSettled() const noexcept
{
    float lowTarget = 0.0f, highTarget = 0.0f, notchTarget = 0.0f;
    targetWeights (lowTarget, highTarget, notchTarget);
    // Each test is the one processActive makes, so that a settled sample leaves every smoothed
    // value as it is.
    return enabled && wet == 1.0f && coefficientsValid
           && ! (std::abs (targetLog2Cutoff - smoothedLog2Cutoff) > settleThreshold)
           && ! (std::abs (resonance - smoothedResonance) > settleThreshold)
           && lowWeight + (lowTarget - lowWeight) * modeSmoothing == lowWeight
           && highWeight + (highTarget - highWeight) * modeSmoothing == highWeight
           && notchWeight + (notchTarget - notchWeight) * modeSmoothing == notchWeight;
}

void ChannelFilter::processBlock (float* left, float* right, int n) noexcept
{
    if (isIdle())
        return;

    // Once the glides have come to rest, the rest of the stretch is the filter alone, with its
    // states in locals.
    int i = 0;
    for (; i < n && ! isSettled(); ++i)
        process (left[i], right[i]);

    auto leftLocal = leftState, rightLocal = rightState;
    for (; i < n; ++i)
    {
        left[i] = filterOne (left[i], leftLocal);
        right[i] = filterOne (right[i], rightLocal);
    }
    leftState = leftLocal;
    rightState = rightLocal;
}
} // namespace tulo
