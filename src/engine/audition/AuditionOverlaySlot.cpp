/*
 * Builds audition records for the audio thread and hands them over through one atomic pointer.
 * Publishing, clearing and releasing all pass through `swapIn`, which needs `writerMutex` held
 * because it changes `owned`, `published` and the retire list together.
 */
#include "engine/audition/AuditionOverlaySlot.h"

namespace tulo
{
void AuditionOverlaySlot::publish (int pad, const juce::AudioBuffer<float>* buffer, double rate, std::int64_t tag)
{
    // The record is filled before the lock and before it is published, because readers take no
    // lock and could otherwise see it half written.
    auto next = std::make_unique<AuditionOverlay>();
    next->pad = pad;
    next->buffer = buffer;
    next->rate = rate;
    next->tag = tag;

    const std::lock_guard<std::mutex> lock (writerMutex);
    swapIn (std::move (next));
}

void AuditionOverlaySlot::clear()
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    swapIn (nullptr);
}

void AuditionOverlaySlot::releaseAll (bool immediately)
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    swapIn (nullptr);
    if (immediately)
        retired.expireAll (true);
    else
        retired.drainAll();
}

void AuditionOverlaySlot::setRenderCounters (const RenderCounters* counters)
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    retired.setRenderCounters (counters);
}

void AuditionOverlaySlot::swapIn (std::unique_ptr<AuditionOverlay> next)
{
    published.store (next.get(), std::memory_order_release);
    // Stamped after the swap: a render that began before it may hold the old record.
    retired.retire (std::move (owned));
    owned = std::move (next);
}
} // namespace tulo
