#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <vector>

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

/** Mono frames of a 440 Hz sine at half scale, encoded by the named FFmpeg encoder
    ("libvorbis", "libopus", "flac", "aac", "libmp3lame") into the named container ("ogg",
    "flac", "ipod", "mp3"); an MP3 carries the muxer's Xing/LAME header with the encoder's delay
    and padding. False when the encoder is missing or anything fails. */
bool writeEncodedSine (const juce::File& file, const char* encoderName, const char* containerName, int frames, int rate);

/** Half a second of loud noise, then a quiet 440 Hz sine, mono: encoded at a variable rate,
    its first MP3 frames take many more bits than the rest, so a length estimated from the
    first frame's bitrate falls far short of the file's. */
juce::AudioBuffer<float> makeLoudStartBuffer (int numSamples, double rate);

/** The mono buffer through FFmpeg's libmp3lame at a variable rate (LAME's quality 2, as
    "lame -V 2"), the muxer writing its Xing/LAME header or not ("write_xing" 0). */
bool writeVariableRateMp3 (const juce::File& file, const juce::AudioBuffer<float>& mono, int rate, bool lengthHeader);

/** A compressed file kind as users meet it: its file name, FFmpeg's encoder and container for
    it, and the rate it is encoded at (Opus knows no 44.1 kHz). */
struct CompressedKind
{
    const char* fileName;
    const char* encoder;
    const char* container;
    int rate;
};

/** Ogg Vorbis, Ogg Opus, FLAC, AAC in M4A and MP3, each with its encoder's priming and end
    padding. */
std::vector<CompressedKind> compressedKinds();

/** How far decoded audio is from `writeEncodedSine`'s sine at the same frames, as the RMS of
    the difference over the middle of the file: a few samples of delay show as a large error. */
float distanceFromEncodedSine (const juce::AudioBuffer<float>& decoded, int rate);

/** A Unix domain socket bound at the path and closed again, which leaves the socket file. */
bool makeUnixSocketFile (const juce::File& file);
} // namespace tulo::test
