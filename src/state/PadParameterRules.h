#pragma once

#include <juce_core/juce_core.h>

#include <array>

/* Clamping and parsing rules shared by the pad setters and the live snapshot, so that a
   value written through a setter and a value read back from a loaded tree agree. */
namespace tulo
{
/** True unless all exponent bits of the single-precision value are set (NaN or ±infinity). */
bool isFiniteValue (float value) noexcept;

/** The fallback when the value is not finite, else the value clamped to low..high. */
float clampFinite (float value, float low, float high, float fallback) noexcept;

/** 1, 2 or 3 for an exact match of "monoSum", "monoL" or "monoR"; 0 (stereo) for anything else. */
int parseAudioMode (const juce::String& word) noexcept;

/** 1 (gate) exactly for "gate", else 0 (one-shot). */
int parseTriggerMode (const juce::String& word) noexcept;

/** 1 (clean) exactly for "clean", else 0 (SP 1200). */
int parsePitchMode (const juce::String& word) noexcept;

/** The words the three enumerations are stored as, in numeric order. */
const char* audioModeWord (int mode) noexcept;
const char* triggerModeWord (int mode) noexcept;
const char* pitchModeWord (int mode) noexcept;

/** Display names in numeric order; the pad menu cycles through them. */
inline constexpr std::array<const char*, 4> audioModeDisplayNames { "Stereo", "Mono Sum", "Mono L", "Mono R" };
inline constexpr std::array<const char*, 2> triggerModeDisplayNames { "One-Shot", "Gate" };
inline constexpr std::array<const char*, 2> pitchModeDisplayNames { "SP 1200", "Clean" };

/** Preset 1 → 1.6, 2 → 0.8, any other → 1.0. */
float defaultChebyshevBrightness (int preset) noexcept;

float clampChebyshevBrightness (float brightness) noexcept; // not finite → 1.0, else 0.5..1.6
float clampMultiFilterCutoff (float hz) noexcept; // not finite → 1000, else 20..20000
float clampMultiFilterResonance (float q) noexcept; // not finite → 0.707, else 0.5..12
int clampMultiFilterMode (int mode) noexcept; // 0..2

/** Below 0 → −1 (no note), above 127 → 127. */
int readMidiNote (int note) noexcept;

/** The largest strip fader gain: +12 dB in single precision. */
inline constexpr float maxStripFaderGain = 3.9810717f;

/** The master fader's law: position 0..127, 64 is unity, 127 is +12 dB. */
float gainFromFaderPosition (float position) noexcept;
float faderPositionFromGain (float gain) noexcept;
} // namespace tulo
