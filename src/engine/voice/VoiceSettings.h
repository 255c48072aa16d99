#pragma once

#include <cstdint>

namespace tulo
{
struct PadLiveSnapshot;
struct PadMixOverride;

/** The envelope indices of a pad (each 0..31 into the envelope time tables). */
struct EnvelopeSettings
{
    std::int32_t attackTime = 0;
    std::int32_t decayTime = 31;
    std::int32_t sustainLevel = 0;
    std::int32_t releaseTime = 0;
};

/** The three voice filters of a pad: the SSM2044 low-pass, the Chebyshev tone filter and
    the channel (multi-mode) filter. */
struct FilterSettings
{
    bool ssmBypassed = true;
    float cutoff = 500.0f;
    float resonance = 3.2f;
    float envAmount = 100.0f;
    std::int32_t chebyshevPreset = 0; // 0 when the Chebyshev stage is bypassed
    float chebyshevBrightness = 1.0f;
    bool channelFilterEnabled = false;
    std::int32_t channelFilterMode = 0;
    float channelFilterCutoff = 1000.0f;
    float channelFilterResonance = 0.707f;
};

/** Everything else a voice takes from its pad when it starts. */
struct VoiceSettings
{
    float volume = 1.0f;
    float pan = 0.0f;
    float startFraction = 0.0f;
    float endFraction = 1.0f;
    std::int32_t audioMode = 0; // 0 stereo, 1 monoSum, 2 monoL, 3 monoR
    bool gateMode = false;
    std::int32_t channel = 0; // voices on the same channel cut each other
    float loopFraction = 0.0f; // 0 or less: no loop
    float cleanPitch = 0.0f; // semitones
    std::int32_t outputBus = 0; // the pad's mix group
    bool cleanPitchMode = false;
    float fineCents = 0.0f;
};

/** What a pad start needs: the pad's pitch in semitones and the three records. */
struct VoiceStartSettings
{
    float pitch = 0.0f;
    EnvelopeSettings envelope;
    FilterSettings filter;
    VoiceSettings voice;
};

/** The lowest cutoff that, with a resonance of at most 1, counts as a fully open SSM2044
    filter, which is then skipped. */
inline constexpr float ssmOpenCutoff = 26041.0f;

/** The filter record of a pad's live snapshot. Any thread; reads whole words, no locks. */
FilterSettings filterSettingsFor (const PadLiveSnapshot& snapshot) noexcept;

/** Pitch and all three records of a pad's live snapshot. Any thread; no locks. */
VoiceStartSettings startSettingsFor (const PadLiveSnapshot& snapshot) noexcept;

/** The filter record of a stored mix's pad values: its SSM2044 and Chebyshev settings, a
    brightness of 1 and no channel filter. Any thread. */
FilterSettings filterSettingsFromOverride (const PadMixOverride& mix) noexcept;
} // namespace tulo
