#include "engine/AudioEngine.h"

#include "state/PadManager.h"

namespace tulo
{
void AudioEngine::prepareSamplingInput (double sampleRate, int maximumBlockSize)
{
    // A capture fed by the audio input keeps its rate and ring while the engine re-prepares:
    // the input thread may be writing to both.
    if (samplingCapture.isActive())
        return;
    samplingCapture.prepareForBlockSize (sampleRate, maximumBlockSize);
    inputMonitor.prepare (maximumBlockSize);
}

void AudioEngine::captureInputBlock (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    inputMonitor.write (buffer, numSamples);
}

int AudioEngine::armSampling()
{
    if (! samplingCapture.isActive())
        return 0;
    const auto found = samplingCapture.getState();
    samplingCapture.start();
    return found;
}

int AudioEngine::stopSampling()
{
    const auto found = samplingCapture.getState();
    samplingCapture.stop();
    return found;
}

int AudioEngine::resetTake()
{
    samplingCapture.setWaitForThreshold (false);
    const auto found = samplingCapture.getState();
    if (found != CaptureBuffer::kept)
        samplingCapture.clear();
    return found;
}

bool AudioEngine::keepTake()
{
    const auto pad = samplingCapture.getTargetPad();
    if (padHostsInstrument (pad))
        return false;
    if (! samplingCapture.commit (*sampleCache))
        return false;

    const auto sampleId = "pad:" + juce::String (pad);
    auto* parameters = padManager.getPadParametersByIndex (pad);
    if (parameters != nullptr)
    {
        parameters->assignSampleId (sampleId);
        parameters->setPadName ("Sample " + juce::String (++takeCounter));
    }
    notifySampleAssigned (pad, sampleId);
    return true;
}
} // namespace tulo
