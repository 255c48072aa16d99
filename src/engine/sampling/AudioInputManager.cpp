/*
 * Opens an audio input through JUCE's device manager, measures the level of its first channel and
 * hands each block to the registered handlers. The order is `initialise`, `openDevice`, `start`,
 * then `stop` or `close`; `callbackInstalled` keeps adding and removing the callback paired.
 * Device queries go through `openInputDevice`, so a device that exists but is not open counts as
 * none. The level, rate and buffer size are atomics because the device callbacks write them.
 */
#include "engine/sampling/AudioInputManager.h"

#include <cmath>

namespace tulo
{
std::vector<std::unique_ptr<juce::AudioIODeviceType>> AudioInputManager::platformDeviceTypes()
{
    std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
    // Either call gives null where its type is not available; otherwise the caller owns the
    // object, hence the unique pointers.
    for (auto* type : { juce::AudioIODeviceType::createAudioIODeviceType_ALSA(),
                        juce::AudioIODeviceType::createAudioIODeviceType_JACK() })
        if (type != nullptr)
            types.emplace_back (type);
    return types;
}

AudioInputManager::AudioInputManager (DeviceTypeFactory deviceTypes)
    : deviceTypeFactory (std::move (deviceTypes))
{
}

AudioInputManager::~AudioInputManager()
{
    // The callback has to be off the manager before the manager is destroyed.
    stop();
    deviceManager.reset();
}

void AudioInputManager::initialise()
{
    if (deviceManager != nullptr)
        return;
    deviceManager = std::make_unique<juce::AudioDeviceManager>();
    // Types go in before `initialise`, because the framework fills in its own list when it finds
    // none.
    if (deviceTypeFactory)
        for (auto& type : deviceTypeFactory())
            deviceManager->addAudioDeviceType (std::move (type));
    // No channels asked for, nothing saved, no preferred device: nothing opens yet.
    deviceManager->initialise (0, 0, nullptr, false);
}

juce::StringArray AudioInputManager::inputDeviceNames()
{
    juce::StringArray names;
    if (deviceManager == nullptr)
        return names;
    // A name offered by two types appears once; `openDevice` then takes the first type that lists
    // it.
    for (auto* type : deviceManager->getAvailableDeviceTypes())
    {
        type->scanForDevices();
        for (const auto& name : type->getDeviceNames (true))
            names.addIfNotAlreadyThere (name);
    }
    return names;
}

// Accepts a zero-based first channel and a count of 1 or 2: "2,1" gives 2 and 1, while "0,3" and
// "0, 2" (with a space) are refused. On failure the outputs stay −1 and 0, which `openDevice`
// reads as no selection.
bool AudioInputManager::parseChannelPair (const juce::String& text, int& firstChannel, int& channelCount)
{
    firstChannel = -1;
    channelCount = 0;
    juce::StringArray parts;
    parts.addTokens (text, ",", {});
    if (parts.size() != 2)
        return false;
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 9 || ! part.containsOnly ("0123456789"))
            return false;

    const auto first = parts[0].getIntValue();
    const auto count = parts[1].getIntValue();
    if (first < 0 || (count != 1 && count != 2))
        return false;
    firstChannel = first;
    channelCount = count;
    return true;
}

juce::AudioIODevice* AudioInputManager::openInputDevice() const
{
    auto* device = deviceManager != nullptr ? deviceManager->getCurrentAudioDevice() : nullptr;
    return device != nullptr && device->isOpen() ? device : nullptr;
}

// Needs an initialised manager. Returns the framework's error text, empty on success.
juce::String AudioInputManager::applySetup (const juce::String& name, int firstChannel, int channelCount)
{
    auto setup = deviceManager->getAudioDeviceSetup();
    setup.inputDeviceName = name;
    setup.outputDeviceName = {};
    // With the defaults on, the framework would pick channels from the counts given to
    // `initialise`, which are 0.
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    setup.inputChannels.clear();
    setup.outputChannels.clear();
    // The second argument is a count, not an end: first 2 and count 2 select channels 2 and 3.
    setup.inputChannels.setRange (juce::jmax (0, firstChannel), juce::jmax (1, channelCount), true);
    return deviceManager->setAudioDeviceSetup (setup, true);
}

AudioInputManager::OpenResult AudioInputManager::openDevice (const juce::String& requestedName, int firstChannel, int channelCount)
{
    if (deviceManager == nullptr)
        return { false, "Audio input manager not initialised" };

    auto name = requestedName;
    // A name that is no longer present falls back to the default device instead of failing.
    if (name.isNotEmpty() && ! inputDeviceNames().contains (name))
        name = {};

    if (name.isEmpty())
    {
        if (auto* type = deviceManager->getCurrentDeviceTypeObject())
        {
            type->scanForDevices();
            const auto names = type->getDeviceNames (true);
            const auto index = type->getDefaultDeviceIndex (true);
            // The index may lie outside the list, for instance when the list is empty; the name
            // then stays empty and the call fails below.
            if (juce::isPositiveAndBelow (index, names.size()))
                name = names[index];
        }
    }
    if (name.isEmpty())
        return { false, "No input device available" };

    // A device of another type (JACK rather than ALSA) switches the manager's type first;
    // closing before the switch spares the framework's settling pause.
    for (auto* type : deviceManager->getAvailableDeviceTypes())
    {
        if (type->getDeviceNames (true).contains (name))
        {
            // The setup applies to the manager's current type, so the switch has to come before
            // `applySetup`.
            if (type->getTypeName() != deviceManager->getCurrentAudioDeviceType())
            {
                deviceManager->closeAudioDevice();
                deviceManager->setCurrentAudioDeviceType (type->getTypeName(), false);
            }
            break;
        }
    }

    const auto explicitSelection = firstChannel >= 0 && channelCount >= 1;
    auto error = explicitSelection ? applySetup (name, firstChannel, channelCount) : applySetup (name, 0, 2);

    // A device can open without any of the requested channels, for instance when the selection
    // lies past its last input, so an empty error alone does not prove success.
    const auto hasActiveInput = [this]
    {
        const auto* device = openInputDevice();
        return device != nullptr && device->getActiveInputChannels().countNumberOfSetBits() > 0;
    };
    // A selection that fails is retried with the first two channels; the error of this second try
    // replaces the first.
    if (explicitSelection && (error.isNotEmpty() || ! hasActiveInput()))
        error = applySetup (name, 0, 2);

    if (error.isNotEmpty())
        return { false, error };
    if (openInputDevice() == nullptr)
        return { false, "Input device '" + name + "' failed to open" };
    if (! hasActiveInput())
        return { false, "Input device '" + name + "' opened with zero active input channels" };
    return { true, {} };
}

void AudioInputManager::start()
{
    // The flag prevents a second registration, which `stop` would not match.
    if (deviceManager == nullptr || callbackInstalled)
        return;
    deviceManager->addAudioCallback (this);
    callbackInstalled = true;
}

void AudioInputManager::stop()
{
    if (! callbackInstalled)
        return;
    deviceManager->removeAudioCallback (this);
    callbackInstalled = false;
    // Cleared after the callback is removed, so that no late block can overwrite the 0.
    level.store (0.0f, std::memory_order_relaxed);
}

void AudioInputManager::close()
{
    // The manager itself stays, so `openDevice` can be called again without another `initialise`.
    stop();
    if (deviceManager != nullptr)
        deviceManager->closeAudioDevice();
}

juce::String AudioInputManager::getDeviceName() const
{
    const auto* device = openInputDevice();
    return device != nullptr ? device->getName() : juce::String();
}

int AudioInputManager::getNumInputChannels() const
{
    const auto* device = openInputDevice();
    const auto count = device != nullptr ? device->getActiveInputChannels().countNumberOfSetBits() : 0;
    // Never 0: without an open device or active channels the answer is stereo.
    return count >= 1 ? count : 2;
}

double AudioInputManager::getSampleRate() const
{
    auto* device = openInputDevice();
    const auto rate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
    // 0 means that no rate is known.
    return rate > 0.0 ? rate : 0.0;
}

//==============================================================================
void AudioInputManager::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                          float* const*, int, int numSamples,
                                                          const juce::AudioIODeviceCallbackContext&)
{
    if (inputChannelData != nullptr && numInputChannels > 0 && inputChannelData[0] != nullptr && numSamples > 0)
    {
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sum += static_cast<double> (inputChannelData[0][i]) * inputChannelData[0][i];
        // Root mean square of the block: a steady 0.5 gives 0.5, and a full-scale sine about
        // 0.707.
        const auto blockLevel = static_cast<float> (std::sqrt (sum / numSamples));
        level.store (blockLevel, std::memory_order_relaxed);
        if (onLevel)
            onLevel (blockLevel);
    }
    // Runs even when the check above skipped the level, so the handler must cope with missing
    // channels and empty blocks.
    if (onInputBlock)
        onInputBlock (inputChannelData, numInputChannels, numSamples);
}

void AudioInputManager::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;
    // Two separate relaxed stores: a reader on another thread may briefly see the new rate with
    // the old buffer size.
    sampleRate.store (device->getCurrentSampleRate(), std::memory_order_relaxed);
    bufferSize.store (device->getCurrentBufferSizeSamples(), std::memory_order_relaxed);
}

void AudioInputManager::audioDeviceStopped()
{
    // Otherwise the last block's level would stand after the device has stopped.
    level.store (0.0f, std::memory_order_relaxed);
}
} // namespace tulo
