#pragma once

#include "engine/DeferredReleaseList.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tulo
{
/** What the audio thread reads while a pad auditions a sample: the pad, the decoded buffer
    (owned by the engine), its rate and the caller's tag. */
struct AuditionOverlay
{
    std::int32_t pad = -1;
    std::int32_t reserved = 0;
    const juce::AudioBuffer<float>* buffer = nullptr;
    double rate = 0.0;
    std::int64_t tag = -1;
};

/** Holds the current audition overlay and replaces it without blocking the audio thread:
    writers swap the published pointer under a mutex and retire the old record.

    A retired record is freed once its grace time has passed and every render that had
    begun when it was retired has finished: the stamp is the begun count, so a render still
    in flight at retirement holds it back. The audio thread only loads the pointer. */
class AuditionOverlaySlot
{
public:
    AuditionOverlaySlot() = default;

    /** Audio thread (or any): the published record, or null. */
    const AuditionOverlay* current() const noexcept { return published.load (std::memory_order_acquire); }

    /** Message thread: publishes a new record and retires the previous one. */
    void publish (int pad, const juce::AudioBuffer<float>* buffer, double rate, std::int64_t tag);

    /** Message thread: publishes none and retires the previous record; nothing to retire
        when the slot is empty. */
    void clear();

    /** Clears the slot. With `immediately` (called off the message thread) every retired
        record becomes due at the next reclaim; otherwise the whole retire list is freed now. */
    void releaseAll (bool immediately);

    void setRenderCounters (const RenderCounters* counters);

    int countReclaimable (juce::int64 now) const { return retired.countExpired (now); }
    int reclaim (juce::int64 now) { return retired.collect (now); }
    int numRetired() const { return retired.size(); }

private:
    void swapIn (std::unique_ptr<AuditionOverlay> next);

    std::unique_ptr<AuditionOverlay> owned;
    std::atomic<const AuditionOverlay*> published { nullptr };
    DeferredReleaseList<AuditionOverlay> retired;
    std::mutex writerMutex;

    JUCE_DECLARE_NON_COPYABLE (AuditionOverlaySlot)
};
} // namespace tulo
