#pragma once

namespace tulo
{
/** Empties the hardware MIDI inputs' collectors. An offline render owns the engine for a
    while; what the devices delivered meanwhile is dropped instead of playing all at once
    afterwards. The MIDI device manager implements it; the render's thread calls it. */
class MidiInputDrain
{
public:
    virtual ~MidiInputDrain() = default;

    /** Takes every pending message out of the device collectors and discards it. */
    virtual void discardPendingInput() = 0;
};
} // namespace tulo
