#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

/* Sound files as other programs write them, for the decoding paths to meet the real shapes:
   sox's headers built byte for byte here (a test checks them against sox itself where it is
   installed), and FFmpeg's own WAV and AIFF muxers run through the libraries we link. */
namespace tulo::test
{
/** The sample encodings sox writes into the file types it picks by extension. */
enum class SoxLayout
{
    float64Wav, // RIFF, an 18-byte fmt of tag 3 and 64 bits, fact, data
    int16Aifc, // FORM AIFC: FVER, a COMM naming "NONE" "not compressed", SSND
    float32Aifc, // the same, "fl32" "32-bit floating point"
    float64Aifc // the same, "fl64" "64-bit floating point"
};

/** The bytes sox writes for the buffer (samples within -1..1) at the rate. */
juce::MemoryBlock soxFileBytes (SoxLayout layout, const juce::AudioBuffer<float>& buffer, double rate);

/** Writes the buffer through FFmpeg's muxer for `container` ("wav", "aiff") with the PCM
    encoder named ("pcm_f64le", "pcm_f64be", "pcm_s16le", ...): a 64-bit float WAV comes out
    as WAVE_FORMAT_EXTENSIBLE with a fact and an INFO chunk, an AIFF with any encoder but
    "pcm_s16be" as AIFC. False when anything fails. */
bool writeWithFfmpeg (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate, const char* encoderName,
                      const char* containerName);

/** The bytes FFmpeg's muxer writes for the buffer to a pipe (output that cannot seek), so its
    size fields keep what it writes before the sound: FFmpeg's WAV says 0xFFFFFFFF, its AIFF
    0. Empty when anything fails. */
juce::MemoryBlock ffmpegPipeBytes (const juce::AudioBuffer<float>& buffer, double rate, const char* encoderName, const char* containerName);

/** What the sox program writes to its standard output for the arguments (which name "-" as
    the output file); empty when it is not installed or fails. Written to a pipe, its WAV and
    AIFF carry its streaming sizes. */
juce::MemoryBlock soxPipeBytes (const juce::String& arguments);

/** One sound file as another program writes it, under the name (and extension) it is given. */
struct ForeignFile
{
    const char* name;
    std::function<bool (const juce::File&, const juce::AudioBuffer<float>&, double)> write;
};

/** The 64-bit float WAVs and the AIFC files sox and FFmpeg write, those the framework's
    readers decode and those they do not. */
std::vector<ForeignFile> foreignFloatAndAifcFiles();
} // namespace tulo::test
