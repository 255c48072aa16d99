#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace tulo::readerLimits
{
/** The highest rate a file may declare; a header claiming more is refused. */
inline constexpr double maxSampleRate = 768000.0;

/** More channels than any recording has only serve to size absurd allocations. */
inline constexpr unsigned int maxChannels = 64;

/** A reader whose header cannot be believed counts as no reader: a rate no converter
    produces, no rate at all, or a channel count no recording has. */
inline bool isPlausible (const juce::AudioFormatReader& reader)
{
    return reader.sampleRate > 0.0 && reader.sampleRate <= maxSampleRate && reader.numChannels >= 1 && reader.numChannels <= maxChannels;
}

/** Where the sample data of a WAV (RIFF, RF64, BW64) or AIFF stream begins, found by walking
    its chunks from the start; -1 for other streams or when no data chunk is found. The
    stream is left where it was. */
juce::int64 audioDataOffset (juce::InputStream& stream);

/** The frames a reader claims, held to what the bytes after the data offset can hold for the
    uncompressed formats, whose length is a bare header field. A negative size leaves the
    claim; a negative offset counts from the start of the file. */
inline juce::int64 framesPresent (const juce::AudioFormatReader& reader, juce::int64 fileBytes, juce::int64 dataOffset)
{
    auto frames = reader.lengthInSamples;
    const auto name = reader.getFormatName();
    if ((name == "WAV file" || name == "AIFF file") && reader.bitsPerSample > 0 && fileBytes >= 0)
    {
        const auto audioBytes = std::max<juce::int64> (0, fileBytes - std::max<juce::int64> (0, dataOffset));
        frames = std::min (frames, audioBytes * 8 / (static_cast<juce::int64> (reader.numChannels) * reader.bitsPerSample));
    }
    return frames;
}
} // namespace tulo::readerLimits
