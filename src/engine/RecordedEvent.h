#pragma once

#include <cstdint>

namespace tulo
{
/** A MIDI pad hit or its release that the face asked to see before it sounds. */
struct PadActivityRecord
{
    std::int32_t pad = -1;
    float velocity = 0.0f;
    bool down = false;
};

/** One hit or note-off played while recording, stamped in ticks (960 per quarter note), for
    the recorder to write into the segment. */
struct RecordedEvent
{
    std::int32_t pad = -1;
    std::int64_t tick = 0;
    float velocity = 0.0f; // 0..1; 0 in note-offs
    bool noteOn = false;
    std::int32_t targetPad = -1; // the pad whose sound plays the hit; −1 in note-offs from commands
    float pitch = 0.0f; // semitones, relative
    bool hasStart = false;
    float start = 0.0f;
    bool hasEnd = false;
    float end = 0.0f;
    bool pitched = false; // a hosted-instrument note known by its pitch
    bool hasPadPitch = false;
    float padPitch = 0.0f;
    bool heldByEngine = false; // the engine writes this note's note-off itself
};
} // namespace tulo
