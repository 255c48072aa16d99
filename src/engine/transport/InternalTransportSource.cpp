#include "engine/transport/InternalTransportSource.h"

namespace tulo
{
static_assert (std::atomic<double>::is_always_lock_free);

TransportSnapshot InternalTransportSource::snapshot() const
{
    return { playing.load (std::memory_order_relaxed), positionQuarterNotes.load(),
             bpm.load (std::memory_order_relaxed), numerator.load (std::memory_order_relaxed),
             denominator.load (std::memory_order_relaxed) };
}

void InternalTransportSource::advance (int samples, double sampleRate)
{
    if (! playing.load (std::memory_order_relaxed) || ! (sampleRate > 0.0) || samples <= 0)
        return;

    shiftPosition (bpm.load (std::memory_order_relaxed) / 60.0 * samples / sampleRate);
}

double InternalTransportSource::shiftPosition (double quarterNotes)
{
    return positionQuarterNotes.fetch_add (quarterNotes) + quarterNotes;
}
} // namespace tulo
