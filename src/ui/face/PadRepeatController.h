#pragma once

#include <array>

namespace tulo
{
class IPadManager;
class IPadTrigger;
class SequencerModel;

/** The pad repeat of the Tap/Repeat button: while it is held, a pressed pad repeats at the
    active segment's quantize step until it is released, one pad per grid slot. Message
    thread only; the commands take effect at the engine's next block. */
class PadRepeatController
{
public:
    static constexpr int numSlots = 8;

    PadRepeatController (IPadTrigger& trigger, SequencerModel& sequencer, IPadManager& padManager);
    /** Stops every repeat when Tap/Repeat is still held. */
    ~PadRepeatController();

    /** Tap/Repeat pressed: presses and MIDI notes repeat at the quantize step from here on. */
    void begin();
    /** Tap/Repeat released: every repeat stops, also of pads still held. */
    void end();
    bool isActive() const noexcept { return active; }

    /** False, so the pad plays as usual, when Tap/Repeat is not held, the slot is outside
        0..7, quantize is off or the slot's pad of the active bank plays nothing. */
    bool pressSlot (int slot);
    void releaseSlot (int slot);

    /** The absolute pad repeating in the slot, −1 for none or a slot outside 0..7. */
    int getHeldPad (int slot) const noexcept;

    /** The active segment's quantize step in ticks; 0 for quantize off. */
    int intervalTicks() const;

private:
    bool isPlayable (int pad) const;

    IPadTrigger& trigger;
    SequencerModel& sequencer;
    IPadManager& padManager;
    bool active = false;
    std::array<int, numSlots> heldPads;
};
} // namespace tulo
