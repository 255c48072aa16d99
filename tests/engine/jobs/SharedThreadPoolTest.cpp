/*
 * Checks that callers share one thread pool for as long as somebody owns it and that a later call
 * makes a new one, also when many threads ask at once.
 */
#include "engine/jobs/SharedThreadPool.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Compares control blocks, not addresses: a new pool could reuse the freed address, but the weak
// pointer keeps the old control block in place.
bool sameOwner (const std::weak_ptr<juce::ThreadPool>& a, const std::weak_ptr<juce::ThreadPool>& b)
{
    return ! a.owner_before (b) && ! b.owner_before (a);
}
} // namespace

TEST (SharedThreadPool, EnginesShareOnePoolUntilTheLastLetsGo)
{
    auto first = tulo::sharedThreadPool();
    auto second = tulo::sharedThreadPool();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_EQ (first->getNumThreads(), juce::SystemStats::getNumCpus());

    std::weak_ptr<juce::ThreadPool> old = first;
    first.reset();
    second.reset();
    EXPECT_TRUE (old.expired());

    auto third = tulo::sharedThreadPool();
    EXPECT_FALSE (sameOwner (old, third));
}

TEST (SharedThreadPool, JobsRunOnThreadsNamedPool)
{
    auto pool = tulo::sharedThreadPool();
    juce::WaitableEvent finished;
    juce::String name;
    pool->addJob ([&]
                  {
                      name = juce::Thread::getCurrentThread()->getThreadName();
                      // Signalled after the name is written, so the test reads it only once it is
                      // complete.
                      finished.signal(); });
    ASSERT_TRUE (finished.wait (5000));
    EXPECT_EQ (name, "Pool");
}

TEST (SharedThreadPoolConcurrency, EnginesOnManyThreadsReceiveTheSamePool)
{
    constexpr int numThreads = 8;
    // Sized before the threads start, so each writes its own slot without a lock, and the stored
    // owners keep the pool alive.
    std::vector<std::shared_ptr<juce::ThreadPool>> pools (numThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([&pools, i]
                              { pools[(size_t) i] = tulo::sharedThreadPool(); });
    for (auto& t : threads)
        t.join();

    for (const auto& pool : pools)
        EXPECT_EQ (pool, pools.front());
}
