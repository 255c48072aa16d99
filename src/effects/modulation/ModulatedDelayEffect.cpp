/*
 * Sweeps a feedback delay line with an LFO, using limits supplied by the derived effect. Controls
 * advance once per block, whereas the delay time is recomputed for every sample and channel. The
 * derived constructor has to register its parameters in Param order, because they are looked up by
 * those indices.
 */
#include "effects/modulation/ModulatedDelayEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
ModulatedDelayEffect::ModulatedDelayEffect (Design design) : shape (design) {}

bool ModulatedDelayEffect::isParamEnabled (int paramIndex) const
{
    return paramIndex != rate || choiceIndex (sync) == 0;
}

void ModulatedDelayEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    line.prepare (newSampleRate, shape.lineLengthMs);
    rateCopy = line.getSampleRate();
    lfoPhase = 0.0f;
}

void ModulatedDelayEffect::reset()
{
    Effect::reset();
    line.clear();
    lfoPhase = 0.0f;
}

void ModulatedDelayEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    // A line without length has nothing to read, so the input passes untouched.
    if (n < 1 || channels == 0 || line.getLength() == 0)
        return;

    syncRampTargets (numSamples);
    const auto lfoRate = modulation::blockRate (advanceRamp (rate), choiceIndex (sync), modulation::DivisionList::standard, transport);
    const auto amount = juce::jlimit (0.0f, 1.0f, advanceRamp (depth) * 0.01f);
    const auto baseMs = juce::jlimit (shape.minBaseMs, shape.maxBaseMs, advanceRamp (delay));
    const auto& feedbackRange = descriptors[(size_t) feedback];
    // The limits come from the registered descriptor, so a derived effect decides whether negative
    // feedback is possible.
    const auto gain = juce::jlimit (feedbackRange.minValue * 0.01f, feedbackRange.maxValue * 0.01f, advanceRamp (feedback) * 0.01f);

    const auto samplesPerMs = static_cast<float> (rateCopy * 0.001);
    const auto increment = static_cast<float> (lfoRate / rateCopy);
    const auto maxDelay = static_cast<float> (line.getLength() - 2);
    effectMath::zeroNonFinite (buffer, 2, n);
    buffer.setNotClear();

    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            const auto swing = modulation::lfoValue (lfoPhase + (c == 1 ? 0.25f : 0.0f), lfoShape);
            // A 15 ms base with an 8 ms swing at 50% depth moves between 11 and 19 ms; a 5 ms base
            // at full depth would reach -3 ms without the floor.
            const auto delayMs = std::fmax (baseMs + swing * shape.swingMs * amount, shape.minDelayMs);
            const auto delaySamples = juce::jlimit (1.0f, maxDelay, delayMs * samplesPerMs);

            const auto x = samples[i];
            const auto y = line.read (c, delaySamples);
            // The echo is read before this write, and the clamp to ±4 bounds what can recirculate.
            line.write (c, juce::jlimit (-4.0f, 4.0f, effectMath::flushed (x + gain * y)));
            samples[i] = (x + y) * 0.5f;
        }

        // Advancing after both channels keeps their quarter-cycle offset fixed.
        lfoPhase = modulation::advancePhase (lfoPhase, increment);
    }
}
} // namespace tulo
