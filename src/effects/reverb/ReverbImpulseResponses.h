#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace tulo
{
/** One of the reverb's built-in impulse responses: an embedded stereo WAV at 44,100 Hz. */
struct ReverbImpulseResponse
{
    const char* name;
    const void* data;
    std::size_t size;
};

inline constexpr int numReverbImpulseResponses = 18;
inline constexpr double impulseResponseRate = 44100.0;

/** Seconds of the response that each "Size" choice keeps; 0 keeps all of it. */
inline constexpr std::array<double, 4> reverbSizeSeconds { 0.5, 1.5, 3.0, 0.0 };

/** The eighteen responses in "IR" choice order, built once (any thread). */
const std::array<ReverbImpulseResponse, numReverbImpulseResponses>& reverbImpulseResponses();

/** Their names, the labels of the "IR" choice. */
const juce::StringArray& reverbImpulseNames();
} // namespace tulo
