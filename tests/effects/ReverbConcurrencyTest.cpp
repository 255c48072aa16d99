#include "ChainTestSupport.h"

#include "effects/reverb/ReverbEffect.h"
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
    std::thread audio ([&]
                       {
                           auto noise = test::makeBuffer ({ test::makeNoise (512, 0.5f, 1), test::makeNoise (512, 0.5f, 2) });
                           while (running.load())
                           {
                               auto block = noise;
                               f.chain.process (block, 512, 0, nullptr);
                               if (! test::allFinite (block))
                                   finite.store (false);
                           } });

    // Live switches from the message thread while blocks run: each only hands a request to
    // the loader, so the audio thread never waits for one.
    const juce::String ir ("ir");
    for (int i = 0; i < 120; ++i)
    {
        f.chain.setParamFor (1, ir, static_cast<float> (i % 18));
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    f.chain.setParamFor (1, ir, 17.0f); // "Radio": a short response
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    running.store (false);
    audio.join();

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
