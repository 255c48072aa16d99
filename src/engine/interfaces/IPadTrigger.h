#pragma once

namespace tulo
{
/** How the face, the editors and the jobs start and stop pads: every call checks its
    arguments and queues one command for the audio thread, which runs it at the start of the
    next block. A full queue or a pad outside 0..31 drops the call without a report.
    Message thread. */
class IPadTrigger
{
public:
    virtual ~IPadTrigger() = default;

    virtual void triggerPad (int pad, float velocity) = 0;
    virtual void releasePad (int pad) = 0;

    /** Neither recorded nor redirected by a bank multi mode. */
    virtual void triggerPadDirect (int pad, float velocity, float pitch) = 0;
    virtual void releasePadDirect (int pad) = 0;

    /** A face or keyboard press and its lift; the face's capture hook may take them. */
    virtual void pressPad (int pad, float velocity) = 0;
    virtual void liftPad (int pad) = 0;

    /** Note repeat of a pad every `ticks` (960 per quarter note); nothing for ticks ≤ 0. */
    virtual void startRepeat (int pad, float velocity, int ticks) = 0;
    virtual void stopRepeat (int pad) = 0;
    virtual void stopAllRepeats() = 0;

    /** The interval presses and MIDI note-ons repeat at, in quarter notes; 0 (or anything
        not positive) turns note repeat off. Any thread. */
    virtual void setRepeatRate (double quarterNotes) = 0;
};
} // namespace tulo
