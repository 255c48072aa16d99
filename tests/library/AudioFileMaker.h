#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace tulo::test
{
/** Writes a 16-bit WAV file; `sampleAt` gives each frame's value (the same on every channel),
    silence when empty. Creates the parent folders. */
inline bool writeWav (const juce::File& file, int frames, double sampleRate = 44100.0, int channels = 1,
                      const std::function<float (int)>& sampleAt = {})
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::AudioBuffer<float> buffer (channels, frames);
    buffer.clear();
    if (sampleAt)
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, i, sampleAt (i));

    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (channels), 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

/** A short tone whose pitch depends on `seed`, so files of different seeds differ in content. */
inline bool writeTone (const juce::File& file, int seed, int frames = 4410, double sampleRate = 44100.0)
{
    const auto frequency = 200.0 + 37.0 * seed;
    return writeWav (file, frames, sampleRate, 1, [=] (int i)
                     { return 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)); });
}
} // namespace tulo::test
