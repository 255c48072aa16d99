#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulo::sampleAnalysis
{
/** A 64-bit hash of the mono samples, seeded by the rate, so the same sound under another
    name is found as a copy and the same samples at another rate are not. Any thread. */
std::uint64_t audioFingerprint (const juce::AudioBuffer<float>& buffer, double sampleRate);

/** The 516-byte summary of a waveform: magic 0xE1, version 1, a 16-bit column count (256),
    then per column its minimum and maximum as signed bytes. */
std::vector<std::uint8_t> encodeWaveformThumbnail (const juce::AudioBuffer<float>& buffer);

struct WaveformThumbnail
{
    int numChannels = 1;
    std::vector<float> minMax; ///< column minima and maxima, interleaved
};

/** Nothing for bytes that are not a valid thumbnail blob. */
std::optional<WaveformThumbnail> decodeWaveformThumbnail (const std::vector<std::uint8_t>& bytes);

/** The names the sample library knows these by. */
inline std::uint64_t contentHash (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    return audioFingerprint (buffer, sampleRate);
}

inline std::vector<std::uint8_t> encodeWaveformPeaks (const juce::AudioBuffer<float>& buffer)
{
    return encodeWaveformThumbnail (buffer);
}

inline std::optional<WaveformThumbnail> decodeWaveformPeaks (const std::vector<std::uint8_t>& bytes)
{
    return decodeWaveformThumbnail (bytes);
}
} // namespace tulo::sampleAnalysis
