#pragma once

#include "engine/HighResolutionClock.h"
#include "engine/RenderCounters.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** Holds objects that the audio thread may still read through a plain pointer, and frees
    each once its grace time has passed, every render that had begun when it was retired has
    finished, and its optional guard no longer reports it in use.

    Every operation runs on the message thread; the audio thread never touches the list, it
    only bumps the render counters. Objects are deleted outside the lock, so a destructor
    (a hosted plug-in's above all) never runs while the list is locked. */
template <typename ObjectType>
class DeferredReleaseList
{
public:
    using Clock = std::function<juce::int64()>;
    using StillInUse = std::function<bool()>;

    static constexpr int defaultGraceMs = 4000;

    explicit DeferredReleaseList (const RenderCounters* counters = nullptr,
                                  int graceMilliseconds = defaultGraceMs,
                                  Clock clockToUse = util::highResolutionTicks)
        : renderCounters (counters),
          graceMs (graceMilliseconds),
          clock (std::move (clockToUse))
    {
    }

    ~DeferredReleaseList() { drainAll(); }

    /** The engine's counters, once it exists; entries retired before stay unstamped. */
    void setRenderCounters (const RenderCounters* counters)
    {
        const juce::ScopedLock sl (lock);
        renderCounters = counters;
    }

    /** The grace time of objects retired from now on; below 0 counts as 0. */
    void setGraceMilliseconds (int milliseconds)
    {
        const juce::ScopedLock sl (lock);
        graceMs = juce::jmax (0, milliseconds);
    }

    /** Takes ownership of an object the audio thread may still read. A null object only
        disposes of the guard. */
    void retire (std::unique_ptr<ObjectType> object, StillInUse stillInUse = {})
    {
        if (object == nullptr)
            return;

        const juce::ScopedLock sl (lock);
        const auto stamp = renderCounters != nullptr ? renderCounters->rendersStarted.load() : 0u;
        entries.push_back ({ std::move (object), clock() + graceMs, stamp, std::move (stillInUse) });
    }

    /** Frees every entry that has expired at `now` (milliseconds of the clock); returns how many. */
    int collect (juce::int64 now)
    {
        std::vector<std::unique_ptr<ObjectType>> expired;
        {
            const juce::ScopedLock sl (lock);
            for (auto it = entries.begin(); it != entries.end();)
            {
                if (hasExpired (*it, now))
                {
                    expired.push_back (std::move (it->object));
                    it = entries.erase (it);
                }
                else
                {
                    ++it;
                }
            }
        }
        return static_cast<int> (expired.size()); // deleted here, outside the lock
    }

    int collect() { return collect (clock()); }

    /** How many entries collect (now) would free, without freeing them. */
    int countExpired (juce::int64 now) const
    {
        const juce::ScopedLock sl (lock);
        int count = 0;
        for (const auto& entry : entries)
            if (hasExpired (entry, now))
                ++count;
        return count;
    }

    /** Frees every entry whatever its conditions; for when the engine or a chain is released. */
    int drainAll()
    {
        std::vector<Entry> drained;
        {
            const juce::ScopedLock sl (lock);
            drained.swap (entries);
        }
        return static_cast<int> (drained.size());
    }

    /** Lets every entry wait only for its guard; then collects unless told not to. */
    int expireAll (bool skipCollect)
    {
        {
            const juce::ScopedLock sl (lock);
            for (auto& entry : entries)
            {
                entry.deadline = 0;
                entry.renderStamp = 0;
            }
        }
        return skipCollect ? 0 : collect (clock());
    }

    int size() const
    {
        const juce::ScopedLock sl (lock);
        return static_cast<int> (entries.size());
    }

private:
    struct Entry
    {
        std::unique_ptr<ObjectType> object;
        juce::int64 deadline = 0;
        std::uint64_t renderStamp = 0;
        StillInUse stillInUse;
    };

    bool hasExpired (const Entry& entry, juce::int64 now) const
    {
        if (now < entry.deadline)
            return false;

        if (renderCounters != nullptr && renderCounters->rendersFinished.load() < entry.renderStamp)
            return false;

        return ! entry.stillInUse || ! entry.stillInUse();
    }

    juce::CriticalSection lock;
    std::vector<Entry> entries;
    const RenderCounters* renderCounters = nullptr;
    int graceMs = defaultGraceMs;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE (DeferredReleaseList)
};
} // namespace tulo
