/*
 * Follows the low band of the input's channel mean and adds a wave at half its frequency to the
 * first two channels. Per sample the isolate filters feed an envelope and a flip-flop; the
 * flip-flop's sign times the envelope then passes through shape, drive, smooth and a DC blocker
 * under a gate. The analysis is read before the wave is mixed in, so the effect does not feed
 * itself. prepare sets the rate before clearState, because clearState derives the filters and the
 * drive from it and the current parameters.
 */
#include "effects/character/ThiccEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr double flushBelow = 1.0e-20;
    constexpr float gateThreshold = 0.0031622776f; // -50 dB
    // The Qs of an eighth-order Butterworth low-pass split into four biquads, 1 / (2 cos (k pi /
    // 16)) for k = 7, 5, 3, 1. They belong together: changing one alone puts a bump or sag in the
    // passband.
    constexpr std::array<double, 4> isolateQs { 2.5629154477415055, 0.8999762231364156, 0.6013448869350453, 0.5097955791041592 };
    // The same split for a fourth-order Butterworth low-pass.
    constexpr std::array<double, 2> shapeQs { 1.3065629648763766, 0.541196100146197 };

    inline double flushed (double x) noexcept { return effectMath::flushed (x, flushBelow); }
    using effectMath::finiteOrZero;
} // namespace

// An unchanged target returns early, so process can call this on every block without restarting
// the glide. A new target in mid-glide starts a full-length glide from the current value, and a
// length of 0 jumps at once.
void ThiccEffect::LevelSmoother::setTarget (float newTarget) noexcept
{
    if (newTarget == target)
        return;

    target = newTarget;
    if (length > 0)
    {
        remaining = length;
        step = (target - current) / static_cast<float> (length);
    }
    else
    {
        current = target;
        remaining = 0;
    }
}

float ThiccEffect::LevelSmoother::next() noexcept
{
    // The last step lands on the target itself instead of adding once more, so rounding in the
    // steps leaves no residue and a fade to 0 ends at exactly 0.
    if (remaining > 0 && --remaining > 0)
        current += step;
    else
        current = target;
    return current;
}

ThiccEffect::ThiccEffect()
    : isolate { CookbookBiquad<double> (flushBelow), CookbookBiquad<double> (flushBelow), CookbookBiquad<double> (flushBelow), CookbookBiquad<double> (flushBelow) },
      shape { CookbookBiquad<double> (flushBelow), CookbookBiquad<double> (flushBelow) }
{
    setParamDescriptors ({
        makeParamDescriptor ("sub", "Sub", 0.0f, 10.0f, 5.0f, ""),
        makeParamDescriptor ("range", "Range", 40.0f, 160.0f, 100.0f, "Hz"),
        makeParamDescriptor ("drive", "Drive", 0.0f, 10.0f, 2.0f, ""),
        makeParamDescriptor ("tight", "Tight", 0.0f, 10.0f, 5.0f, ""),
    });
}

void ThiccEffect::updateFilters (float rangeHz, float tightness) noexcept
{
    const auto sr = sampleRateD;
    const auto highest = 0.45 * sr;
    const auto e = juce::jlimit (1.0, highest, static_cast<double> (rangeHz));

    for (size_t i = 0; i < isolate.size(); ++i)
        isolate[i].setLowPass (e, isolateQs[i], sr);
    for (size_t i = 0; i < shape.size(); ++i)
        shape[i].setLowPass (juce::jlimit (1.0, highest, 0.7 * e), shapeQs[i], sr);
    smooth.setLowPass (juce::jlimit (1.0, highest, 4.0 * e), 0.7071067811865476, sr);

    // Tight shortens the release geometrically: 0 gives 400 ms, 5 gives 100 ms and 10 gives 25 ms.
    const auto releaseMs = 400.0 * std::pow (0.0625, juce::jlimit (0.0, 10.0, static_cast<double> (tightness)) * 0.1);
    releaseCoeff = static_cast<float> (std::exp (-1.0 / (sr * releaseMs * 0.001)));

    // Three periods of the range frequency without a crossing, at least 45 ms, shut the gate.
    const auto wasShut = holdCount >= holdLength;
    holdLength = juce::jmax (1, static_cast<int> (std::round (std::fmax (0.045, 3.0 / e) * sr)));
    // A shut gate stays shut when the hold grows. At 48 kHz, going from 100 Hz to 40 Hz raises the
    // hold from 2160 to 3600 samples; a count left at 2160 would look like a recent crossing and
    // could open the gate.
    if (wasShut)
        holdCount = holdLength;

    lastRange = rangeHz;
    lastTight = tightness;
}

void ThiccEffect::updateDrive (float driveValue) noexcept
{
    lastDrive = driveValue;
    driveAmount = juce::jlimit (0.0f, 10.0f, driveValue) * 0.6f;
    // Too little drive would divide by a tanh near 0, so it switches the stage off. Otherwise the
    // factor undoes the tanh at full level: a drive of 2 gives an amount of 1.2 and a factor of
    // about 1.2.
    if (driveAmount <= 0.0001f)
        driveAmount = driveNorm = 0.0f;
    else
        driveNorm = 1.0f / std::tanh (driveAmount);
}

void ThiccEffect::clearState() noexcept
{
    for (auto& filter : isolate)
        filter.clear();
    for (auto& filter : shape)
        filter.clear();
    smooth.clear();
    dcIn = dcOut = 0.0;
    envelope = 0.0f;
    polarity = 1.0;
    negativeSeen = false;
    gate = 0.0f;
    sampleCounter = 0;

    const auto level = values[sub].load (std::memory_order_relaxed) * 0.2f;
    subLevel.current = subLevel.target = level;
    subLevel.remaining = 0;

    updateFilters (values[range].load (std::memory_order_relaxed), values[tight].load (std::memory_order_relaxed));
    // Starts with the hold used up, so the gate waits for a first crossing. This must follow
    // updateFilters, which sets holdLength.
    holdCount = holdLength;
    updateDrive (values[drive].load (std::memory_order_relaxed));
}

void ThiccEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);

    const auto sr = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    sampleRateD = sr;
    attackCoeff = static_cast<float> (std::exp (-1.0 / (sr * 0.002)));
    gateUpStep = static_cast<float> (1.0 / std::fmax (1.0, sr * 0.002));
    gateDownStep = static_cast<float> (1.0 / std::fmax (1.0, sr * 0.01));
    // Coefficient of a one-pole high-pass at 8 Hz, about 0.99895 at 48 kHz.
    dcCoeff = 1.0 / (1.0 + juce::MathConstants<double>::twoPi * 8.0 / sr);
    subLevel.length = static_cast<int> (std::floor (sr * 0.02));

    clearState();
}

void ThiccEffect::reset()
{
    Effect::reset();
    clearState();
}

void ThiccEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport*, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    if (n < 1 || buffer.getNumChannels() == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;
    syncRampTargets (numSamples);
    const auto subValue = values[sub].load (std::memory_order_relaxed);
    subLevel.setTarget (subValue * 0.2f);

    const auto channels = juce::jmin (2, buffer.getNumChannels());
    float* samples[2] = { buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr };

    for (int i = 0; i < n; ++i)
    {
        const auto rangeHz = nextRampSample (range);
        const auto driveValue = nextRampSample (drive);
        const auto tightness = nextRampSample (tight);
        const auto level = subLevel.next();

        // An update designs seven filters, so moving parameters are picked up on every 16th sample
        // at most. The counter runs on across calls, which keeps those points independent of the
        // block size.
        if (sampleCounter % 16 == 0 && (rangeHz != lastRange || tightness != lastTight))
            updateFilters (rangeHz, tightness);
        ++sampleCounter;
        if (driveValue != lastDrive)
            updateDrive (driveValue);

        for (int c = 0; c < channels; ++c)
            samples[c][i] = finiteOrZero (samples[c][i]);
        const auto analysis = channels > 1 ? (static_cast<double> (samples[0][i]) + samples[1][i]) * 0.5 : static_cast<double> (samples[0][i]);

        auto band = analysis;
        for (auto& filter : isolate)
            band = filter.process (band);

        const auto magnitude = static_cast<float> (std::abs (band));
        envelope = finiteOrZero (magnitude + (envelope - magnitude) * (envelope > magnitude ? releaseCoeff : attackCoeff));

        // A flip-flop with hysteresis at 5 % of the envelope: one polarity change per full
        // cycle of the band, a square wave an octave below it.
        const auto hysteresis = 0.05 * envelope;
        if (! negativeSeen && band < -hysteresis)
        {
            negativeSeen = true;
            holdCount = 0;
        }
        else if (negativeSeen && band > hysteresis)
        {
            // Only the upward crossing flips the sign: a 100 Hz band flips it 100 times a second,
            // which makes a 50 Hz square wave.
            negativeSeen = false;
            polarity = -polarity;
            holdCount = 0;
        }

        // The count stops at holdLength, so it cannot overflow in a long silence.
        if (holdCount < holdLength)
            ++holdCount;

        if (envelope > gateThreshold && holdCount < holdLength)
            gate = std::fmin (gate + gateUpStep, 1.0f);
        else
            gate = std::fmax (gate - gateDownStep, 0.0f);

        auto subSample = 0.0;
        if (gate != 0.0f)
        {
            auto q = static_cast<double> (gate) * polarity * envelope;
            for (auto& filter : shape)
                q = filter.process (q);
            // Dividing by the envelope makes the distortion depend on the wave's shape and not its
            // loudness: a q equal to the envelope comes out at the envelope for every drive. The
            // floor of 1e-6 keeps the division finite.
            if (driveAmount > 0.0f)
                q = std::tanh (driveAmount * q / std::fmax (1.0e-6, static_cast<double> (envelope))) * envelope * driveNorm;
            q = smooth.process (q);

            const auto y = flushed (dcCoeff * (dcOut + q - dcIn));
            dcIn = flushed (q);
            dcOut = y;
            // The gate is applied a second time after the filters, so their ringing fades out too
            // and clearing them at gate 0 makes no step in the output.
            subSample = gate * y;
        }
        else
        {
            for (auto& filter : shape)
                filter.clear();
            smooth.clear();
            dcIn = dcOut = 0.0;
        }

        // Mixing stops only when both the target and the gliding level are 0, so turning Sub down
        // to 0 still fades out.
        if (subValue != 0.0f || level != 0.0f)
            for (int c = 0; c < channels; ++c)
                samples[c][i] += static_cast<float> (subSample * level);
    }

    envelope = effectMath::flushed (envelope, 1.0e-30f);
}
} // namespace tulo
