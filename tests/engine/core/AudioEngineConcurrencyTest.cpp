/*
 * Runs the render on a second thread while the test thread sends commands, swaps samples, rebuilds
 * banks and changes settings for 400 rounds. The threads share the engine and three atomics: a
 * stop flag, a result flag and a count of rendered blocks. What is checked is that the output
 * stays finite and that rendering goes on.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace
{
using namespace tulo::test;
} // namespace

TEST (AudioEngineConcurrency, CommandsSampleSwapsAndBankRebuildsRaceTheRender)
{
    EngineFixture f;
    for (int pad = 0; pad < 32; ++pad)
        f.load (pad, toneBuffer (150.0 + pad * 20.0, 0.2));

    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> block (2, EngineFixture::blockSize);
                           while (running.load())
                           {
                               // The buffer is reused, so clearing it keeps a bad value from one
                               // block out of the check on the next.
                               block.clear();
                               f.engine.renderPadBlock (block, EngineFixture::blockSize);
                               if (! allFinite (block))
                                   finite = false;
                               ++blocks;
                           } });

    // A fixed seed repeats the same series of pads in each run; only the interleaving with the
    // render varies.
    std::mt19937 random (7);
    tulo::StripParamSnapshot::Rows rows {};
    for (int round = 0; round < 400; ++round)
    {
        const auto pad = static_cast<int> (random() % 32);
        f.engine.triggerPad (pad, 1.0f);
        // Releases another pad than the one just started, for example 3 after 30, so the pad whose
        // sample may be swapped next has just been triggered.
        f.engine.releasePad ((pad + 5) % 32);
        if (round % 3 == 0)
        {
            // A new buffer under the key a pad plays.
            f.engine.getSampleCache().incrementGeneration();
            f.engine.getSampleCache().store (f.pad (pad).getSampleId(),
                                             std::make_unique<juce::AudioBuffer<float>> (toneBuffer (400.0, 0.1 + (round % 4) * 0.05)),
                                             engineTestRate);
        }
        if (round % 5 == 0)
            f.load ((pad + 1) % 32, toneBuffer (250.0, 0.15));
        if (round % 7 == 0)
            f.pads.rebuildBanks ({ static_cast<int> (random() % 4) });
        if (round % 11 == 0)
        {
            rows[(size_t) pad].set (tulo::StripField::fader, 0.5f + (round % 3) * 0.25f);
            f.engine.getStripSnapshot().publish (rows, round % 2 == 0);
            f.engine.setEngineBitDepth (round % 2 == 0 ? 12 : 16);
            f.engine.setLoopRepeats (1 + round % 16);
        }
        // Every grace time is over at once: only the render stamps and guards protect.
        f.engine.collectRetired (tulo::util::highResolutionTicks() + 10000);
        // Waits for two more blocks, because one may already have been under way when the count
        // was read; the second starts afterwards. The eight waits, from round 0 to 350, guarantee
        // at least 16 blocks, which the final check for more than 10 relies on.
        if (round % 50 == 0)
        {
            const auto seen = blocks.load();
            while (blocks.load() < seen + 2)
                std::this_thread::yield();
        }
    }

    running = false;
    // The thread uses the fixture and the flags by reference, so it must end before they are read
    // for the result and destroyed.
    audio.join();
    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 10);
}
