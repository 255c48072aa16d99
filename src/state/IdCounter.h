#pragma once

#include <vector>

namespace tulo
{
/** The counter a kind of node (events, song steps, mixes) takes its identities from.

    Normally the next id is one above the largest live id. A loaded file may already hold
    the largest int, so the counter never steps past it: it then hands out the smallest
    free positive ids, skipping the ones that were live when it was last recomputed, and
    after the top it goes on from 1. It reads and assigns like an int, and `counter++` hands
    out the current id and moves on. Message thread only. */
class IdCounter
{
public:
    IdCounter() = default;

    operator int() const noexcept { return next; }

    /** Restarts at the value (below 1 becomes 1); ids live at the last recompute are still
        skipped. */
    IdCounter& operator= (int value) noexcept;

    /** Hands out the current id and moves on to the next one that is not live. */
    int operator++ (int) noexcept;

    /** Restarts from the ids now live (zero, negative and repeated ids allowed) and returns
        the next id. */
    int recompute (std::vector<int> liveIds);

private:
    bool isLive (int id) const noexcept;
    int firstFreeFrom (int id) const noexcept;

    int next = 1;
    std::vector<int> live; // sorted, unique, positive
};
} // namespace tulo
