#pragma once

#include <cstdint>

namespace tulo
{
enum class PadCommandKind : std::int32_t
{
    trigger = 0,
    release = 1,
    cut = 2,
    repeatStart = 3,
    repeatStop = 4,
    repeatAllOff = 5,
    setRegion = 6
};

/** One queued start, stop or change of a pad, run by the audio thread at the start of the
    next block. */
struct PadCommand
{
    PadCommandKind kind = PadCommandKind::trigger;
    std::int32_t pad = -1;
    float velocity = 0.0f; // 0..1
    double repeatInterval = 0.0; // quarter notes (repeatStart)
    float pitch = 0.0f; // semitones added to the pad's own (trigger)
    bool direct = false; // neither recorded nor redirected by a multi mode
    float regionStart = 0.0f; // fractions of the sample (setRegion)
    float regionEnd = 1.0f;
    float regionLoop = 0.0f; // 0 or less: no loop
};
} // namespace tulo
