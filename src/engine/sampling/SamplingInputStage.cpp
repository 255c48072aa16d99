/*
 * Runs single samples through an analog model, with separate state for two channels but shared
 * switches and one per-sample slew limit.
 */
#include "engine/sampling/SamplingInputStage.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
SamplingInputStage::SamplingInputStage()
{
    reset();
}

void SamplingInputStage::prepare (double rate) noexcept
{
    sampleRate = rate;
    // The floor of 1 keeps a zero or negative rate from giving an infinite or negative limit.
    slewLimit = static_cast<float> (parameters.slewPerSecond / std::max (rate, 1.0));
    prepared = true;
}

void SamplingInputStage::reset() noexcept
{
    channels = {};
    // Seeds go in after the clearing above, which overwrites them too.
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
    // While off, the channel state stands still; switching on again resumes from it unless `reset`
    // ran.
    if (! enabled)
        return x;
    auto& state = channels[(size_t) juce::jlimit (0, 1, channel)];
    return analogInputSample (state, x, slewLimit, 1.0f, parameters);
}
} // namespace tulo
