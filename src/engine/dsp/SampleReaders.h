#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

/* Reading a sample buffer at a fractional position: the three read modes of the pad voice,
   its offline render and the editor playback. Every reader returns 0 for a channel outside
   the buffer or an empty buffer, allocates nothing and runs on any thread. */
namespace tulo
{
/** Rounds halves away from zero, as the nearest-sample read does. */
inline std::int64_t roundHalfAwayFromZero (double position) noexcept
{
    return position >= 0.0 ? static_cast<std::int64_t> (position + 0.5)
                           : -static_cast<std::int64_t> (0.5 - position);
}

/** readSampleNearest on one channel's samples (length > 0, finite position). */
inline float readNearest (const float* samples, int length, double position) noexcept
{
    auto index = roundHalfAwayFromZero (position);
    index = index < 0 ? 0 : (index >= length ? length - 1 : index);
    return samples[index];
}

/** readSampleLinear on one channel's samples (length > 0, finite position). */
inline float readLinear (const float* samples, int length, double position) noexcept
{
    const auto base = std::floor (position);
    const auto index = static_cast<std::int64_t> (base);
    const auto last = static_cast<std::int64_t> (length - 1);
    const auto a = samples[index < 0 ? 0 : (index > last ? last : index)];
    const auto b = samples[index + 1 < 0 ? 0 : (index + 1 > last ? last : index + 1)];
    return a + (b - a) * static_cast<float> (position - base);
}

/** `readNearest` of two channels (`right` may equal `left`) at each of `n` positions, into
    `l[0..n)` and `r[0..n)`: the indices worked out several at a time, the same samples. */
void readNearestRun (const float* left, const float* right, int length, const double* positions, int n,
                     float* l, float* r) noexcept;

/** The sample at the position rounded to the nearest integer (halves away from zero),
    clamped to the buffer. */
float readSampleNearest (const juce::AudioBuffer<float>& buffer, int channel, double position) noexcept;

/** Linear interpolation between floor (position) and the next sample, both clamped. */
float readSampleLinear (const juce::AudioBuffer<float>& buffer, int channel, double position) noexcept;

/** Normalised windowed sinc of order 3 (sinc (u) · sinc (u / 3)) around the position. When
    the read advances faster than one sample per output (|ratio| > 1) the kernel widens to
    3 · |ratio| samples, at most 24 each side, so it also low-passes. Taps are clamped to
    [first, last] of the buffer. */
float readSampleSinc (const juce::AudioBuffer<float>& buffer, int channel, double position,
                      double ratio, int first, int last) noexcept;

/** readSampleSinc on two channels at once: the weights are computed once for both. A
    one-channel buffer gives the same value on both sides. */
void readSampleSincStereo (const juce::AudioBuffer<float>& buffer, double position, double ratio,
                           int first, int last, float& left, float& right) noexcept;

/** The sinc kernel as the readers evaluate it (tabulated), for |u| < 3; 0 elsewhere. */
float windowedSincKernel (double u) noexcept;
} // namespace tulo
