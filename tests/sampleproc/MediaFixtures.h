#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

/* Media files that decoding tests write for themselves: sines in WAV or FLAC, WAVs with
   doctored headers, and small video files with and without a sound track. */
namespace tulo::test
{
/** A folder of its own under the temporary folder, deleted with the object. */
struct MediaFolder
{
    MediaFolder();
    ~MediaFolder();

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};

/** A sine per channel (channel c at frequency × (c + 1)), at the level given. */
juce::AudioBuffer<float> makeSineBuffer (int numChannels, int numSamples, double rate, double frequency, float level);

/** Writes the buffer with one of the framework's writers ("wav", "flac", "aiff"); false on
    failure. A WAV of six channels is written as 5.1 (L R C LFE Ls Rs), 32 bits as float. */
bool writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate,
                     int bitsPerSample = 16, const juce::String& format = "wav");

/** The byte offset of a RIFF chunk's four-letter id in a WAV file's bytes, or -1. */
std::int64_t findWavChunk (const juce::MemoryBlock& bytes, const char* id);

/** Overwrites four little-endian bytes at an offset of the file. */
bool patchUint32 (const juce::File& file, std::int64_t offset, std::uint32_t value);

/** A Matroska file with one second of raw grey video, and, when asked, a stereo 16-bit PCM
    sound track of a 440 Hz sine at 44.1 kHz. */
bool writeVideoFile (const juce::File& file, bool withSound);

/** A quarter second of mono 44.1 kHz silence after a click in the first four samples, encoded
    by the named FFmpeg encoder ("libmp3lame", "aac") into the named container ("mp3",
    "ipod" for M4A). False when the encoder is missing or anything fails. */
bool writeEncodedClick (const juce::File& file, const char* encoderName, const char* containerName);

/** A Unix domain socket bound at the path and closed again, which leaves the socket file. */
bool makeUnixSocketFile (const juce::File& file);
} // namespace tulo::test
