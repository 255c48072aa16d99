#include "sampleproc/SndfileOpenGate.h"

namespace tulo
{
SndfileOpenGate& SndfileOpenGate::instance()
{
    static SndfileOpenGate gate;
    return gate;
}

void SndfileOpenGate::enter()
{
    std::unique_lock<std::mutex> guard (lock);
    changed.wait (guard, [this]
                  { return ! held; });
    // In flight before counted as entered: whoever sees the new count sees it in flight.
    inFlight.fetch_add (1);
    entries.fetch_add (1);
}

void SndfileOpenGate::leave()
{
    const std::lock_guard<std::mutex> guard (lock);
    inFlight.fetch_sub (1);
    changed.notify_all();
}

void SndfileOpenGate::pass()
{
    if (! heldSoon.load())
        return;
    std::unique_lock<std::mutex> guard (lock);
    if (! held)
        return;
    ++waiting;
    changed.notify_all();
    changed.wait (guard, [this]
                  { return ! held; });
    --waiting;
}

SndfileOpenGate::Sighting SndfileOpenGate::sight() const noexcept
{
    Sighting sighting;
    sighting.entries = entries.load();
    sighting.alone = inFlight.load() == 1;
    return sighting;
}

bool SndfileOpenGate::wasAloneSince (const Sighting& sighting) const noexcept
{
    // A read-modify-write rather than a fence (which ThreadSanitizer cannot follow): the reason
    // read before it cannot be ordered after the count it compares.
    return sighting.alone && entries.fetch_add (0, std::memory_order_acq_rel) == sighting.entries;
}

bool SndfileOpenGate::tryHold (std::chrono::microseconds patience)
{
    std::unique_lock<std::mutex> guard (lock);
    // Another holder first; meanwhile this open waits at its call like any other.
    while (held)
    {
        ++waiting;
        changed.notify_all();
        changed.wait (guard);
        --waiting;
    }
    held = true;
    heldSoon = true;
    if (changed.wait_for (guard, patience, [this]
                          { return inFlight.load() - waiting == 1; }))
        return true;
    held = false;
    heldSoon = false;
    changed.notify_all();
    return false;
}

void SndfileOpenGate::release()
{
    const std::lock_guard<std::mutex> guard (lock);
    held = false;
    heldSoon = false;
    changed.notify_all();
}
} // namespace tulo
