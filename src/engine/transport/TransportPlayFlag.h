#pragma once

#include <atomic>

namespace tulo
{
/** A transport's playing flag, read by other threads together with the position.

    Whoever starts the transport writes the position (the rewind, a count-in) first and the
    flag last; the flag is stored with release and read with acquire, so a thread that sees
    it set also sees that position, never the one from before the rewind. Readers load the
    flag first and the position after it. No weaker order is offered. Any thread; lock-free. */
class TransportPlayFlag
{
public:
    TransportPlayFlag() = default;

    void store (bool playing) noexcept { flag.store (playing, std::memory_order_release); }
    bool load() const noexcept { return flag.load (std::memory_order_acquire); }

    /** As `store`, for callers written against a plain atomic flag. */
    TransportPlayFlag& operator= (bool playing) noexcept
    {
        store (playing);
        return *this;
    }

private:
    static_assert (std::atomic<bool>::is_always_lock_free);
    std::atomic<bool> flag { false };

    TransportPlayFlag (const TransportPlayFlag&) = delete;
    TransportPlayFlag& operator= (const TransportPlayFlag&) = delete;
};
} // namespace tulo
