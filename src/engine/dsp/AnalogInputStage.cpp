#include "engine/dsp/AnalogInputStage.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr float latchBelow = -8.5f;
    constexpr float releaseAbove = -7.5f;
    constexpr float rail = 11.5f;
    constexpr float positiveKnee = 10.15f;
    constexpr float negativeKnee = 10.5f;
    constexpr float droopGain = 0.2f;
    constexpr float noiseLevel = 2.0e-7f;
} // namespace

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

float AnalogInputStage::processSample (float x, ChannelState& state) const noexcept
{
    const auto a = useExplicitGain ? gain : 1.0f;
    const auto scale = std::max (2.0f * a, 1.0e-6f);
    auto m = scale * x;
    float y = 0.0f;

    if (phaseInversionEnabled)
    {
        if (m < latchBelow)
            state.overloadLatched = true;
        else if (m > releaseAbove)
            state.overloadLatched = false;
    }
    else
    {
        state.overloadLatched = false;
    }

    if (state.overloadLatched)
    {
        // The op-amp's output flips to the positive rail while its input is overdriven.
        state.lastOutput = rail;
        y = rail;
    }
    else
    {
        if (slewEnabled)
            m = state.lastOutput + juce::jlimit (-slewLimit, slewLimit, m - state.lastOutput);
        state.lastOutput = m;

        float emphasis = 0.0f;
        if (hfDroopEnabled)
        {
            state.droopLowpass += 0.5f * (m - state.droopLowpass);
            emphasis = droopGain * (m - state.droopLowpass);
        }

        auto s = m + emphasis;
        if (saturationEnabled)
        {
            if (s > positiveKnee)
                s = positiveKnee + 1.0f - std::exp (-(s - positiveKnee));
            else if (s < -negativeKnee)
                s = -negativeKnee - (1.0f - std::exp (s + negativeKnee));
        }

        // The emphasis only shapes the non-linear part; it is taken back after it.
        y = juce::jlimit (-rail, rail, juce::jlimit (-rail, rail, s) - emphasis);

        if (preampNoiseEnabled)
        {
            state.seed = state.seed * 1103515245u + 12345u;
            const auto w = static_cast<float> (state.seed & 0x7fffffffu) * (1.0f / 2147483648.0f);
            const auto r = 2.0f * w - 1.0f;
            state.noiseLowpass += 0.02f * (r - state.noiseLowpass);
            y += a * noiseLevel * (0.5f * state.noiseLowpass + r);
        }
    }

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
