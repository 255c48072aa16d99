/*
 * Takes engine-wide sound settings, limits them to their ranges and passes them on to import
 * processing, sampling capture, the voice host or the output stages. Settings that alter how
 * samples are imported also raise the cache generation. Several output switches share one gate, so
 * their setters store the value first and then have the combined flags worked out again.
 */
#include "engine/AudioEngine.h"

namespace tulo
{
void AudioEngine::setSp1200SampleRate (int rate)
{
    sp1200SampleRate = juce::jlimit (8000, 48000, rate);
    sampleCache->getImportProcessing().setTargetRate (sp1200SampleRate);
    sampleCache->incrementGeneration();
}

void AudioEngine::setEngineBitDepth (int bits)
{
    // A request for 32 bits is stored as 24, and import processing receives that limited value.
    // The gated output flags are applied last, once the new depth is in place.
    engineBitDepth.store (juce::jlimit (6, 24, bits), std::memory_order_relaxed);
    sampleCache->getImportProcessing().setBitDepth (engineBitDepth.load (std::memory_order_relaxed));
    sampleCache->incrementGeneration();
    applyBitDepthGatedFlags();
}

void AudioEngine::setDcRemovalEnabled (bool on)
{
    dcRemovalEnabled = on;
    setInputStageFlags();
}

void AudioEngine::setInputStageSwitch (int index, bool on)
{
    if (index < 0 || index >= numInputStageSwitches)
        return;
    inputStageSwitches[(size_t) index] = on;
    setInputStageFlags();
}

bool AudioEngine::getInputStageSwitch (int index) const noexcept
{
    // The range test comes first, so a bad index reads as off and never reaches the array.
    return index >= 0 && index < numInputStageSwitches && inputStageSwitches[(size_t) index];
}

void AudioEngine::setInputStageFlags()
{
    InputStageSwitches switches;
    switches.flags = inputStageSwitches;
    switches.dcRemovalEnabled = dcRemovalEnabled;
    sampleCache->getImportProcessing().setSwitches (switches);

    // Every cached buffer is now stale: the next load of it processes its audio again.
    sampleCache->incrementGeneration();

    // The capture and the sink take only the first six switches, so inputStageSwitches must hold
    // at least six and keep those in front.
    std::array<bool, 6> analog {};
    std::copy_n (inputStageSwitches.begin(), analog.size(), analog.begin());
    samplingCapture.setInputStage (analog);
    if (captureSwitchSink != nullptr)
        captureSwitchSink->setAnalogInputSwitches (analog);
}

void AudioEngine::setOutputStageEnabled (bool on)
{
    outputStageEnabled.store (on, std::memory_order_relaxed);
    applyBitDepthGatedFlags();
}

void AudioEngine::setOutputDacInlEnabled (bool on)
{
    outputDacInlEnabled.store (on, std::memory_order_relaxed);
    applyBitDepthGatedFlags();
}

void AudioEngine::setOutputVcaZipperEnabled (bool on)
{
    outputVcaZipperEnabled.store (on, std::memory_order_relaxed);
    applyBitDepthGatedFlags();
}

void AudioEngine::applyBitDepthGatedFlags()
{
    const auto gate = is12BitOutputStageActive();
    voiceHost->setDacInlActive (gate && isOutputDacInlEnabled());
    voiceHost->setVcaZipperActive (gate && isOutputVcaZipperEnabled());
}

void AudioEngine::setOutputLowMidVoicingEnabled (bool on)
{
    // exchange returns the previous value, so the filters are reset only on a change from off to
    // on. Setting an enabled switch again leaves the running filter state alone.
    const auto switchedOn = ! outputLowMidVoicingEnabled.exchange (on) && on;
    if (switchedOn)
        for (auto& bus : *outputStages)
            bus.lowMidVoicing.reset();
}

void AudioEngine::setOutputPresenceDipEnabled (bool on)
{
    const auto switchedOn = ! outputPresenceDipEnabled.exchange (on) && on;
    if (switchedOn)
        for (auto& bus : *outputStages)
            bus.presenceDip.reset();
}

void AudioEngine::setSp1200SevenBitPitch (bool on) noexcept
{
    sp1200SevenBitPitch = on;
    voiceHost->setQuantisePitch (on);
}

void AudioEngine::setLoopRepeats (int repeats) noexcept
{
    loopRepeats = juce::jlimit (1, 16, repeats);
    voiceHost->setLoopRepeatLimit (loopRepeats);
}

void AudioEngine::setPreviewGain (float gain) noexcept
{
    // A gain that is not finite becomes full level here, whereas setSampleGain ignores it and
    // keeps the last value.
    previewGain.store (std::isfinite (gain) ? juce::jlimit (0.0f, 1.0f, gain) : 1.0f, std::memory_order_relaxed);
}

void AudioEngine::setSampleGain (float gain) noexcept
{
    if (! std::isfinite (gain))
        return;
    const auto clamped = juce::jlimit (0.0f, 2.0f, gain);
    sampleGain.store (clamped, std::memory_order_relaxed);
    samplingCapture.setInputGain (clamped);
}
} // namespace tulo
