#include "engine/sampling/SamplingInputStage.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
float analogInputSample (AnalogInputStage::ChannelState& state, float x, float slewLimit, float gain,
                         const AnalogInputParameters& p) noexcept
{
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
        state.droopLowpass += 0.5f * (x - state.droopLowpass);
        emphasis = (x - state.droopLowpass) * p.droopGain;
    }

    auto s = x + emphasis;
    if (p.saturationEnabled)
    {
        const auto knee = p.supply - p.headroom - p.kneeOffset;
        const auto negativeKnee = p.supply - p.headroom;
        if (s > knee)
            s = knee + 1.0f - std::exp (-(s - knee));
        else if (s < -negativeKnee)
            s = -negativeKnee - (1.0f - std::exp (s + negativeKnee));
    }

    // The emphasis shapes only the non-linear part; it is taken back after it.
    auto y = juce::jlimit (-p.rail, p.rail, juce::jlimit (-p.rail, p.rail, s) - emphasis);

    if (p.noiseEnabled)
    {
        state.seed = state.seed * 1103515245u + 12345u;
        const auto r = 2.0f * static_cast<float> (state.seed & 0x7fffffffu) * (1.0f / 2147483648.0f) - 1.0f;
        state.noiseLowpass += 0.02f * (r - state.noiseLowpass);
        y += (state.noiseLowpass * p.noiseMix + r) * gain * p.noiseLevel;
    }
    return y;
}

SamplingInputStage::SamplingInputStage()
{
    reset();
}

void SamplingInputStage::prepare (double rate) noexcept
{
    sampleRate = rate;
    slewLimit = static_cast<float> (parameters.slewPerSecond / std::max (rate, 1.0));
    prepared = true;
}

void SamplingInputStage::reset() noexcept
{
    channels = {};
    channels[0].seed = 12345u;
    channels[1].seed = 67890u;
    slewLimit = static_cast<float> (parameters.slewPerSecond / std::max (sampleRate, 1.0));
}

void SamplingInputStage::setSwitches (const std::array<bool, 6>& switches) noexcept
{
    enabled = switches[0];
    parameters.saturationEnabled = switches[1];
    parameters.slewEnabled = switches[2];
    parameters.noiseEnabled = switches[3];
    parameters.droopEnabled = switches[4];
    parameters.phaseInversionEnabled = switches[5];
}

float SamplingInputStage::processSample (int channel, float x) noexcept
{
    if (! enabled)
        return x;
    auto& state = channels[(size_t) juce::jlimit (0, 1, channel)];
    return analogInputSample (state, x, slewLimit, 1.0f, parameters);
}
} // namespace tulo
