#pragma once

#include <atomic>

namespace tulo
{
/** The one lock between the audio thread's render and the message thread's long operations
    (prepare, suspend, offline renders, project swaps), with the suspension and re-prepare
    flags that go with it.

    The audio thread only ever tries the lock once and renders silence when it cannot take
    it; every other thread spins for it. */
class RenderGate
{
public:
    /** Any thread, the audio thread too: one attempt, never a wait. */
    bool tryEnter() noexcept
    {
        int expected = 0;
        return lock.compare_exchange_strong (expected, 1, std::memory_order_acquire);
    }

    /** Any thread but the audio thread: one attempt and 20 immediate retries, then retries
        separated by zero-length sleeps until the lock is taken. */
    void enterSpinning() noexcept;

    void leave() noexcept { lock.store (0, std::memory_order_release); }
    bool isHeld() const noexcept { return lock.load (std::memory_order_acquire) != 0; }

    /** Releases the lock on scope exit when `held`. */
    struct Scoped
    {
        Scoped (RenderGate& g, bool taken) noexcept : gate (g), held (taken) {}
        ~Scoped()
        {
            if (held)
                gate.leave();
        }
        Scoped (const Scoped&) = delete;
        Scoped& operator= (const Scoped&) = delete;

        RenderGate& gate;
        const bool held;
    };

    //==============================================================================
    void setSuspended (bool on) noexcept { suspended.store (on); }
    bool isSuspended() const noexcept { return suspended.load(); }
    /** True while some thread waits for the suspension to end. */
    bool hasWaiter() const noexcept { return waiting.load(); }
    void clearWaiter() noexcept { waiting.store (false); }

    /** Any thread but the audio thread: waits in 1 ms steps while rendering is suspended and
        returns true; on the message thread, which alone can resume, it returns false at
        once instead. */
    bool waitWhileSuspended();

    //==============================================================================
    /** Any thread: asks the housekeeping tick to prepare again for the last request. */
    void requestReprepare() noexcept { reprepare.store (true); }
    bool isReprepareRequested() const noexcept { return reprepare.load(); }
    /** Returns whether a re-prepare was requested, clearing the request. */
    bool takeReprepareRequest() noexcept { return reprepare.exchange (false); }
    void clearReprepareRequest() noexcept { reprepare.store (false); }

private:
    std::atomic<int> lock { 0 };
    std::atomic<bool> suspended { false };
    std::atomic<bool> waiting { false };
    std::atomic<bool> reprepare { false };
};
} // namespace tulo
