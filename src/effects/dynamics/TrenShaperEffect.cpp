/*
 * Shapes transients with one gain shared by both channels, so the stereo balance stays put. For
 * each sample `process` takes the louder channel's peak, holds it, feeds it to four followers and
 * turns the dB ratios of two pairs into a smoothed gain. `prepare` sets the coefficients from the
 * sample rate; `clearState` zeroes only the running values, so `reset` keeps the coefficients.
 */
#include "effects/dynamics/TrenShaperEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
namespace
{
    inline float ratioDb (float numerator, float denominator) noexcept
    {
        // The floor on both sides makes silence read as 0 dB instead of dividing by zero.
        return 20.0f * std::log10 (std::fmax (numerator, 1.0e-6f) / std::fmax (denominator, 1.0e-6f));
    }
} // namespace

TrenShaperEffect::TrenShaperEffect()
{
    setParamDescriptors ({
        makeParamDescriptor ("attack", "Attack", -100.0f, 100.0f, 0.0f, "%"),
        makeParamDescriptor ("sustain", "Sustain", -100.0f, 100.0f, 0.0f, "%"),
        makeParamDescriptor ("output", "Output", -12.0f, 12.0f, 0.0f, "dB"),
    });
}

void TrenShaperEffect::clearState() noexcept
{
    for (auto& follower : followers)
        follower.level = 0.0f;
    heldPeak = 0.0f;
    holdCountdown = 0;
    smoothedGainDb = 0.0f;
}

void TrenShaperEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);

    const auto rate = usableSampleRate();
    auto coefficient = [rate] (double ms)
    { return effectMath::onePoleCoefficient (ms * 0.001, rate); };
    const auto fast = coefficient (0.5);
    // Followers 0 and 1 differ only in rise time, so their ratio opens at an onset; followers 2
    // and 3 differ only in fall time, so theirs opens while the sound decays. Each coefficient is
    // the share of the old distance kept per sample.
    followers[0].rise = fast;
    followers[0].fall = coefficient (40.0);
    followers[1].rise = coefficient (15.0);
    followers[1].fall = coefficient (40.0);
    followers[2].rise = fast;
    followers[2].fall = coefficient (25.0);
    followers[3].rise = fast;
    followers[3].fall = coefficient (250.0);
    holdFall = coefficient (10.0);
    gainSmoothing = coefficient (1.0);
    // 25 ms is 1200 samples at 48 kHz and spans the gap between rectified peaks of a 20 Hz tone,
    // so the followers do not ripple with the waveform.
    holdLength = juce::jmax (static_cast<int> (std::round (rate * 0.025)), 1);

    clearState();
}

void TrenShaperEffect::reset()
{
    Effect::reset();
    clearState();
}

void TrenShaperEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    if (n < 1 || channels == 0)
        return;

    syncRampTargets (numSamples);
    float* samples[2] = { buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr };

    for (int i = 0; i < n; ++i)
    {
        // The amounts glide per sample, not per block.
        const auto attackAmount = nextRampSample (attack) * 0.01f;
        const auto sustainAmount = nextRampSample (sustain) * 0.01f;
        const auto outputDb = nextRampSample (output);

        auto peak = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            auto& x = samples[c][i];
            // The negated comparison also catches NaN, which would otherwise stay in the recursive
            // envelopes.
            if (! (std::abs (x) < 1.0e30f))
                x = 0.0f;
            peak = std::fmax (peak, std::abs (x));
        }

        // An equal peak restarts the hold too, so a steady tone keeps its level.
        if (peak >= heldPeak)
        {
            heldPeak = peak;
            holdCountdown = holdLength;
        }
        else if (holdCountdown > 0)
        {
            --holdCountdown;
        }
        else
        {
            heldPeak = peak + (heldPeak - peak) * holdFall;
        }

        auto runaway = false;
        for (auto& follower : followers)
        {
            follower.follow (heldPeak);
            runaway = runaway || ! (std::abs (follower.level) <= 1.0e30f);
        }
        if (runaway)
        {
            for (auto& follower : followers)
                follower.level = 0.0f;
            heldPeak = 0.0f;
            holdCountdown = 0;
        }

        const auto shaping = attackAmount != 0.0f || sustainAmount != 0.0f;
        auto targetDb = 0.0f;
        // With the attack pair 12 dB apart at 50 % and the sustain pair 8 dB apart at -100 %, the
        // target is 6 - 8 = -2 dB.
        if (shaping)
            targetDb = juce::jlimit (-24.0f, 15.0f,
                                     ratioDb (followers[0].level, followers[1].level) * attackAmount
                                         + ratioDb (followers[3].level, followers[2].level) * sustainAmount);

        smoothedGainDb = targetDb + (smoothedGainDb - targetDb) * gainSmoothing;
        // The smoothing only creeps towards 0, so the last remnant is snapped away to let the
        // exact test below succeed.
        if (! shaping && std::abs (smoothedGainDb) < 0.0001f)
            smoothedGainDb = 0.0f;

        // Skips only the multiplication: the envelopes above have already advanced and are current
        // when an amount moves again.
        if (smoothedGainDb == 0.0f && outputDb == 0.0f)
            continue;

        const auto gain = effectMath::decibelsToGain (smoothedGainDb) * effectMath::decibelsToGain (outputDb);
        for (int c = 0; c < channels; ++c)
            samples[c][i] *= gain;
    }

    // A held peak and followers that sank below the smallest normal float would only cost.
    heldPeak = effectMath::flushed (heldPeak, 1.0e-30f);
    for (auto& follower : followers)
        follower.level = effectMath::flushed (follower.level, 1.0e-30f);
}
} // namespace tulo
