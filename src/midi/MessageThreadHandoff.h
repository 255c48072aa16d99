#pragma once

#include <functional>

namespace tulo::util
{
/** Runs work on the message thread for a thread that must wait for it (a host asking for or
    handing over the plug-in state on a thread of its own), without ever waiting forever for
    a message thread that does not answer: work that has not started within the start
    time-out is withdrawn and never runs. After three withdrawals in a row nothing more is
    posted until a liveness ping has come back. Any thread. */
class MessageThreadHandoff
{
public:
    enum Result : int
    {
        ranInline = 0, // the caller is the message thread or holds its lock
        ranOnMessageThread = 1, // the caller waited and the work finished
        withdrawn = 2, // it did not start within the start time-out
        notPosted = 3 // posting failed, or hand-offs wait for the liveness ping
    };

    static constexpr int defaultStartTimeoutMs = 2000;
    static constexpr int withdrawalsBeforeSuspending = 3;

    /** An exception the work throws reaches the caller (rethrown after it finished when it
        ran on the message thread). Work that has started is waited for to its end. */
    static Result run (const std::function<void()>& work);

    /** Any thread: the caller is the message thread or holds its lock, so `run` calls the
        work at once. */
    static bool runsInline();

    /** How long `run` waits for the work to start; tests shorten it. */
    static void setStartTimeoutMs (int milliseconds) noexcept;
    static int consecutiveWithdrawals() noexcept;

private:
    static void postLivenessPing();
};
} // namespace tulo::util
