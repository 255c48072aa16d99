/*
 * Passes each channel through a chain of first-order all-pass stages and mixes the result equally
 * with the input, so that the phase shifts become moving notches. The controls advance once per
 * block; one LFO then sets a common coefficient per sample for all stages of both channels. Stage
 * memories, the last wet sample and the LFO phase persist between blocks until prepare or reset
 * clears them.
 */
#include "effects/modulation/PhaserEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
PhaserEffect::PhaserEffect()
{
    setParamDescriptors ({
        makeParamDescriptor ("rate", "Rate", 0.01f, 10.0f, 0.4f, "Hz", 0.3f),
        makeParamDescriptor ("depth", "Depth", 0.0f, 100.0f, 70.0f, "%"),
        makeParamDescriptor ("feedback", "Feedback", 0.0f, 95.0f, 40.0f, "%"),
        makeParamDescriptor ("centre", "Centre", 200.0f, 2000.0f, 800.0f, "Hz", 0.5f),
        makeParamDescriptor ("stages", "Stages", 0.0f, 3.0f, 1.0f, "", 1.0f, { "2", "4", "6", "8" }),
        makeParamDescriptor ("sync", "Sync", 0.0f, 5.0f, 0.0f, "", 1.0f, modulation::syncDivisions()),
    });
}

// Picking a sync division takes the rate control out of use.
bool PhaserEffect::isParamEnabled (int paramIndex) const
{
    return paramIndex != rate || choiceIndex (sync) == 0;
}

void PhaserEffect::clearState() noexcept
{
    stageState = {};
    feedbackSample = {};
    lfoPhase = 0.0f;
}

void PhaserEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    // The rate is a divisor in process, so a value that is not positive is replaced.
    rateCopy = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    clearState();
}

void PhaserEffect::reset()
{
    Effect::reset();
    clearState();
}

void PhaserEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    if (n < 1 || channels == 0)
        return;

    syncRampTargets (numSamples);
    const auto lfoRate = modulation::blockRate (advanceRamp (rate), choiceIndex (sync), modulation::DivisionList::standard, transport);
    const auto amount = juce::jlimit (0.0f, 1.0f, advanceRamp (depth) * 0.01f);
    const auto gain = juce::jlimit (0.0f, 0.95f, advanceRamp (feedback) * 0.01f);
    const auto sr = static_cast<float> (rateCopy);
    const auto centreHz = juce::jlimit (20.0f, 0.49f * sr, advanceRamp (centre));
    // Choices 0 to 3 become 2, 4, 6 and 8 stages.
    const auto numStages = 2 * choiceIndex (stages) + 2;

    // Stages that fell out of use start from silence when they come back.
    for (auto& channelStages : stageState)
        for (int s = numStages; s < maxStages; ++s)
            channelStages[(size_t) s] = {};

    effectMath::zeroNonFinite (buffer, 2, n);
    const auto increment = lfoRate / sr;
    const auto piOverRate = juce::MathConstants<float>::pi / sr;

    for (int i = 0; i < n; ++i)
    {
        const auto swing = modulation::lfoValue (lfoPhase, lfoShape);
        // Full depth reaches two octaves. At 70% the range is 1.4 octaves, so an 800 Hz centre
        // swings between about 303 and 2111 Hz.
        const auto frequency = juce::jlimit (20.0f, 0.49f * sr, centreHz * std::exp2 (2.0f * amount * swing));
        const auto t = std::tan (piOverRate * frequency);
        // Each stage shifts the phase by 90 degrees at this frequency. At a quarter of the sample
        // rate t is 1 and a is 0, which reduces a stage to a one-sample delay.
        const auto a = (t - 1.0f) / (t + 1.0f);

        for (int c = 0; c < channels; ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            const auto x = samples[i];
            // The feedback is the wet output of the previous sample, so the loop can be computed
            // directly.
            auto u = x + gain * feedbackSample[(size_t) c];

            auto& channelStages = stageState[(size_t) c];
            for (int s = 0; s < numStages; ++s)
            {
                auto& stage = channelStages[(size_t) s];
                const auto y = effectMath::flushed (a * u + stage.previousIn - a * stage.previousOut);
                // The stage input has to be saved before u is overwritten with the output, which
                // feeds the next stage.
                stage.previousIn = u;
                stage.previousOut = y;
                u = y;
            }

            // The limit applies to the value that is fed back as well as to the one heard, so the
            // loop stays bounded.
            const auto last = juce::jlimit (-4.0f, 4.0f, effectMath::flushed (u));
            feedbackSample[(size_t) c] = last;
            // Two stages without feedback shift by 180 degrees at the swept frequency, and the
            // equal mix cancels there.
            samples[i] = (last + x) * 0.5f;
        }

        lfoPhase = modulation::advancePhase (lfoPhase, increment);
    }
}
} // namespace tulo
