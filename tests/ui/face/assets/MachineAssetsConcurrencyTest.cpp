#include "ui/face/assets/MachineAssets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Processors may be made and destroyed on any thread, several at once: the assets must load
// once, each picture decode once, and all be freed only by the last user.
TEST (MachineAssetsConcurrency, SimultaneousUsersLoadOnceAndTheLastOneFrees)
{
    ASSERT_FALSE (MachineAssets::loaded());

    const auto start = MachineAssets::decodeCount();
    MachineAssets::acquire();
    ASSERT_TRUE (MachineAssets::knob().isValid());
    const auto perLoad = MachineAssets::decodeCount() - start;
    MachineAssets::releaseAll();
    const auto before = MachineAssets::decodeCount();
    ASSERT_GT (perLoad, 0);

    constexpr int users = 4;
    std::atomic<int> ready { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < users; ++i)
    {
        threads.emplace_back ([&ready]
                              {
            ++ready;
            while (ready.load() < users)
                std::this_thread::yield();
            MachineAssets::acquire();
            // Each asks for the same picture at once: it is decoded for all of them once.
            juce::ignoreUnused (MachineAssets::knob()); });
    }
    for (auto& thread : threads)
        thread.join();
    threads.clear();

    EXPECT_TRUE (MachineAssets::loaded());
    const auto decodedTogether = MachineAssets::decodeCount() - before;

    ready = 0;
    for (int i = 0; i < users; ++i)
    {
        threads.emplace_back ([&ready]
                              {
            ++ready;
            while (ready.load() < users)
                std::this_thread::yield();
            MachineAssets::releaseAll(); });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_FALSE (MachineAssets::loaded());
    EXPECT_TRUE (MachineAssets::knob().isNull());
    EXPECT_EQ (decodedTogether, perLoad) << "four users, one load";
}
