#pragma once

namespace tulo
{
/** What a transport source reports for one block. */
struct TransportSnapshot
{
    bool playing = false;
    double positionQuarterNotes = 0.0;
    double bpm = 90.0;
    int numerator = 4;
    int denominator = 4;
};

/** A tempo and position provider the engine follows: the host's play head, an external MIDI
    clock or the machine's own free-running transport. The engine asks the selected source
    once per block for a snapshot and then moves it on by the block. */
class TransportSource
{
public:
    virtual ~TransportSource() = default;

    /** The state at the start of the coming block. Audio thread. */
    virtual TransportSnapshot snapshot() const = 0;

    /** Moves the position on by a rendered block. Audio thread. */
    virtual void advance (int samples, double sampleRate) = 0;

    /** Moves the position by a number of quarter notes and returns the new position. Any thread. */
    virtual double shiftPosition (double quarterNotes) = 0;
};
} // namespace tulo
