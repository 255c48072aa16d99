/*
 * Compresses one or two channels with a gain measured on the incoming samples and applied to
 * samples delayed by `lookAhead`. In `process`, `curve` yields the wanted gain and `peakGain`
 * follows it; every 32 samples `updateShaping` turns `peakGain` into a target and a step for
 * `position`, from which the applied gain is taken. `updateParameters` refreshes the curve and the
 * time constants every 128 samples. `prepare` must set `lookAhead` before `reset`, which places
 * the delay's write index from it.
 */
#include "effects/dynamics/OverCompensatorEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr float halfPi = juce::MathConstants<float>::halfPi;
    constexpr float smallestNormal = 1.1754939e-38f;

    inline float toDb (float x) noexcept { return 20.0f * std::log10 (x); }
    inline float fromDb (float db) noexcept { return std::pow (10.0f, db / 20.0f); }
} // namespace

OverCompensatorEffect::OverCompensatorEffect()
{
    setParamDescriptors ({
        makeParamDescriptor ("threshold", "Threshold", -100.0f, 0.0f, -40.0f, "dB"),
        makeParamDescriptor ("ratio", "Ratio", 1.0f, 20.0f, 2.0f, ":1"),
        makeParamDescriptor ("knee", "Knee", 0.0f, 40.0f, 30.0f, "dB"),
        makeParamDescriptor ("attack", "Attack", 0.0f, 99.0f, 20.0f, ""),
        makeParamDescriptor ("release", "Release", 0.0f, 99.0f, 20.0f, ""),
    });
}

float OverCompensatorEffect::kneeCurve (float x) const noexcept
{
    // Leaves the threshold with slope 1 and flattens towards thresholdGain + 1 / steepness, so a
    // larger steepness compresses harder.
    return thresholdGain + (1.0f - std::exp (-steepness * (x - thresholdGain))) / steepness;
}

float OverCompensatorEffect::curve (float x) const noexcept
{
    if (x < thresholdGain)
        return x;
    if (x < kneeEndGain)
        return kneeCurve (x);
    // With no knee, a threshold of -40 dB and ratio 2, a 0 dB peak comes out at (0 + 40) * 0.5 -
    // 40 = -20 dB.
    return fromDb ((toDb (x) - kneeEndDb) * slope + kneeEndOutputDb);
}

void OverCompensatorEffect::solveKnee (float thresholdDb, float kneeDb, float ratioValue) noexcept
{
    kneeEndDb = thresholdDb + kneeDb;
    kneeEndGain = fromDb (kneeEndDb);

    // Geometric bisection for the steepness whose slope (in dB) at the knee's end equals the
    // ratio line's, so that the curve has no kink there.
    auto lower = 0.1f, upper = 10000.0f;
    steepness = 5.0f;
    // A knee end flatter than the ratio line means too much steepness, so the upper bound drops;
    // otherwise the lower bound rises. `thresholdGain` and `slope` must already be current.
    for (int round = 0; round < 15; ++round)
    {
        const auto nudged = 1.001f * kneeEndGain;
        const auto kneeSlope = (toDb (kneeCurve (nudged)) - toDb (kneeCurve (kneeEndGain))) / (toDb (nudged) - kneeEndDb);
        if (slope > kneeSlope)
            upper = steepness;
        else
            lower = steepness;
        steepness = std::sqrt (lower * upper);
    }

    kneeEndOutputDb = toDb (kneeCurve (kneeEndGain));
    solvedThreshold = thresholdDb;
    solvedKnee = kneeDb;
    solvedRatio = ratioValue;
}

void OverCompensatorEffect::updateParameters() noexcept
{
    const auto thresholdDb = juce::jlimit (-100.0f, 0.0f, values[threshold].load (std::memory_order_relaxed));
    const auto kneeDb = juce::jlimit (0.0f, 40.0f, values[knee].load (std::memory_order_relaxed));
    const auto ratioValue = juce::jlimit (1.0f, 20.0f, values[ratio].load (std::memory_order_relaxed));

    const auto rate = static_cast<float> (sampleRate);
    // Settings 0 to 99 map linearly to 3 ms to 1 s for the attack and 10 ms to 1 s for the
    // release.
    const auto attackSeconds = juce::jlimit (0.0f, 99.0f, values[attack].load (std::memory_order_relaxed)) / 99.0f * 0.997f + 0.003f;
    const auto releaseSeconds = juce::jlimit (0.0f, 99.0f, values[release].load (std::memory_order_relaxed)) / 99.0f * 0.99f + 0.01f;
    attackLength = std::fmax (attackSeconds, 0.001f) * rate;
    const auto r = releaseSeconds * rate;
    releaseCoefficients = { r * 0.09f, r * 0.005988747f, r * 0.05040951f, r * 0.012655417f, r * 0.0009463206f };

    thresholdGain = fromDb (thresholdDb);
    slope = 1.0f / ratioValue;
    if (thresholdDb != solvedThreshold || kneeDb != solvedKnee || ratioValue != solvedRatio)
        solveKnee (thresholdDb, kneeDb, ratioValue);

    // Needs the solved knee. If the curve takes full scale to -20 dB, this is 10 to the power 0.6,
    // about 3.98 or +12 dB.
    makeUp = std::pow (1.0f / curve (1.0f), 0.6f);
}

void OverCompensatorEffect::updateShaping() noexcept
{
    if (! std::isfinite (peakGain))
        peakGain = 1.0f;

    // The gain becomes a quarter-sine angle, so 0.5 gives 1/3, and `process` turns it back with a
    // sine. The clamp to 1 in `process` keeps the arcsine defined.
    shapingTarget = std::asin (peakGain) / halfPi;

    if (shapingTarget > position)
    {
        // Release: 5 dB per P samples, P shortest far below the target and longest near it.
        overshootPeak = -1.0f;
        const auto e = juce::jlimit (-12.0f, 0.0f, toDb (position / shapingTarget));
        const auto u = (e + 12.0f) / 4.0f;
        const auto& c = releaseCoefficients;
        // p runs from 0.09 of the release length at 12 dB or more below the target (u = 0) to 0.98
        // of it at the target (u = 3).
        const auto p = c[0] + u * (c[1] + u * (c[2] + u * (c[3] + u * c[4])));
        // A step of 1 or more tells `process` to multiply the position (release); a step below 1
        // is a share of the remaining distance (attack).
        shapingStep = fromDb (5.0f / p);
    }
    else
    {
        auto e = shapingTarget == 0.0f ? 1.0f : toDb (position / shapingTarget);
        if (! std::isfinite (e))
            e = 1.0f;
        if (overshootPeak == -1.0f || e > overshootPeak)
            overshootPeak = e;
        // After attackLength samples 0.25 / overshootPeak of the distance remains, 2.5 % for a 10
        // dB overshoot. Without the floor of 0.5, an overshoot under 0.25 dB would make the step
        // negative and drive the position away from the target.
        shapingStep = 1.0f - std::pow (0.25f / std::fmax (overshootPeak, 0.5f), 1.0f / attackLength);
    }
}

void OverCompensatorEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    // The cap keeps the write index from wrapping onto the read index, which would remove the
    // delay: 192 kHz asks for about 1152 samples and gets 1023.
    lookAhead = juce::jmin (static_cast<int> (sampleRate * 0.006), delaySize - 1);
    reset();
}

void OverCompensatorEffect::reset()
{
    Effect::reset();
    position = 1.0f;
    peakGain = 0.0f;
    overshootPeak = -1.0f;
    for (auto& channel : delay)
        channel.fill (0.0f);
    readIndex = 0;
    writeIndex = lookAhead;
    shapingCounter = parameterCounter = 0;
    shapingStep = 0.0f;
    shapingTarget = 1.0f;
    // -1 lies outside the knee and ratio ranges, so the `updateParameters` call below has to solve
    // the knee afresh.
    solvedThreshold = solvedKnee = solvedRatio = -1.0f;
    updateParameters();
}

void OverCompensatorEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    if (n < 1 || channels == 0 || ! (sampleRate > 0.0))
        return;

    syncRampTargets (numSamples);
    effectMath::zeroNonFinite (buffer, 2, n);
    auto* left = buffer.getWritePointer (0);
    auto* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    const auto peakRiseSamples = 0.0025f * static_cast<float> (sampleRate);

    for (int i = 0; i < n; ++i)
    {
        // Both counters carry over between calls, so the update spacing does not depend on the
        // block size.
        if (parameterCounter == 0)
            updateParameters();
        if (shapingCounter == 0)
            updateShaping();

        const auto inLeft = left[i];
        const auto inRight = right != nullptr ? right[i] : inLeft;
        delay[0][(size_t) writeIndex] = inLeft;
        delay[1][(size_t) writeIndex] = inRight;
        const auto x = std::fmax (std::abs (inLeft), std::abs (inRight));

        // Peaks up to 0.0001 (-80 dB) ask for no reduction, which also avoids 0 / 0 in silence.
        const auto wanted = x <= 0.0001f ? 1.0f : curve (x) / x;
        // Recovery is gradual, a deeper reduction immediate. The rate assumes at least 2 dB, since
        // a wanted gain of 1 would otherwise give a step of zero and never be reached.
        if (wanted > peakGain)
            peakGain += (wanted - peakGain) * (fromDb (std::fmax (-toDb (wanted), 2.0f) / peakRiseSamples) - 1.0f);
        else
            peakGain = wanted;
        peakGain = std::isfinite (peakGain) ? std::fmin (peakGain, 1.0f) : 1.0f;

        if (shapingStep < 1.0f)
            position += (shapingTarget - position) * shapingStep;
        else
            position = std::fmin (position * shapingStep, 1.0f);

        const auto gain = std::sin (position * halfPi) * makeUp;
        left[i] = gain * delay[0][(size_t) readIndex];
        if (right != nullptr)
            right[i] = gain * delay[1][(size_t) readIndex];

        readIndex = (readIndex + 1) % delaySize;
        writeIndex = (writeIndex + 1) % delaySize;
        parameterCounter = (parameterCounter + 1) % 128;
        if (++shapingCounter == 32)
        {
            shapingCounter = 0;
            peakGain = effectMath::flushed (peakGain, smallestNormal);
            position = effectMath::flushed (position, smallestNormal);
        }
    }
}
} // namespace tulo
