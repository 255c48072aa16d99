#pragma once

#include <atomic>
#include <thread>

namespace tulo
{
/** A spin lock on a 32-bit word for short texts shared with host threads: one attempt, twenty
    more at once, then attempts that yield the time slice. */
class SpinWord
{
public:
    void lock() noexcept
    {
        for (int attempt = 0; attempt < 21; ++attempt)
            if (tryLock())
                return;
        while (! tryLock())
            std::this_thread::yield();
    }

    void unlock() noexcept { word.store (0, std::memory_order_release); }

private:
    bool tryLock() noexcept
    {
        int expected = 0;
        return word.compare_exchange_strong (expected, 1, std::memory_order_acquire);
    }

    std::atomic<int> word { 0 };
};
} // namespace tulo
