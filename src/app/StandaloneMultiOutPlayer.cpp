#include "StandaloneMultiOutPlayer.h"

#include "processor/PluginProcessor.h"

namespace tulo
{
namespace
{
    // A buffer that refers to outside memory keeps this many channel pointers inline; from
    // here on it allocates them.
    constexpr int inlineChannelPointers = 31;
} // namespace

StandaloneMultiOutPlayer::StandaloneMultiOutPlayer (PluginProcessor& p) : processor (p) {}

StandaloneMultiOutPlayer::~StandaloneMultiOutPlayer() = default;

int StandaloneMultiOutPlayer::usableOffset (int offset, int outputs) noexcept
{
    return offset >= 0 && offset % 2 == 0 && offset + 1 < outputs ? offset : 0;
}

int StandaloneMultiOutPlayer::deviceChannelFor (int channel, int offset) noexcept
{
    if (offset <= 0)
        return channel;
    if (channel == 0 || channel == 1)
        return channel + offset;
    if (channel == offset || channel == offset + 1)
        return channel - offset;
    return channel;
}

void StandaloneMultiOutPlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const auto rate = device->getCurrentSampleRate();
    const auto blockSize = juce::jmax (1, device->getCurrentBufferSizeSamples());
    const auto outputs = juce::jmin (device->getActiveOutputChannels().countNumberOfSetBits(), maxOutputs);

    processor.setDeviceOutputChannels (outputs);
    scratch.setSize (maxOutputs, blockSize);
    scratchCapacity = blockSize;
    noMidi.ensureSize (0);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

void StandaloneMultiOutPlayer::audioDeviceStopped()
{
    processor.releaseResources();
}

void StandaloneMultiOutPlayer::audioDeviceIOCallbackWithContext (const float* const*,
                                                                 int,
                                                                 float* const* outputChannelData,
                                                                 int numOutputChannels,
                                                                 int numSamples,
                                                                 const juce::AudioIODeviceCallbackContext&)
{
    if (numSamples <= 0)
        return;

    const auto channels = juce::jlimit (0, maxOutputs, numOutputChannels);
    const auto offset = usableOffset (processor.getMainOutputChannel(), channels);

    for (int extra = channels; extra < numOutputChannels; ++extra)
        if (outputChannelData[extra] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[extra], numSamples);

    noMidi.clear();

    if (channels > inlineChannelPointers)
    {
        renderThroughScratch (outputChannelData, channels, offset, numSamples);
        return;
    }

    for (int channel = 0; channel < channels; ++channel)
        channelTable[(size_t) channel] = outputChannelData[deviceChannelFor (channel, offset)];

    juce::AudioBuffer<float> view (channelTable.data(), channels, numSamples);
    processor.processBlock (view, noMidi);
}

void StandaloneMultiOutPlayer::renderThroughScratch (float* const* outputs, int channels, int offset, int numSamples)
{
    // A device block longer than the one announced at start goes through in pieces. Shrinking
    // within what start allocated only rebuilds the pointer list in place.
    for (int done = 0; done < numSamples;)
    {
        const auto length = juce::jmin (scratchCapacity, numSamples - done);
        scratch.setSize (channels, length, false, false, true);
        scratch.clear();
        processor.processBlock (scratch, noMidi);
        noMidi.clear();

        for (int channel = 0; channel < channels; ++channel)
            if (auto* target = outputs[deviceChannelFor (channel, offset)])
                juce::FloatVectorOperations::copy (target + done, scratch.getReadPointer (channel), length);
        done += length;
    }
}
} // namespace tulo
