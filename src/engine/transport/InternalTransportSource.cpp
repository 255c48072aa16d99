#include "engine/transport/InternalTransportSource.h"

namespace tulo
{
static_assert (std::atomic<double>::is_always_lock_free);

TransportSnapshot InternalTransportSource::snapshot() const
{
    // The flag first: once it reads as started, the position read after it is the one the
    // start wrote or a later one.
    const auto running = playing.load();
    return { running, positionQuarterNotes.load(), bpm.load (std::memory_order_relaxed),
             numerator.load (std::memory_order_relaxed), denominator.load (std::memory_order_relaxed) };
}

void InternalTransportSource::advance (int samples, double sampleRate)
{
    if (! playing.load() || ! (sampleRate > 0.0) || samples <= 0)
        return;

    shiftPosition (bpm.load (std::memory_order_relaxed) / 60.0 * samples / sampleRate);
}

double InternalTransportSource::shiftPosition (double quarterNotes)
{
    return positionQuarterNotes.fetch_add (quarterNotes) + quarterNotes;
}
} // namespace tulo
