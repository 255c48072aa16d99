/*
 * Drives samples up to circuit level, passes them through the modelled input circuit one at a time
 * and, if asked, scales them back. process picks a channel's state, processSample applies the gain
 * and switches, and analogInputSample does the circuit's work. The state carries slew, filter,
 * noise and latch memory from sample to sample, so samples must arrive in order.
 */
#include "engine/dsp/AnalogInputStage.h"

#include <cmath>

namespace tulo
{
void AnalogInputStage::prepare (double rate) noexcept
{
    sampleRate = rate;
    slewLimit = static_cast<float> (1.3e7 / std::max (rate, 1.0));
}

void AnalogInputStage::reset() noexcept
{
    channels[0] = {};
    channels[1] = {};
    channels[0].seed = 42;
    channels[1].seed = 4242;
}

float analogInputSample (AnalogInputStage::ChannelState& state, float x, float slewLimit, float gain,
                         const AnalogInputParameters& p) noexcept
{
    // With the default values the latch sets below -8.5 and clears above -7.5; between the two it
    // keeps its state, so it does not chatter.
    const auto latchBelow = p.inversionOffset - p.supply;
    if (p.phaseInversionEnabled)
    {
        if (x < latchBelow)
            state.overloadLatched = true;
        else if (x > latchBelow + 1.0f)
            state.overloadLatched = false;
    }
    else
    {
        state.overloadLatched = false;
    }

    if (state.overloadLatched)
    {
        // The op-amp's output flips to the positive rail while its input is overdriven.
        state.lastOutput = std::min (p.rail, p.supply);
        return state.lastOutput;
    }

    if (p.slewEnabled)
        x = state.lastOutput + juce::jlimit (-slewLimit, slewLimit, x - state.lastOutput);
    state.lastOutput = x;

    float emphasis = 0.0f;
    if (p.droopEnabled)
    {
        // The emphasis is what the lowpass has not yet followed: a step from 0 to 1 gives 0.1,
        // then 0.05, at the default gain.
        state.droopLowpass += 0.5f * (x - state.droopLowpass);
        emphasis = (x - state.droopLowpass) * p.droopGain;
    }

    auto s = x + emphasis;
    if (p.saturationEnabled)
    {
        // The defaults put the knees at 10.15 and -10.5. Each curve leaves its knee with slope 1,
        // so there is no corner, and levels off one unit further out.
        const auto knee = p.supply - p.headroom - p.kneeOffset;
        const auto negativeKnee = p.supply - p.headroom;
        if (s > knee)
            s = knee + 1.0f - std::exp (-(s - knee));
        else if (s < -negativeKnee)
            s = -negativeKnee - (1.0f - std::exp (s + negativeKnee));
    }

    // The emphasis shapes only the non-linear part; it is taken back after it.
    auto y = juce::jlimit (-p.rail, p.rail, juce::jlimit (-p.rail, p.rail, s) - emphasis);

    // Noise joins after the rail limit, so it can carry the output slightly past the rail.
    if (p.noiseEnabled)
    {
        state.seed = state.seed * 1103515245u + 12345u;
        const auto r = 2.0f * static_cast<float> (state.seed & 0x7fffffffu) * (1.0f / 2147483648.0f) - 1.0f;
        state.noiseLowpass += 0.02f * (r - state.noiseLowpass);
        y += gain * p.noiseLevel * (state.noiseLowpass * p.noiseMix + r);
    }
    return y;
}

float AnalogInputStage::processSample (float x, ChannelState& state) const noexcept
{
    const auto a = useExplicitGain ? gain : 1.0f;
    // At gain 1 a full-scale sample enters at 2, far below the knee. The floor keeps the division
    // below finite when the gain is 0.
    const auto scale = std::max (2.0f * a, 1.0e-6f);

    AnalogInputParameters parameters;
    parameters.saturationEnabled = saturationEnabled;
    parameters.slewEnabled = slewEnabled;
    parameters.noiseEnabled = preampNoiseEnabled;
    parameters.droopEnabled = hfDroopEnabled;
    parameters.phaseInversionEnabled = phaseInversionEnabled;

    const auto y = analogInputSample (state, scale * x, slewLimit, a, parameters);
    return normaliseOutput ? y / scale : y;
}

void AnalogInputStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& state = channels[static_cast<size_t> (channel)];
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = processSample (samples[i], state);
    }
}
} // namespace tulo
