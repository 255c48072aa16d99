#pragma once

#include <cstdint>

namespace tulo
{
/** One pad's values of a stored mix, carried by the note starts of a song step; every record
    holds these defaults when no mix applies. */
struct PadMixOverride
{
    float volume = 1.0f;
    float pan = 0.0f;
    bool padMuted = false;
    bool padSoloed = false;
    float filterCutoff = 500.0f;
    float filterResonance = 3.2f;
    float filterEnvAmount = 100.0f;
    bool ssm2044Bypass = true;
    std::int32_t chebyshevPreset = 1;
    bool chebyshevBypass = true;
    std::int32_t attackTime = 0;
    std::int32_t decayTime = 31;
    std::int32_t sustainLevel = 0;
    std::int32_t releaseTime = 0;

    bool operator== (const PadMixOverride&) const = default;
};

/** One note start or note end the scheduler queued for the current block. */
struct SequencerTrigger
{
    std::int32_t sampleOffset = 0; // 0..n − 1 within the block
    std::int32_t pad = 0;
    float velocity = 0.0f; // 0 for a note end
    bool isNoteOn = false;
    float pitchOffset = 0.0f; // semitones; a note end carries the ended note's
    bool hasStartOverride = false;
    float startOverride = 0.0f;
    bool hasEndOverride = false;
    float endOverride = 0.0f;
    bool hasPadOverride = false; // a song step with a stored mix
    PadMixOverride padOverride;
    bool instrumentNoteOffOnly = false; // end only a hosted instrument's note; the scheduler queues full ends
    bool releaseScheduled = false; // a note end for this start is pending
    bool hasBasePitch = false;
    float basePitch = 0.0f;
};
} // namespace tulo
