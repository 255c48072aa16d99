#include "midi/MessageThreadHandoff.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace
{
using Handoff = tulo::util::MessageThreadHandoff;

/** The test's own thread is the message thread: sleeping on it is a blocked message thread. */
struct MessageThreadHandoffConcurrency : ::testing::Test
{
    void SetUp() override
    {
        Handoff::setStartTimeoutMs (300);
        settle();
    }

    void TearDown() override
    {
        settle();
        Handoff::setStartTimeoutMs (Handoff::defaultStartTimeoutMs);
    }

    /** Lets dropped work run and clears the withdrawals with a hand-off that succeeds (a ping
        first, when hand-offs are suspended), so each case starts afresh. */
    static void settle()
    {
        tulo::test::pumpFor (10);
        for (int attempt = 0; attempt < 3 && Handoff::consecutiveWithdrawals() > 0; ++attempt)
        {
            auto result = runFromAnotherThread ([] {});
            waitPumping (result);
            tulo::test::pumpFor (10);
        }
    }

    /** Runs the hand-off on a thread of its own, as a host's thread would. */
    static std::future<Handoff::Result> runFromAnotherThread (std::function<void()> work)
    {
        return std::async (std::launch::async, [work = std::move (work)]
                           { return Handoff::run (work); });
    }

    static Handoff::Result waitPumping (std::future<Handoff::Result>& result)
    {
        tulo::test::pumpUntil ([&result]
                               { return result.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; },
                               10000);
        return result.get();
    }
};

TEST_F (MessageThreadHandoffConcurrency, OnTheMessageThreadTheWorkRunsAtOnce)
{
    bool ran = false;
    EXPECT_EQ (Handoff::run ([&ran]
                             { ran = true; }),
               Handoff::ranInline);
    EXPECT_TRUE (ran);
}

TEST_F (MessageThreadHandoffConcurrency, AnotherThreadWaitsForTheMessageThreadToRunIt)
{
    std::atomic<bool> onMessageThread { false };
    auto result = runFromAnotherThread ([&onMessageThread]
                                        { onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); });
    EXPECT_EQ (waitPumping (result), Handoff::ranOnMessageThread);
    EXPECT_TRUE (onMessageThread.load());
}

TEST_F (MessageThreadHandoffConcurrency, AnExceptionOfTheWorkReachesTheCaller)
{
    auto result = runFromAnotherThread ([]
                                        { throw std::runtime_error ("work failed"); });
    EXPECT_THROW (waitPumping (result), std::runtime_error);
}

TEST_F (MessageThreadHandoffConcurrency, ABlockedMessageThreadGetsTheWorkWithdrawnAndNeverRunsIt)
{
    std::atomic<bool> ran { false };
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto result = runFromAnotherThread ([&ran]
                                        { ran = true; });
    std::this_thread::sleep_for (std::chrono::milliseconds (500)); // the message thread is busy
    ASSERT_EQ (result.wait_for (std::chrono::milliseconds (0)), std::future_status::ready);
    EXPECT_EQ (result.get(), Handoff::withdrawn);
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 290.0);

    tulo::test::pumpFor (50);
    EXPECT_FALSE (ran.load());
}

TEST_F (MessageThreadHandoffConcurrency, AfterThreeWithdrawalsNothingIsPostedUntilThePingHasRun)
{
    for (int i = 0; i < Handoff::withdrawalsBeforeSuspending; ++i)
    {
        auto result = runFromAnotherThread ([] {});
        result.wait();
        EXPECT_EQ (result.get(), Handoff::withdrawn) << i;
    }

    std::atomic<bool> ran { false };
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto refused = runFromAnotherThread ([&ran]
                                         { ran = true; });
    refused.wait();
    EXPECT_EQ (refused.get(), Handoff::notPosted);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 200.0);

    tulo::test::pumpFor (50); // the ping comes back
    EXPECT_EQ (Handoff::consecutiveWithdrawals(), 0);
    auto again = runFromAnotherThread ([&ran]
                                       { ran = true; });
    EXPECT_EQ (waitPumping (again), Handoff::ranOnMessageThread);
    EXPECT_TRUE (ran.load());
}

TEST_F (MessageThreadHandoffConcurrency, WorkThatHasStartedIsWaitedForToItsEnd)
{
    std::atomic<bool> finished { false };
    auto result = runFromAnotherThread ([&finished]
                                        {
                                            std::this_thread::sleep_for (std::chrono::milliseconds (800));
                                            finished = true; });
    // Picked up just before the time-out, then running far beyond it.
    std::this_thread::sleep_for (std::chrono::milliseconds (250));
    tulo::test::pumpUntil ([&finished]
                           { return finished.load(); },
                           5000);
    result.wait();
    EXPECT_EQ (result.get(), Handoff::ranOnMessageThread);
    EXPECT_TRUE (finished.load());
}
} // namespace
