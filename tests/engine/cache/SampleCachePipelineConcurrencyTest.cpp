/*
 * Renders pad blocks on one thread while the test thread triggers pads and commits, stores,
 * removes and reconverts the entries they play. After each change it collects retired buffers with
 * the clock moved on, so a buffer still being read survives only through the render counters and
 * guards. The audio thread reports through atomics, and the verdict is read once it has joined.
 */
#include "engine/convert/BufferResampler.h"
#include "engine/core/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace tulo::test;

TEST (SampleCachePipelineConcurrency, PadsPlayWhileEntriesAreStoredReplacedRemovedAndReconverted)
{
    EngineFixture f;
    auto& cache = f.engine.getSampleCache();
    constexpr int pads = 8;
    for (int pad = 0; pad < pads; ++pad)
    {
        ASSERT_TRUE (cache.commitPadBuffer (pad, toneBuffer (200.0 + pad * 30.0, 0.05), engineTestRate).ok);
        f.pad (pad).assignSampleId ("pad:" + juce::String (pad));
    }

    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };

    // Between here and the join an ASSERT would return with the thread still joinable, and its
    // destructor would end the whole program.
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> block (2, EngineFixture::blockSize);
                           while (running.load())
                           {
                               block.clear();
                               f.engine.renderPadBlock (block, EngineFixture::blockSize);
                               if (! allFinite (block))
                                   finite = false;
                               ++blocks;
                           } });

    // The fixed seed repeats the same sequence of pads and lengths on each run; only the
    // interleaving with the audio thread varies.
    std::mt19937 random (11);
    for (int round = 0; round < 3000; ++round)
    {
        const auto pad = static_cast<int> (random() % pads);
        const auto key = "pad:" + juce::String (pad);
        const auto seconds = 0.01 + 0.01 * (double) (random() % 5);
        f.engine.triggerPad (pad, 1.0f);

        switch (round % 4)
        {
            case 0:
                cache.commitPadBuffer (pad, toneBuffer (300.0, seconds), engineTestRate);
                break;
            case 1:
                cache.store (key, std::make_unique<juce::AudioBuffer<float>> (toneBuffer (500.0, seconds, 0.3f)), engineTestRate);
                break;
            case 2:
                cache.removeWithPrefix (key);
                cache.commitPadBuffer (pad, toneBuffer (250.0, seconds), 44100.0);
                break;
            default:
                // Each copy is made at engineTestRate, so an entry that already plays one is not
                // listed again and entry.buffer is not null here.
                for (auto& entry : cache.collectReresampleEntries (engineTestRate))
                    cache.replaceIfRateDiffers (entry.key,
                                                tulo::resampleBuffer (*entry.buffer, entry.rate, engineTestRate),
                                                engineTestRate);
                break;
        }

        // Every grace time is over at once: only the render stamps and guards protect.
        f.engine.collectRetired (tulo::util::highResolutionTicks() + 10000);
        if (round % 100 == 0)
        {
            // Waiting for two more blocks keeps the changes from outrunning the audio. It happens
            // in 30 of the 3000 rounds, so at least 60 blocks are rendered, well over the 30
            // expected at the end.
            const auto seen = blocks.load();
            while (blocks.load() < seen + 2)
                std::this_thread::yield();
        }
    }

    running = false;
    audio.join();
    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 30);
}
