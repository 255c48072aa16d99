#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/* What a listener would hear, measured on rendered audio: level, pitch, length, silence
   and clicks. Every function reads one channel, or a span of one. */
namespace tulo::test
{
float rms (const float* samples, int numSamples) noexcept;
float rms (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int numSamples = -1);

float peak (const float* samples, int numSamples) noexcept;
float peak (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int numSamples = -1);

inline float toDecibels (float gain) { return juce::Decibels::gainToDecibels (gain, -200.0f); }

/** The frequency of the strongest spectral peak, refined between bins; Hann window over the
    largest power-of-two span that fits. */
double dominantFrequency (const float* samples, int numSamples, double sampleRate);

/** The amplitude of a sine of the given frequency in the signal (single-bin DFT over a whole
    number of periods where possible): 1.0 for a full-scale sine. */
double toneAmplitude (const float* samples, int numSamples, double sampleRate, double frequency);

/** The largest difference between two neighbouring samples: a click shows as a step far
    above what the signal's own slope gives. */
float maxStep (const float* samples, int numSamples) noexcept;

/** Index of the first sample whose magnitude exceeds the threshold, or -1. */
int firstAbove (const float* samples, int numSamples, float threshold) noexcept;

/** Index one past the last sample whose magnitude exceeds the threshold, or 0. */
int endOfSound (const float* samples, int numSamples, float threshold) noexcept;

bool allFinite (const juce::AudioBuffer<float>& buffer) noexcept;
bool hasDenormals (const juce::AudioBuffer<float>& buffer) noexcept;
bool isSilent (const juce::AudioBuffer<float>& buffer, float threshold = 1.0e-6f) noexcept;

/** Whether both buffers have the same shape and every sample compares equal. */
bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) noexcept;

/** The largest difference between two buffers of the same shape, in dBFS (−200 when none). */
float largestDifferenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) noexcept;

/** A sine at the given frequency and amplitude. */
std::vector<float> makeSine (double frequency, double sampleRate, int numSamples, float amplitude = 1.0f, double phase = 0.0);

/** The same sine on every channel. */
juce::AudioBuffer<float> makeToneBuffer (int numChannels, double frequency, double sampleRate, int numSamples, float amplitude = 1.0f);

/** Deterministic white noise in -amplitude..amplitude. */
std::vector<float> makeNoise (int numSamples, float amplitude = 1.0f, unsigned seed = 1);

/** Writes the buffer as a 32-bit float WAV, to look at or listen to a failing render. */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);
} // namespace tulo::test
