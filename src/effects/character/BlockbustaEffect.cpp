/*
 * Runs the signal through a modulated delay line, a low shelf, a swept low-pass and a tanh stage,
 * one sample at a time. `prepare` derives the rate-dependent constants and must come before
 * `process`, which leaves the buffer untouched while the line has no length. Each sample first
 * advances the ramps, the drift and the event counters, then turns them into one cutoff, one gain
 * and one delay time that both channels share. Drift, events and hiss draw from the same random
 * sequence, so changing the order or number of draws changes the whole pattern.
 */
#include "effects/character/BlockbustaEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr float signedScale = 1.0f / 2147483648.0f;
    constexpr float unitScale = 1.0f / 4294967296.0f;
    // ln(10) / 20, so exp (dB * dbToExponent) is a linear gain: -6 dB gives about 0.501.
    constexpr float dbToExponent = 0.115129255f;
    constexpr float pi = juce::MathConstants<float>::pi;

    using effectMath::finiteOrZero;
    using effectMath::flushed;
    inline float wrapped (float phase) noexcept { return phase - std::floor (phase); }
} // namespace

BlockbustaEffect::BlockbustaEffect()
{
    setParamDescriptors ({
        makeParamDescriptor ("speed", "Speed", 0.0f, 2.0f, 0.0f, "", 1.0f, { "SP", "LP", "EP" }),
        makeParamDescriptor ("tracking", "Tracking", 0.0f, 10.0f, 3.0f, ""),
        makeParamDescriptor ("wow", "Wow", 0.0f, 10.0f, 3.0f, ""),
        makeParamDescriptor ("hiss", "Hiss", 0.0f, 10.0f, 0.0f, ""),
        makeParamDescriptor ("dropouts", "Dropouts", 0.0f, 10.0f, 2.0f, ""),
    });
}

BlockbustaEffect::SpeedSettings BlockbustaEffect::speedTargets() const noexcept
{
    static constexpr SpeedSettings table[] = { { 10000.0f, 1.0f, 1.0f }, { 7000.0f, 1.3f, 1.4f }, { 4500.0f, 1.6f, 2.0f } };
    auto settings = table[choiceIndex (speed)];
    // Keeps the cutoff below Nyquist at low rates: at 22,050 Hz the first entry drops from 10,000
    // to 9,922.5 Hz.
    settings.cutoff = std::fmin (settings.cutoff, 0.45f * sampleRateF);
    return settings;
}

void BlockbustaEffect::clearState() noexcept
{
    line.clear();
    wowPhase = flutterPhase = 0.0f;
    shelf.clear();
    hissHighPass.clear();
    hissLowPass.clear();
    svfState1 = {};
    svfState2 = {};

    // The glides start on their targets, so no sweep is heard after a prepare or reset.
    const auto targets = speedTargets();
    smoothedCutoff = targets.cutoff;
    smoothedWowScale = targets.wowScale;
    smoothedHissScale = targets.hissScale;
    // -1 lies outside the range of all three values, which forces the first sample to compute the
    // filter coefficients and the hiss gain.
    lastCutoff = lastHiss = lastHissScale = -1.0f;
    hissGain = 0.0f;

    driftState = driftTarget = 0.0f;
    driftCountdown = eventCountdown = 0;
    // An event runs while its position is below its length, so equal values mean that none is
    // running.
    glitchLength = glitchPos = 0;
    glitchRate = glitchPhase = 0.0f;
    dropoutLength = dropoutPos = 0;
    dropoutDepth = 0.0f;
    glitchCount = dropoutCount = 0;
}

void BlockbustaEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);

    const auto sr = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    sampleRateF = static_cast<float> (sr);
    // 8 ms in whole samples: 352.8 becomes 353 at 44.1 kHz.
    latency = juce::jmax (1, static_cast<int> (std::round (sr * 0.008)));

    line.prepare (sr, 17.04);
    wowSampleRate = flutterSampleRate = sr;
    driftInterval = juce::jmax (1, static_cast<int> (sr * 0.05));
    eventInterval = juce::jmax (1, static_cast<int> (sr * 0.01));
    fadeLength = juce::jmax (1, static_cast<int> (std::round (sr * 0.005)));
    // One-pole coefficient for a corner of about 1 Hz, which rounds the random drift steps into a
    // slow wander.
    driftCoeff = juce::jlimit (0.0f, 1.0f, static_cast<float> (1.0 - std::exp (-juce::MathConstants<double>::twoPi / sr)));
    speedCoeff = static_cast<float> (1.0 - std::exp (-1.0 / (sr * 0.02)));

    shelf.setLowShelf (180.0, juce::MathConstants<double>::sqrt2 * 0.5, std::pow (10.0, 0.15), sr); // +3 dB
    hissHighPass.setHighPass (std::fmin (0.45 * sr, 2000.0), juce::MathConstants<double>::sqrt2 * 0.5, sr);
    hissLowPass.setLowPass (std::fmin (0.45 * sr, 8000.0), juce::MathConstants<double>::sqrt2 * 0.5, sr);

    // Comes last because the speed targets it loads depend on `sampleRateF`.
    clearState();
}

void BlockbustaEffect::reset()
{
    Effect::reset();
    clearState();
}

// Takes the next ramp value and maps 0..10 to 0..1. `process` calls it once per sample for each of
// its four parameters, even those that have no effect at that moment, so the ramps stay in step.
float BlockbustaEffect::perSampleValue (int paramIndex) noexcept
{
    return juce::jlimit (0.0f, 1.0f, finiteOrZero (nextRampSample (paramIndex)) * 0.1f);
}

void BlockbustaEffect::startEvents (float trackingAmount, float dropoutAmount, float samplesPerMs) noexcept
{
    float r[6];
    // All six numbers are drawn whether or not an event starts, so each test uses up the same
    // stretch of the random sequence.
    for (auto& value : r)
        value = static_cast<float> (nextRandom()) * unitScale;

    // A running glitch is never restarted. With one test every 10 ms, full tracking (1.0) gives a
    // 1% chance per test, or about one start per second while idle.
    if (glitchPos >= glitchLength && trackingAmount > 0.0f && r[0] < trackingAmount * 0.01f)
    {
        glitchPos = 0;
        glitchPhase = 0.0f;
        glitchRate = (15.0f + 15.0f * r[2]) / sampleRateF;
        glitchLength = juce::jmax (1, static_cast<int> ((50.0f + 250.0f * r[1]) * samplesPerMs));
        ++glitchCount;
    }

    // The 0.05 keeps a small chance at low settings, while 0 switches dropouts off: an amount of
    // 0.2 gives 0.34, a 0.34% chance per test.
    const auto dropoutChance = dropoutAmount > 0.0f ? 1.45f * dropoutAmount + 0.05f : 0.0f;
    if (dropoutPos >= dropoutLength && r[3] < dropoutChance * 0.01f)
    {
        dropoutPos = 0;
        dropoutDepth = 6.0f + 12.0f * r[4];
        // The lower bound leaves room for both fades and at least one sample at full depth between
        // them.
        dropoutLength = juce::jmax (2 * fadeLength + 1, static_cast<int> ((20.0f + 100.0f * r[5]) * samplesPerMs));
        ++dropoutCount;
    }
}

void BlockbustaEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    if (n < 1 || buffer.getNumChannels() == 0 || line.getLength() == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;
    syncRampTargets (numSamples);

    const auto targets = speedTargets();
    const auto sr = sampleRateF;
    const auto samplesPerMs = sr * 0.001f;
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    const auto twoPi = juce::MathConstants<float>::twoPi;
    const auto wowIncrement = static_cast<float> (0.5 / wowSampleRate);
    const auto flutterIncrement = static_cast<float> (9.0 / flutterSampleRate);
    buffer.setNotClear();

    float* samples[2] = { buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr };
    for (int i = 0; i < n; ++i)
    {
        const auto trackingAmount = perSampleValue (tracking);
        const auto wowAmount = perSampleValue (wow);
        const auto hissAmount = perSampleValue (hiss);
        const auto dropoutAmount = perSampleValue (dropouts);

        // One-pole glide with a 20 ms time constant. Snapping to the target within the tolerance
        // lets the value come to rest, so the comparisons below can skip recomputing coefficients.
        auto glideTo = [this] (float& value, float target, float tolerance)
        {
            value += speedCoeff * (target - value);
            if (std::abs (target - value) <= tolerance)
                value = target;
        };
        glideTo (smoothedCutoff, targets.cutoff, 0.01f);
        glideTo (smoothedWowScale, targets.wowScale, 1.0e-5f);
        glideTo (smoothedHissScale, targets.hissScale, 1.0e-5f);

        if (driftCountdown < 1)
        {
            driftTarget = static_cast<float> (nextRandom()) * signedScale - 1.0f;
            driftCountdown = driftInterval;
        }
        --driftCountdown;
        driftState = flushed (driftState + driftCoeff * (driftTarget - driftState));

        if (eventCountdown < 1)
        {
            eventCountdown = eventInterval;
            startEvents (trackingAmount, dropoutAmount, samplesPerMs);
        }
        --eventCountdown;

        // Noise is drawn for two channels even on a mono buffer, so the channel count does not
        // shift the random sequence. With hiss at 0 nothing is drawn, so switching hiss on does
        // change later drift and events.
        std::array<float, 2> hissNoise {};
        if (hissAmount > 0.0f)
            for (int c = 0; c < 2; ++c)
                hissNoise[(size_t) c] = hissLowPass.process (hissHighPass.process (static_cast<float> (nextRandom()) * signedScale - 1.0f, c), c);

        auto cutoffFactor = 1.0f;
        auto gainDb = 0.0f;
        if (glitchPos < glitchLength)
        {
            // The squared sine starts at 0 and peaks halfway, so a glitch begins without a click.
            // At full tracking the peak halves the cutoff and lets the gain swing by 2 dB either
            // way.
            const auto rise = std::sin (pi * static_cast<float> (glitchPos) / static_cast<float> (glitchLength));
            const auto envelope = rise * rise;
            cutoffFactor = 1.0f - 0.5f * trackingAmount * envelope;
            gainDb = 2.0f * trackingAmount * envelope * std::sin (twoPi * glitchPhase);
            glitchPhase = wrapped (glitchPhase + glitchRate);
            ++glitchPos;
        }
        // Combines with a running glitch: cutoff factors multiply and gains add in dB. With both
        // at full strength, 10,000 Hz falls to 2,500 Hz.
        if (dropoutPos < dropoutLength)
        {
            auto fade = 1.0f;
            if (dropoutPos < fadeLength)
                fade = (1.0f - std::cos (pi * std::fmin (static_cast<float> (dropoutPos) / static_cast<float> (fadeLength), 1.0f))) * 0.5f;
            else if (dropoutPos >= dropoutLength - fadeLength)
                fade = (1.0f - std::cos (pi * std::fmin (static_cast<float> (dropoutLength - dropoutPos) / static_cast<float> (fadeLength), 1.0f))) * 0.5f;
            cutoffFactor *= 1.0f - 0.5f * fade;
            gainDb -= fade * dropoutDepth;
            ++dropoutPos;
        }

        // The upper limit keeps the tangent's argument below pi/2, where it would blow up.
        const auto cutoff = juce::jlimit (200.0f, 0.45f * sr, cutoffFactor * smoothedCutoff);
        if (cutoff != lastCutoff)
        {
            lastCutoff = cutoff;
            const auto k = std::tan (pi * cutoff / sr);
            svfA1 = 1.0f / (k * (k + juce::MathConstants<float>::sqrt2) + 1.0f);
            svfA2 = k * svfA1;
            svfA3 = k * svfA2;
        }

        const auto gain = gainDb == 0.0f ? 1.0f : std::exp (gainDb * dbToExponent);
        if (hissAmount != lastHiss || smoothedHissScale != lastHissScale)
        {
            lastHiss = hissAmount;
            lastHissScale = smoothedHissScale;
            // Spans -70 to -34 dB before the speed scale; half hiss gives -52 dB.
            hissGain = hissAmount > 0.0f ? std::exp ((36.0f * hissAmount - 70.0f) * dbToExponent) * smoothedHissScale : 0.0f;
        }

        // Milliseconds of wow at 0.5 Hz, flutter at 9 Hz and drift. The sum stays within 4.4, or
        // 7.04 after the largest wow scale of 1.6, which is less than the 8 ms centre, so the
        // delay never reaches zero.
        const auto swing = 2.5f * std::sin (twoPi * wowPhase) + 0.4f * std::sin (twoPi * flutterPhase) + 1.5f * driftState;
        const auto delaySamples = static_cast<double> (swing * (wowAmount * smoothedWowScale) * samplesPerMs + static_cast<float> (latency));

        for (int c = 0; c < channels; ++c)
        {
            // A NaN or infinity stored in the line would come back later and stay in the recursive
            // filter states.
            const auto x = finiteOrZero (samples[c][i]);
            const auto y = shelf.process (line.read (c, delaySamples), c);
            line.write (c, x);

            auto& s1 = svfState1[(size_t) c];
            auto& s2 = svfState2[(size_t) c];
            const auto h = y - s2;
            const auto band = svfA1 * s1 + svfA2 * h;
            const auto low = s2 + svfA2 * s1 + svfA3 * h;
            // Trapezoidal integrator update: each state becomes twice the new output minus its old
            // value, so both outputs must be computed before either state changes.
            s1 = flushed (2.0f * band - s1);
            s2 = flushed (2.0f * low - s2);

            // Drives by +1 dB and takes 1 dB off again, so quiet signals keep their level while
            // peaks level out near 0.891.
            auto z = effectMath::tanh (low * 1.1220185f) * 0.8912509f;
            if (gainDb != 0.0f)
                z *= gain;
            // Added after the event gain, so the hiss keeps its level through a dropout.
            if (hissAmount > 0.0f && hissGain > 0.0f)
                z += hissNoise[(size_t) c] * hissGain;
            samples[c][i] = finiteOrZero (z);
        }

        wowPhase = wrapped (wowPhase + wowIncrement);
        flutterPhase = wrapped (flutterPhase + flutterIncrement);
    }
}
} // namespace tulo
