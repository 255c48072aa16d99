#include "midi/MessageThreadHandoff.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <exception>
#include <memory>

namespace tulo::util
{
namespace
{
    enum Status : int
    {
        pending = 0,
        running = 1,
        done = 2,
        abandoned = 3
    };

    /** Shared by the waiting caller and the posted message; whichever lets go last frees it. */
    struct HandoffState
    {
        std::atomic<int> status { pending };
        juce::WaitableEvent started { true };
        juce::WaitableEvent finished { true };
        const std::function<void()>* work = nullptr; // the caller's, valid while it waits
        std::exception_ptr error;
    };

    std::atomic<int> withdrawals { 0 };
    std::atomic<int> pingGeneration { 0 };
    std::atomic<bool> pingPending { false };
    std::atomic<int> startTimeoutMs { MessageThreadHandoff::defaultStartTimeoutMs };
} // namespace

bool MessageThreadHandoff::runsInline()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && (mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager());
}

MessageThreadHandoff::Result MessageThreadHandoff::run (const std::function<void()>& work)
{
    if (runsInline())
    {
        work();
        return ranInline;
    }

    if (withdrawals.load() >= withdrawalsBeforeSuspending)
    {
        postLivenessPing();
        return notPosted;
    }

    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return notPosted;

    auto state = std::make_shared<HandoffState>();
    state->work = &work;

    const auto posted = juce::MessageManager::callAsync ([state]
                                                         {
                                                             auto expected = static_cast<int> (pending);
                                                             if (! state->status.compare_exchange_strong (expected, running))
                                                                 return; // the caller gave up: the work is not ours to touch
                                                             state->started.signal();
                                                             try
                                                             {
                                                                 (*state->work)();
                                                             }
                                                             catch (...)
                                                             {
                                                                 state->error = std::current_exception();
                                                             }
                                                             state->status.store (done);
                                                             state->finished.signal(); });
    if (! posted)
        return notPosted;

    if (! state->started.wait (startTimeoutMs.load()))
    {
        auto expected = static_cast<int> (pending);
        if (state->status.compare_exchange_strong (expected, abandoned))
        {
            ++withdrawals;
            return withdrawn;
        }
        // It began just now: from here it is waited for to its end.
    }

    state->finished.wait (-1);
    withdrawals.store (0);
    if (state->error != nullptr)
        std::rethrow_exception (state->error);
    return ranOnMessageThread;
}

void MessageThreadHandoff::postLivenessPing()
{
    auto expected = false;
    if (! pingPending.compare_exchange_strong (expected, true))
        return;

    const auto generation = pingGeneration.load();
    const auto posted = juce::MessageManager::callAsync ([generation]
                                                         {
                                                             if (pingGeneration.load() != generation)
                                                                 return;
                                                             ++pingGeneration;
                                                             withdrawals.store (0);
                                                             pingPending.store (false); });
    if (! posted)
        pingPending.store (false);
}

void MessageThreadHandoff::setStartTimeoutMs (int milliseconds) noexcept
{
    startTimeoutMs.store (juce::jmax (1, milliseconds));
}

int MessageThreadHandoff::consecutiveWithdrawals() noexcept
{
    return withdrawals.load();
}
} // namespace tulo::util
