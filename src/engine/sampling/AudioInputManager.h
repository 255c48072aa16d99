#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** The standalone program's audio input for live sampling, apart from the output device: a
    device manager of its own opens one input device with one or two of its channels and
    hands every block to a handler, and its level to a listener.

    Where the devices come from is a seam: by default the platform's own device types (ALSA,
    and JACK when the framework is built with it); tests hand in device types whose devices
    deliver synthetic blocks through the same callback.

    The device callback runs on the input device's thread and calls the two handlers there:
    both must be real-time safe and are set before the first `start`. Everything else runs on
    the message thread. */
class AudioInputManager : public juce::AudioIODeviceCallback
{
public:
    using DeviceTypeFactory = std::function<std::vector<std::unique_ptr<juce::AudioIODeviceType>>()>;
    using InputBlockHandler = std::function<void (const float* const* channels, int channelCount, int numSamples)>;

    struct OpenResult
    {
        bool ok = false;
        juce::String message;
    };

    /** The platform's input device types: ALSA, and JACK when it is built in. */
    static std::vector<std::unique_ptr<juce::AudioIODeviceType>> platformDeviceTypes();

    explicit AudioInputManager (DeviceTypeFactory deviceTypes = platformDeviceTypes);
    ~AudioInputManager() override;

    /** Once: creates the device manager and its device types; nothing is opened yet. */
    void initialise();
    bool isInitialised() const noexcept { return deviceManager != nullptr; }

    /** Every input device name of every device type, each once, after a scan. */
    juce::StringArray inputDeviceNames();

    /** Opens an input device (empty or unknown name: the default input) with channels
        first .. first + count − 1, or 0 and 1 when the selection is not explicit or does not
        open. Output channels are never opened. */
    OpenResult openDevice (const juce::String& name, int firstChannel, int channelCount);

    /** "first,count" with digits only, first ≥ 0 and a count of 1 or 2; otherwise false with
        first −1 and count 0. */
    static bool parseChannelPair (const juce::String& text, int& firstChannel, int& channelCount);

    /** Installs this object as the device callback. */
    void start();
    /** Removes the callback; once this returns no block is being delivered. */
    void stop();
    /** `stop`, then the device is closed and deleted. */
    void close();

    juce::String getDeviceName() const;
    /** Active input channels of the open device; 2 without one. */
    int getNumInputChannels() const;
    /** The open device's rate, 0 without one. */
    double getSampleRate() const;
    float getLevel() const noexcept { return level.load (std::memory_order_relaxed); }
    bool isStarted() const noexcept { return callbackInstalled; }

    void setOnInputBlock (InputBlockHandler handler) { onInputBlock = std::move (handler); }
    /** Input device thread: the RMS of the first channel of every block with input. */
    std::function<void (float)> onLevel;

    // juce::AudioIODeviceCallback, on the input device's thread.
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    juce::String applySetup (const juce::String& name, int firstChannel, int channelCount);
    juce::AudioIODevice* openInputDevice() const;

    DeviceTypeFactory deviceTypeFactory;
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    bool callbackInstalled = false;
    std::atomic<float> level { 0.0f };
    InputBlockHandler onInputBlock;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> bufferSize { 512 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioInputManager)
};
} // namespace tulo
