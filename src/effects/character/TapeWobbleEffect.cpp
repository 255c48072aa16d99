/*
 * Moves the length of a delay sample by sample, which bends the pitch of what is read from it.
 * process takes each rate and depth once per call, then per sample glides the drift, adds it to
 * the two sine swings, reads the line at that length and stores the new sample. prepare and reset
 * both apply the seed and clear the line, phases and drift. prepare has to run first: while the
 * line has no length, process returns and leaves the buffer as it is.
 */
#include "effects/character/TapeWobbleEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr float signedScale = 1.0f / 2147483648.0f;

    using effectMath::flushed;

    // Phases count cycles and stay in 0..1, so 1.25 becomes 0.25. Left to grow, a float phase
    // would lose the tiny steps a slow wow adds per sample.
    inline float wrapped (float phase) noexcept { return phase - std::floor (phase); }
} // namespace

TapeWobbleEffect::TapeWobbleEffect() : SeededEffect (seedParam, 2000)
{
    setParamDescriptors ({
        makeParamDescriptor ("wowRate", "Wow Rate", 0.1f, 4.0f, 0.8f, "Hz"),
        makeParamDescriptor ("wowDepth", "Wow", 0.0f, 100.0f, 35.0f, "%"),
        makeParamDescriptor ("flutterRate", "Flutter Rate", 4.0f, 15.0f, 7.0f, "Hz"),
        makeParamDescriptor ("flutterDepth", "Flutter", 0.0f, 100.0f, 20.0f, "%"),
        makeParamDescriptor ("drift", "Drift", 0.0f, 100.0f, 15.0f, "%"),
        makeParamDescriptor ("seed", "Seed", 1.0f, 127.0f, 1.0f, "", 1.0f, seedLabels()),
    });
}

void TapeWobbleEffect::clearState() noexcept
{
    line.clear();
    wowPhase = flutterPhase = 0.0f;
    driftState = driftTarget = 0.0f;
    // At zero the first sample after a clear draws a drift target at once, rather than resting at
    // 0 for a whole interval.
    driftCountdown = 0;
}

void TapeWobbleEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    applySeed();
    Effect::prepare (newSampleRate, newMaxBlockSize);
    line.prepare (newSampleRate, 20.0);
    wowSampleRate = flutterSampleRate = line.getSampleRate();
    clearState();
}

void TapeWobbleEffect::reset()
{
    applySeed();
    Effect::reset();
    clearState();
}

void TapeWobbleEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    if (n < 1 || buffer.getNumChannels() == 0 || line.getLength() == 0)
        return;

    syncRampTargets (numSamples);
    followSeed();

    const auto wowHz = juce::jlimit (0.1f, 4.0f, advanceRamp (wowRate));
    const auto wow = juce::jlimit (0.0f, 1.0f, advanceRamp (wowDepth) * 0.01f);
    const auto flutterHz = juce::jlimit (4.0f, 15.0f, advanceRamp (flutterRate));
    const auto flutter = juce::jlimit (0.0f, 1.0f, advanceRamp (flutterDepth) * 0.01f);
    const auto driftAmount = juce::jlimit (0.0f, 1.0f, advanceRamp (drift) * 0.01f);

    const auto sr = sampleRate > 0.0 ? static_cast<float> (sampleRate) : 44100.0f;
    const auto samplesPerMs = sr * 0.001f;
    const auto driftInterval = juce::jmax (1, static_cast<int> (sr * 0.05f));
    // A one-pole glide with its corner at 2 Hz. In one 50 ms interval it covers about 47 % of the
    // way, so the delay bends towards each new target without a jump.
    const auto driftGlide = juce::jlimit (0.0f, 1.0f, 1.0f - std::exp (-4.0f * juce::MathConstants<float>::pi / sr));
    const auto wowIncrement = static_cast<float> (wowHz / wowSampleRate);
    const auto flutterIncrement = static_cast<float> (flutterHz / flutterSampleRate);
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    const auto twoPi = juce::MathConstants<float>::twoPi;
    effectMath::zeroNonFinite (buffer, 2, n);
    buffer.setNotClear();

    float* samples[2] = { buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr };
    for (int i = 0; i < n; ++i)
    {
        if (driftCountdown < 1)
        {
            driftTarget = static_cast<float> (nextRandom()) * signedScale - 1.0f;
            driftCountdown = driftInterval;
        }
        --driftCountdown;
        driftState = flushed (driftState + driftGlide * (driftTarget - driftState));

        // The depths are 0..1, and the sines and driftState stay within -1..1, so the sum runs
        // from 10 - 8 = 2 ms to 10 + 8 = 18 ms and never asks for a negative delay.
        const auto delayMs = 10.0f + 4.0f * wow * std::sin (twoPi * wowPhase) + flutter * std::sin (twoPi * flutterPhase) + 3.0f * driftAmount * driftState;
        const auto delaySamples = static_cast<double> (delayMs * samplesPerMs);

        // Read before the new sample goes in: d samples behind it is a delay of exactly d.
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto x = samples[ch][i];
            samples[ch][i] = line.read (ch, delaySamples);
            line.write (ch, x);
        }

        wowPhase = wrapped (wowPhase + wowIncrement);
        flutterPhase = wrapped (flutterPhase + flutterIncrement);
    }
}
} // namespace tulo
