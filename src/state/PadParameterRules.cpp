/*
 * Pure functions that bring a number into its allowed range and translate between stored words,
 * mode numbers and fader positions. They share no state and can be called in any order; the word
 * and fader functions come in pairs that undo each other for valid input.
 */
#include "state/PadParameterRules.h"

#include <bit>
#include <cstdint>

namespace tulo
{
bool isFiniteValue (float value) noexcept
{
    // Tests the bits instead of comparing floats, so it holds even where the compiler may assume
    // that NaN does not occur.
    constexpr std::uint32_t exponentMask = 0x7f800000u;
    return (std::bit_cast<std::uint32_t> (value) & exponentMask) != exponentMask;
}

float clampFinite (float value, float low, float high, float fallback) noexcept
{
    // Must come before the clamp: a NaN fails both comparisons in jlimit and would pass through
    // unchanged.
    if (! isFiniteValue (value))
        return fallback;

    return juce::jlimit (low, high, value);
}

int parseAudioMode (const juce::String& word) noexcept
{
    if (word == "monoSum")
        return 1;
    if (word == "monoL")
        return 2;
    if (word == "monoR")
        return 3;
    return 0;
}

int parseTriggerMode (const juce::String& word) noexcept { return word == "gate" ? 1 : 0; }
int parsePitchMode (const juce::String& word) noexcept { return word == "clean" ? 1 : 0; }

const char* audioModeWord (int mode) noexcept
{
    switch (mode)
    {
        case 1: return "monoSum";
        case 2: return "monoL";
        case 3: return "monoR";
        // A number outside 1..3 is written as "stereo", which parseAudioMode reads back as 0.
        default: return "stereo";
    }
}

const char* triggerModeWord (int mode) noexcept { return mode == 1 ? "gate" : "oneShot"; }
const char* pitchModeWord (int mode) noexcept { return mode == 1 ? "clean" : "sp1200"; }

float defaultChebyshevBrightness (int preset) noexcept
{
    switch (preset)
    {
        case 1: return 1.6f;
        case 2: return 0.8f;
        default: return 1.0f;
    }
}

float clampChebyshevBrightness (float brightness) noexcept { return clampFinite (brightness, 0.5f, 1.6f, 1.0f); }
float clampMultiFilterCutoff (float hz) noexcept { return clampFinite (hz, 20.0f, 20000.0f, 1000.0f); }
float clampMultiFilterResonance (float q) noexcept { return clampFinite (q, 0.5f, 12.0f, 0.707f); }
int clampMultiFilterMode (int mode) noexcept { return juce::jlimit (0, 2, mode); }

int readMidiNote (int note) noexcept
{
    if (note < 0)
        return -1;

    return juce::jmin (note, 127);
}

float gainFromFaderPosition (float position) noexcept
{
    const auto x = juce::jlimit (0.0f, 127.0f, position);
    // Two straight lines meeting at 64: position 32 gives 0.5, 64 gives 1.0, 95.5 is halfway up
    // the second line and gives about 2.49, and 127 gives maxStripFaderGain.
    return x <= 64.0f ? x / 64.0f : 1.0f + (x - 64.0f) / 63.0f * (maxStripFaderGain - 1.0f);
}

float faderPositionFromGain (float gain) noexcept
{
    const auto g = juce::jlimit (0.0f, maxStripFaderGain, gain);
    // The inverse, split at gain 1 where the two lines meet: 0.5 gives 32 and 2.49 gives about
    // 95.5.
    return g <= 1.0f ? g * 64.0f : 64.0f + (g - 1.0f) / (maxStripFaderGain - 1.0f) * 63.0f;
}
} // namespace tulo
