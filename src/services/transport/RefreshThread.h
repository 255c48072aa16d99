#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

namespace vyr
{
/** The one refresh of a service: a thread started at most once, a stop its owner asks before
    it goes, and a generation that readers poll. The body is the service's refresh; it tests
    `stopping` between its steps. Any thread unless noted. */
class RefreshThread
{
public:
    explicit RefreshThread (std::function<void()> refreshBody) : body (std::move (refreshBody)) {}
    ~RefreshThread() { stop(); }

    /** Starts the thread unless it was started before. Raises std::system_error when no thread
        can be made. */
    void start()
    {
        if (! startedFlag.exchange (true))
            thread = std::thread ([this]
                                  { run(); });
    }

    /** Asks the refresh to end without waiting. */
    void requestStop() noexcept { stopRequested.store (true, std::memory_order_release); }

    /** Asks the refresh to end and joins it. */
    void stop()
    {
        requestStop();
        if (thread.joinable())
            thread.join();
    }

    /** The thread's body: the refresh with every exception swallowed (what was published
        stays), then `finished` and one more generation unless a stop was asked. */
    void run()
    {
        try
        {
            body();
        }
        catch (...)
        {
        }

        if (! stopping())
        {
            finishedFlag.store (true, std::memory_order_release);
            raiseGeneration();
        }
    }

    void raiseGeneration() noexcept { generationCount.fetch_add (1, std::memory_order_acq_rel); }
    juce::uint64 generation() const noexcept { return generationCount.load (std::memory_order_acquire); }
    bool stopping() const noexcept { return stopRequested.load (std::memory_order_acquire); }
    bool finished() const noexcept { return finishedFlag.load (std::memory_order_acquire); }
    bool started() const noexcept { return startedFlag.load (std::memory_order_acquire); }

private:
    const std::function<void()> body;
    std::atomic<bool> startedFlag { false };
    std::atomic<bool> stopRequested { false };
    std::atomic<bool> finishedFlag { false };
    std::atomic<juce::uint64> generationCount { 0 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (RefreshThread)
};
} // namespace vyr
