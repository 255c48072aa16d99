#pragma once

#include "engine/host/PadVoiceHost.h"
#include "support/SignalAnalysis.h"

#include <vector>

namespace tulo::test
{
inline constexpr double hostRate = 26040.0;

/** A mono-as-stereo buffer holding the samples. */
inline juce::AudioBuffer<float> sampleBuffer (const std::vector<float>& samples)
{
    juce::AudioBuffer<float> buffer (2, static_cast<int> (samples.size()));
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, samples.data(), static_cast<int> (samples.size()));
    return buffer;
}

inline juce::AudioBuffer<float> constantBuffer (int length, float value)
{
    return sampleBuffer (std::vector<float> (static_cast<size_t> (length), value));
}

/** A prepared voice host with a 500 Hz sine of three seconds to play. */
struct HostFixture
{
    static constexpr int blockSize = 128;

    HostFixture()
    {
        host.prepare (hostRate, blockSize);
    }

    /** Starts a one-shot voice of the pad on a channel assignment and a mix group. */
    void start (int pad, int channel, int group, const juce::AudioBuffer<float>* buffer = nullptr, float pan = 0.0f,
                const FilterSettings& filters = {})
    {
        VoiceSettings settings;
        settings.channel = channel;
        settings.outputBus = group;
        settings.pan = pan;
        host.startVoice (pad, buffer != nullptr ? buffer : &sine, 1.0f, 0.0f, { 0, 31, 0, 0 }, filters, settings,
                         nullptr, hostRate, false, -1);
    }

    /** Renders the samples in spans of `span` into a fresh output of `channels` channels. */
    juce::AudioBuffer<float> render (int numSamples, int channels = 2, int span = blockSize)
    {
        juce::AudioBuffer<float> out (channels, numSamples);
        out.clear();
        for (int done = 0; done < numSamples; done += span)
            host.renderSpan (out, done, juce::jmin (span, numSamples - done), transport, false, nullptr);
        return out;
    }

    PadVoiceHost host;
    ChainTransport transport;
    juce::AudioBuffer<float> sine = sampleBuffer (makeSine (500.0, hostRate, static_cast<int> (hostRate * 3), 0.5f));
};
} // namespace tulo::test
