#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>

class PluginProcessor;

namespace tulo
{
/** Feeds the processor from the standalone program's audio device with up to 64 outputs at
    once, so that its auxiliary outputs reach device channels of their own, and moves its main
    pair to the pair of device outputs the "mainOutputChannel" setting names (the two pairs
    trade places). No audio input and no MIDI pass through here.

    `audioDeviceIOCallbackWithContext` runs on the audio thread and neither locks nor
    allocates; the device manager calls the other two while no block runs. */
class StandaloneMultiOutPlayer final : public juce::AudioIODeviceCallback
{
public:
    static constexpr int maxOutputs = 64;

    explicit StandaloneMultiOutPlayer (PluginProcessor& processor);
    ~StandaloneMultiOutPlayer() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    /** The main-pair offset that a block of `outputs` channels uses: even, non-negative and
        leaving room for its pair, else 0. */
    static int usableOffset (int offset, int outputs) noexcept;
    /** The device output that processor channel `channel` plays on under offset `offset`. */
    static int deviceChannelFor (int channel, int offset) noexcept;

private:
    /** Over 31 channels a buffer that refers to the device's memory allocates its pointer
        list, so those blocks render into this one, made at start, and are copied out. */
    void renderThroughScratch (float* const* outputs, int channels, int offset, int numSamples);

    PluginProcessor& processor;
    std::array<float*, maxOutputs> channelTable {};
    juce::AudioBuffer<float> scratch;
    int scratchCapacity = 1;
    juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneMultiOutPlayer)
};
} // namespace tulo
