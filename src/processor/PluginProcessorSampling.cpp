#include "processor/PluginProcessor.h"

#include "engine/AudioEngine.h"
#include "engine/sampling/AudioInputManager.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

#include <cmath>

namespace
{
constexpr int inputBlockSamples = 8192;
} // namespace

void PluginProcessor::setAudioInputManager (std::unique_ptr<tulo::AudioInputManager> manager)
{
    stopSamplingInput();
    audioInputManager = std::move (manager);
    if (audioInputManager == nullptr)
        return;
    audioInputManager->initialise();
    audioInputManager->setOnInputBlock ([this] (const float* const* channels, int channelCount, int sampleCount)
                                        { onSamplingInputBlock (channels, channelCount, sampleCount); });
}

juce::String PluginProcessor::getSamplingDeviceName() const
{
    return audioInputManager != nullptr ? audioInputManager->getDeviceName() : juce::String();
}

void PluginProcessor::prepareSamplingCapture()
{
    auto rate = audioInputManager->getSampleRate();
    if (! (rate > 0.0))
        rate = 44100.0;
    const auto channels = juce::jlimit (1, 2, audioInputManager->getNumInputChannels());
    audioEngine->getSamplingCapture().prepare (rate, channels);
    inputBuffer.setSize (channels, inputBlockSamples);
    inputBuffer.clear();
    prepareSamplingInputPath();
}

bool PluginProcessor::openSamplingInput()
{
    // Live input and file sampling exclude each other.
    if (audioInputManager == nullptr || audioEngine->isFileSamplingActive())
        return false;
    if (samplingInputOpen)
        return true;

    const auto name = settingsStore->get (tulo::ids::selectedInputDevice).toString();
    int first = -1, count = 0;
    tulo::AudioInputManager::parseChannelPair (settingsStore->get (tulo::ids::selectedInputChannels).toString(), first, count);

    const auto result = audioInputManager->openDevice (name, first, count);
    if (! result.ok)
    {
        juce::Logger::writeToLog ("[Tulo:Sampling] could not open input device (preferred='" + name + "'): " + result.message);
        return false;
    }

    prepareSamplingCapture();
    auto& capture = audioEngine->getSamplingCapture();
    capture.setTargetPad (juce::jlimit (0, 31, padManager->getSelectedPad()));
    capture.reset();
    audioInputManager->start();
    samplingInputOpen = true;
    return true;
}

bool PluginProcessor::cycleSamplingInputDevice (int direction)
{
    if (audioInputManager == nullptr || ! samplingInputOpen)
        return false;

    const auto names = audioInputManager->inputDeviceNames();
    const auto n = names.size();
    if (n < 2)
        return true;

    auto& capture = audioEngine->getSamplingCapture();
    if (capture.isRecording())
    {
        capture.stop();
        capture.clear();
    }

    const auto previous = audioInputManager->getDeviceName();
    const auto i = juce::jmax (0, names.indexOf (previous));
    const auto next = names[direction >= 1 ? (i + 1) % n : (i - 1 + n) % n];

    audioInputManager->close();
    auto opened = audioInputManager->openDevice (next, -1, 0).ok;
    if (! opened)
    {
        juce::Logger::writeToLog ("[Tulo:Sampling] device cycle failed to open '" + next + "'");
        opened = audioInputManager->openDevice (previous, -1, 0).ok || audioInputManager->openDevice ({}, -1, 0).ok;
    }
    if (! opened)
    {
        juce::Logger::writeToLog ("[Tulo:Sampling] device cycle: no input device could be opened");
        // Nothing feeds the capture any more: the input is closed, not left looking open.
        capture.deactivate();
        samplingInputOpen = false;
        return false;
    }

    prepareSamplingCapture();
    settingsStore->set (tulo::ids::selectedInputDevice, audioInputManager->getDeviceName());
    settingsStore->set (tulo::ids::selectedInputChannels, juce::String());
    audioInputManager->start();
    return true;
}

bool PluginProcessor::armFileSampling()
{
    if (samplingInputOpen)
        return false;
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
    return samplingInputOpen || audioEngine->isFileSamplingActive();
}

void PluginProcessor::stopSamplingInput()
{
    if (audioEngine->isFileSamplingActive())
        audioEngine->endFileSampling();
    if (! samplingInputOpen)
        return;
    // Once the callback is removed no input block is inside the capture.
    if (audioInputManager != nullptr)
        audioInputManager->close();
    audioEngine->getSamplingCapture().deactivate();
    samplingInputOpen = false;
}

void PluginProcessor::prepareSamplingInputPath()
{
    if (audioInputManager == nullptr)
        return;
    const auto rate = audioInputManager->getSampleRate();
    if (! (rate > 0.0))
        return;

    const auto channels = juce::jlimit (1, 2, audioInputManager->getNumInputChannels());
    const auto engineRate = getEngineRate();
    const auto capacity = static_cast<int> (std::ceil (juce::jmax (engineRate / rate, 1.0) * inputBlockSamples)) + 16;
    inputConverter.prepare (rate, engineRate, channels, capacity);
    if (inputEngineBuffer.getNumChannels() != channels || inputEngineBuffer.getNumSamples() != capacity)
        inputEngineBuffer.setSize (channels, capacity);
    inputEngineBuffer.clear();
}

void PluginProcessor::onSamplingInputBlock (const float* const* channels, int channelCount, int sampleCount) noexcept
{
    if (channels == nullptr || channelCount <= 0 || sampleCount <= 0)
        return;

    if (! tryTakeRenderLock())
        return; // a render, prepare or suspension holds it: this block is dropped

    auto c = juce::jmin (channelCount, inputBuffer.getNumChannels());
    for (int k = 0; k < c; ++k)
        if (channels[k] == nullptr)
            c = k;
    const auto m = juce::jmin (sampleCount, inputBuffer.getNumSamples());

    if (c > 0 && m > 0)
    {
        juce::AudioBuffer<float> monitor (inputBuffer.getArrayOfWritePointers(), c, m);
        monitor.clear();
        audioEngine->getSamplingCapture().process (channels, c, m, monitor);

        if (std::abs (inputConverter.getRatio() - 1.0) < 1.0e-12)
        {
            audioEngine->captureInputBlock (monitor, m);
        }
        else
        {
            const auto k = juce::jmin (inputEngineBuffer.getNumChannels(), c);
            juce::AudioBuffer<float> converted (inputEngineBuffer.getArrayOfWritePointers(), k, inputEngineBuffer.getNumSamples());
            const auto produced = inputConverter.drain (monitor, m, converted);
            if (produced > 0)
            {
                const juce::AudioBuffer<float> heard (converted.getArrayOfWritePointers(), k, produced);
                audioEngine->captureInputBlock (heard, produced);
            }
        }
    }

    renderGate.leave();
}
