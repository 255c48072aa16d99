/*
 * Multiplies up to two channels by a gain that follows an LFO. Each block reads its parameters
 * once, after the ramp targets are synced, then steps one phase per sample. That phase carries
 * over between blocks, and prepare and reset set it back to zero.
 */
#include "effects/modulation/TremoloEffect.h"

namespace tulo
{
TremoloEffect::TremoloEffect()
{
    setParamDescriptors ({
        makeParamDescriptor ("rate", "Rate", 0.05f, 20.0f, 5.0f, "Hz", 0.3f),
        makeParamDescriptor ("depth", "Depth", 0.0f, 100.0f, 50.0f, "%"),
        makeParamDescriptor ("shape", "Shape", 0.0f, 2.0f, 0.0f, "", 1.0f, { "Sine", "Triangle", "Square" }),
        makeParamDescriptor ("stereo", "Stereo", 0.0f, 100.0f, 0.0f, "%"),
        makeParamDescriptor ("sync", "Sync", 0.0f, 9.0f, 0.0f, "", 1.0f, modulation::tremoloDivisions()),
    });
}

bool TremoloEffect::isParamEnabled (int paramIndex) const
{
    // A chosen division disables the knob, though blockRate still falls back to it without a
    // transport.
    return paramIndex != rate || choiceIndex (sync) == 0;
}

void TremoloEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    rateCopy = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    lfoPhase = 0.0f;
}

void TremoloEffect::reset()
{
    Effect::reset();
    lfoPhase = 0.0f;
}

void TremoloEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    if (n < 1 || channels == 0)
        return;

    syncRampTargets (numSamples);
    // The rate ramp advances even while a division overrides it.
    const auto lfoRate = modulation::blockRate (advanceRamp (rate), choiceIndex (sync), modulation::DivisionList::tremolo, transport);
    const auto amount = juce::jlimit (0.0f, 1.0f, advanceRamp (depth) * 0.01f);
    const auto spread = juce::jlimit (0.0f, 1.0f, advanceRamp (stereo) * 0.01f);
    // The cast relies on the shape labels and LfoShape having the same order.
    lfoShape = static_cast<modulation::LfoShape> (choiceIndex (shape));

    const auto increment = static_cast<float> (lfoRate / rateCopy);
    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            // The sum may pass 1 because lfoValue wraps it: phase 0.8 at full spread gives 1.3,
            // read as 0.3.
            const auto b = modulation::lfoValue (lfoPhase + (c == 1 ? spread * 0.5f : 0.0f), lfoShape);
            // The LFO is mapped to 0..1 first. At 50% depth, -1 gives a gain of 0.5 and +1 gives
            // 1, so the signal is never boosted.
            buffer.getWritePointer (c)[i] *= 1.0f - (1.0f - (b + 1.0f) * 0.5f) * amount;
        }

        lfoPhase = modulation::advancePhase (lfoPhase, increment);
    }
}
} // namespace tulo
