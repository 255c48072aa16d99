#include "engine/AudioEngine.h"

#include "state/PadManager.h"

#include <cmath>

namespace tulo
{
void AudioEngine::prepareSamplingInput (double sampleRate, int maximumBlockSize)
{
    // The feed's buffers: the render is stopped while the engine is prepared.
    const auto feedSamples = juce::jmax (maximumBlockSize, SamplingCapture::minScratchSamples);
    if (fileSamplingInput.getNumSamples() != feedSamples)
    {
        fileSamplingInput.setSize (2, feedSamples);
        fileSamplingOutput.setSize (2, feedSamples);
    }
    fileSamplingInput.clear();
    fileSamplingOutput.clear();

    // A file was brought to the rate the run began at: at another rate the run ends.
    if (fileSamplingActive.load() && samplingCapture.isActive() && std::abs (samplingCapture.getSampleRate() - sampleRate) > 1.0)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            endFileSampling();
        }
        else
        {
            std::weak_ptr<bool> alive = livenessToken;
            juce::MessageManager::callAsync ([this, alive]
                                             {
                                                 if (alive.lock() != nullptr)
                                                     endFileSampling(); });
        }
    }

    // A capture fed by the audio input keeps the device's rate, its take and the monitor's
    // pending input while the engine re-prepares.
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
