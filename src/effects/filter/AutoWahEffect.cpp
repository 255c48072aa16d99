/*
 * Filters up to two channels through a band-pass that is redesigned for every sample. Each block
 * advances the control ramps once, then each sample updates either the envelope or the LFO, turns
 * the result into a sweep in octaves, and runs both channels through the same coefficients. The
 * envelope, the LFO phase and the filter states carry over between blocks, so prepare must come
 * first to set the rates and clear them. Tiny states are cut on a fixed sample grid.
 */
#include "effects/filter/AutoWahEffect.h"

#include "effects/EffectMath.h"
#include "engine/dsp/GlideGrid.h"

#include <cmath>

namespace tulo
{
AutoWahEffect::AutoWahEffect()
{
    // The order has to match the Param enum, whose values serve as indices into the stored values
    // and the ramps.
    setParamDescriptors ({
        makeParamDescriptor ("mode", "Mode", 0.0f, 1.0f, 0.0f, "", 1.0f, { "LFO", "Envelope" }),
        makeParamDescriptor ("rate", "Rate", 0.01f, 10.0f, 1.5f, "Hz", 0.3f),
        makeParamDescriptor ("depth", "Depth", 0.0f, 100.0f, 70.0f, "%"),
        makeParamDescriptor ("sensitivity", "Sensitivity", 0.0f, 100.0f, 50.0f, "%"),
        makeParamDescriptor ("resonance", "Resonance", 0.3f, 20.0f, 4.0f, "Q", 0.4f),
        makeParamDescriptor ("centre", "Centre", 200.0f, 2000.0f, 600.0f, "Hz", 0.5f),
        makeParamDescriptor ("sync", "Sync", 0.0f, 5.0f, 0.0f, "", 1.0f, modulation::syncDivisions()),
    });

    // Both channels share one set of coefficients, so a redesign is one write.
    filters[0].coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    // The coefficients are reference-counted, so this assignment makes both filters point at one
    // object.
    filters[1].coefficients = filters[0].coefficients;
    for (auto& filter : filters)
        filter.reset(); // sizes the state for a biquad now, not on the first block
}

bool AutoWahEffect::envelopeMode() const noexcept
{
    return values[mode].load (std::memory_order_relaxed) >= 0.5f;
}

// Envelope mode uses neither the rate nor the sync, and LFO mode has no use for the sensitivity.
// In LFO mode the rate also gives way as soon as a sync division other than choice 0 is picked.
bool AutoWahEffect::isParamEnabled (int paramIndex) const
{
    if (envelopeMode())
        return paramIndex != rate && paramIndex != sync;

    if (paramIndex == sensitivity)
        return false;

    return paramIndex != rate || choiceIndex (sync) == 0;
}

// A bilinear band-pass with unity gain at the centre. The opposite signs of b0 and b2 put zeros at
// DC and Nyquist. At a quarter of the sample rate c is 1, so with q = 4 norm is 0.444, b0 0.111,
// a1 0 and a2 0.778. The centre must stay above zero and below Nyquist, and q above zero; process
// clamps both before calling.
void AutoWahEffect::design (float centreHz, float q) noexcept
{
    const auto c = 1.0f / std::tan (juce::MathConstants<float>::pi * centreHz / static_cast<float> (envelopeRate));
    const auto cOverQ = c / q;
    const auto norm = 1.0f / (1.0f + cOverQ + c * c);

    // b0, b1, b2, a1, a2, already normalised.
    auto* raw = filters[0].coefficients->getRawCoefficients();
    raw[0] = norm * cOverQ;
    raw[1] = 0.0f;
    raw[2] = -norm * cOverQ;
    raw[3] = 2.0f * norm * (1.0f - c * c);
    raw[4] = norm * (1.0f - cOverQ + c * c);
}

void AutoWahEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    envelopeRate = lfoRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    design (600.0f, 4.0f);
    for (auto& filter : filters)
        filter.reset();
    meanSquare = 0.0f;
    lfoPhase = 0.0f;
}

void AutoWahEffect::reset()
{
    Effect::reset();
    for (auto& filter : filters)
        filter.reset();
    meanSquare = 0.0f;
    lfoPhase = 0.0f;
}

void AutoWahEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    const auto channels = juce::jmin (2, buffer.getNumChannels());
    if (n < 1 || channels == 0)
        return;

    syncRampTargets (numSamples);
    const auto sweepRate = modulation::blockRate (advanceRamp (rate), choiceIndex (sync), modulation::DivisionList::standard, transport);
    const auto amount = juce::jlimit (0.0f, 1.0f, advanceRamp (depth) * 0.01f);
    const auto sense = juce::jlimit (0.0f, 1.0f, advanceRamp (sensitivity) * 0.01f);
    const auto q = juce::jlimit (0.3f, 20.0f, advanceRamp (resonance));
    const auto sr = static_cast<float> (envelopeRate);
    // Staying under half the sample rate keeps the tangent in design away from its pole.
    const auto highest = 0.49f * sr;
    const auto centreHz = juce::jlimit (20.0f, highest, advanceRamp (centre));
    const auto followEnvelope = envelopeMode();

    // One-pole smoothing with a time constant of 8 ms; at 44100 Hz the factor is about 0.0028.
    const auto envelopeFactor = static_cast<float> (1.0 - std::exp (-1.0 / (0.008 * envelopeRate)));
    const auto increment = static_cast<float> (sweepRate / lfoRate);
    // A NaN or infinity would otherwise lodge in the recursive filter states and in the mean
    // square.
    effectMath::zeroNonFinite (buffer, 2, n);
    float* samples[2] = { buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr };

    for (int i = 0; i < n; ++i)
    {
        float sweep;
        if (followEnvelope)
        {
            const auto left = samples[0][i];
            const auto right = channels > 1 ? samples[1][i] : left;
            // Mono input counts its one channel twice, so the halving still yields that channel's
            // own mean square.
            meanSquare += ((left * left + right * right) * 0.5f - meanSquare) * envelopeFactor;
            // At 50% sensitivity the level is multiplied by 15, so the sweep is fully open from an
            // RMS of about 0.067.
            sweep = amount * juce::jlimit (0.0f, 1.0f, std::sqrt (meanSquare) * 30.0f * sense);
        }
        else
        {
            sweep = amount * modulation::lfoValue (lfoPhase, lfoShape);
            lfoPhase = modulation::advancePhase (lfoPhase, increment);
        }

        // The sweep is exponential: at 0.7 it is 1.75 octaves, moving a 600 Hz centre to about
        // 2018 Hz. One design per sample serves both channels and must precede them.
        design (juce::jlimit (20.0f, highest, centreHz * std::exp2 (2.5f * sweep)), q);
        for (int c = 0; c < channels; ++c)
            samples[c][i] = filters[(size_t) c].processSample (samples[c][i]);

        // The states settle at the end of every cell of the effect's grid, not of the block,
        // so where tiny values are cut does not depend on the block size.
        if ((streamStart + i + 1) % GlideGrid::cell == 0)
            settleStates();
    }
}

void AutoWahEffect::settleStates() noexcept
{
    for (auto& filter : filters)
        filter.snapToZero(); // which also clears a state gone to NaN
    // In silence the mean square decays towards zero without arriving, so it is cut before it can
    // turn into a denormal.
    meanSquare = effectMath::flushed (meanSquare, 1.0e-30f);
}
} // namespace tulo
