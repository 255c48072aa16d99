#include "ChainTestSupport.h"

#include "effects/reverb/ReverbEffect.h"
#include "support/AllocationCounter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tulo;

namespace
{
// The reverb's tail well after an impulse: long for the halls, nothing for "Radio".
float lateTail (EffectChain& chain)
{
    juce::AudioBuffer<float> block (2, 512);
    auto tail = 0.0f;
    for (int i = 0; i < 60; ++i) // about 1.2 s
    {
        block.clear();
        if (i == 0)
            block.setSample (0, 0, 1.0f);
        chain.process (block, 512, 0, nullptr);
        if (i > 20)
            tail = std::fmax (tail, test::peak (block, 0));
    }
    return tail;
}
} // namespace

TEST (ReverbConcurrency, ResponsesSwitchWhileTheAudioThreadRenders)
{
    test::ChainFixture f;
    f.add (test::makeSlot (EffectType::reverb, 1, 0, { { "ir", 8.0f }, { "dry", 0.0f } }));
    f.chain.rebuildFromTree();
    auto* reverb = dynamic_cast<ReverbEffect*> (f.chain.effectFor (1));
    ASSERT_NE (reverb, nullptr);
    EXPECT_GT (lateTail (f.chain), 1.0e-3f);

    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
                       {
                           auto noise = test::makeBuffer ({ test::makeNoise (512, 0.5f, 1), test::makeNoise (512, 0.5f, 2) });
                           while (running.load())
                           {
                               auto block = noise;
                               f.chain.process (block, 512, 0, nullptr);
                               if (! test::allFinite (block))
                                   finite.store (false);
                               ++blocks;
                           } });

    // Live switches from the message thread while blocks run, from before the first switch
    // to after the last: each only leaves a request for the loader, so the audio thread never
    // waits for one.
    while (blocks.load() == 0)
        std::this_thread::yield();
    const auto blocksBefore = blocks.load();

    const juce::String ir ("ir");
    for (int i = 0; i < 120 || blocks.load() < blocksBefore + 50; ++i)
    {
        f.chain.setParamFor (1, ir, static_cast<float> (i % 18));
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    f.chain.setParamFor (1, ir, 17.0f); // "Radio": a short response
    const auto blocksWhileSwitching = blocks.load() - blocksBefore;
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    running.store (false);
    audio.join();

    EXPECT_GE (blocksWhileSwitching, 50);
    EXPECT_TRUE (finite.load());
    EXPECT_GT (reverb->impulseResponseLoads(), 2);

    // The last request wins once the loader has swapped it in.
    auto tail = 1.0f;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (tail > 1.0e-5f && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        tail = lateTail (f.chain);
    }
    EXPECT_LE (tail, 1.0e-5f);
    EXPECT_EQ (reverb->loadedImpulseResponse(), 17);
}

TEST (ReverbConcurrency, RapidResponseChangesNeverFreeOnTheAudioThread)
{
    // This thread is the audio thread: the response changes with every block, far faster
    // than responses can be built, for long enough that the framework's request queue would
    // have filled many times over.
    auto reverb = std::make_unique<ReverbEffect>();
    reverb->setParam ("dry", 0.0f);
    reverb->prepare (test::engineRate, 128);

    auto noise = test::makeBuffer ({ test::makeNoise (128, 0.5f, 5), test::makeNoise (128, 0.5f, 6) });
    juce::AudioBuffer<float> block (2, 128);
    const juce::String irId ("ir"), sizeId ("size");
    auto finite = true;
    std::size_t allocations = 0, frees = 0;
    {
        test::AllocationCounter counter;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (1500);
        for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i)
        {
            reverb->setParam (irId, static_cast<float> (i % 18));
            reverb->setParam (sizeId, static_cast<float> ((i / 18) % 4));
            block.makeCopyOf (noise, true);
            reverb->process (block, 128, nullptr, nullptr);
            finite = finite && test::allFinite (block);
        }
        allocations = counter.allocations();
        frees = counter.deallocations();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (frees, 0u);
    EXPECT_TRUE (finite);

    // The last request still wins: "Radio" at full length, nothing long left ringing.
    reverb->setParam ("ir", 17.0f);
    reverb->setParam ("size", 3.0f);
    auto tail = 1.0f;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (tail > 1.0e-5f && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        tail = 0.0f;
        for (int i = 0; i < 240; ++i) // about 1.2 s after an impulse
        {
            block.clear();
            if (i == 0)
                block.setSample (0, 0, 1.0f);
            reverb->process (block, 128, nullptr, nullptr);
            if (i > 80)
                tail = std::fmax (tail, test::peak (block, 0));
        }
    }
    EXPECT_LE (tail, 1.0e-5f);
}

#if JUCE_LINUX
namespace
{
int processThreads()
{
    return juce::File ("/proc/self/status").loadFileAsString().fromFirstOccurrenceOf ("Threads:", false, false).getIntValue();
}
} // namespace

TEST (ReverbConcurrency, EveryReverbSharesOneLoader)
{
    auto first = std::make_unique<ReverbEffect>();
    first->prepare (test::engineRate, 256);
    const auto withOne = processThreads();

    std::vector<std::unique_ptr<ReverbEffect>> more;
    for (int i = 0; i < 12; ++i)
    {
        more.push_back (std::make_unique<ReverbEffect>());
        more.back()->setParam ("ir", static_cast<float> (15 + i % 3)); // short responses
        more.back()->prepare (test::engineRate, 256);
    }
    EXPECT_EQ (processThreads(), withOne);
}
#endif
