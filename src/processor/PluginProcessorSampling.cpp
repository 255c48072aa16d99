/*
 * Puts live sampling input and sampling from a file behind one set of processor calls. Live work
 * goes to samplingInput, which is given the engine rate when it opens, cycles or prepares, while
 * file runs belong to audioEngine. A file run cannot be armed while the live input is open, and
 * stopSamplingInput ends both.
 */
#include "processor/PluginProcessor.h"

#include "engine/AudioEngine.h"
#include "engine/sampling/AudioInputManager.h"
#include "processor/SamplingInputPath.h"
#include "state/PadManager.h"

void PluginProcessor::setAudioInputManager (std::unique_ptr<tulo::AudioInputManager> manager)
{
    // Both kinds of run are stopped before the manager changes.
    stopSamplingInput();
    samplingInput->setAudioInputManager (std::move (manager));
}

tulo::AudioInputManager* PluginProcessor::getAudioInputManager() noexcept
{
    return samplingInput->getAudioInputManager();
}

juce::String PluginProcessor::getSamplingDeviceName() const
{
    return samplingInput->getDeviceName();
}

bool PluginProcessor::openSamplingInput()
{
    return samplingInput->open (getEngineRate());
}

bool PluginProcessor::cycleSamplingInputDevice (int direction)
{
    return samplingInput->cycleDevice (direction, getEngineRate());
}

// Refuses only while the live input is open. Arming again during an active file run keeps that run
// and still returns true.
bool PluginProcessor::armFileSampling()
{
    if (samplingInput->isOpen())
        return false;
    // The pad index is held to 0..31: a selection of -1 arms pad 0, and 40 arms pad 31.
    if (! audioEngine->isFileSamplingActive())
        audioEngine->beginFileSamplingRun (juce::jlimit (0, 31, padManager->getSelectedPad()));
    return true;
}

void PluginProcessor::startFileSampling (const juce::File& file, std::function<void (bool, juce::String)> onDone, double speed)
{
    audioEngine->startFileSamplingFromFileAsync (file, std::move (onDone), speed);
}

bool PluginProcessor::isSamplingInputActive() const noexcept
{
    return samplingInput->isOpen() || audioEngine->isFileSamplingActive();
}

void PluginProcessor::stopSamplingInput()
{
    if (audioEngine->isFileSamplingActive())
        audioEngine->endFileSampling();
    samplingInput->stop();
}

void PluginProcessor::prepareSamplingInputPath()
{
    samplingInput->prepare (getEngineRate());
}

void PluginProcessor::onSamplingInputBlock (const float* const* channels, int channelCount, int sampleCount) noexcept
{
    samplingInput->pushBlock (channels, channelCount, sampleCount);
}

void PluginProcessor::drainSamplingInput() noexcept
{
    samplingInput->drain();
}

int PluginProcessor::getSamplingInputLostBlocks() const noexcept
{
    return samplingInput->getLostBlocks();
}
