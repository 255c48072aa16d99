#pragma once

#include "engine/transport/TransportPlayFlag.h"
#include "engine/transport/TransportSource.h"

#include <atomic>

namespace tulo
{
/** The machine's own free-running transport, for when no host or clock drives it.

    The position is advanced by the audio thread and may be read and shifted from any other
    thread at the same time: both are atomic read-modify-writes, so neither update is lost.
    The play flag, tempo and time signature are single values the engine sets; they are
    atomic too, so any thread may read or write them. A start writes the position before the
    flag, and the flag publishes it (see `TransportPlayFlag`). */
class InternalTransportSource : public TransportSource
{
public:
    InternalTransportSource() = default;

    TransportSnapshot snapshot() const override;

    /** When playing: bpm / 60 × samples / rate quarter notes further; nothing for a block of
        no samples or a rate that is not positive. */
    void advance (int samples, double sampleRate) override;

    double shiftPosition (double quarterNotes) override;

    TransportPlayFlag playing;
    std::atomic<double> bpm { 90.0 };
    std::atomic<double> positionQuarterNotes { 0.0 };
    std::atomic<int> numerator { 4 };
    std::atomic<int> denominator { 4 };
};
} // namespace tulo
