#pragma once

#include <cstdint>

namespace tulo
{
/** A pad start or stop, as the engine reports it to MIDI output. */
struct PadNoteEvent
{
    std::int32_t sampleOffset = 0; // within the engine block
    std::int32_t pad = 0; // 0..31
    float velocity = 0.0f; // 0..1
    bool noteOn = false;
    float pitch = 0.0f; // the hit's pitch or note value, semitones
};

/** Receives the pads' note notices: the MIDI output port. Audio thread; the engine calls it
    only while it is not rendering offline. */
class PadNoteSink
{
public:
    virtual ~PadNoteSink() = default;

    virtual void padNote (const PadNoteEvent& event) = 0;
    virtual void beginBlock (int numSamples) = 0;
};
} // namespace tulo
