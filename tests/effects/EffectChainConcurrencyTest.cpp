#include "ChainTestSupport.h"

#include "engine/HighResolutionClock.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace tulo;

namespace
{
const EffectType editableTypes[] = { EffectType::gain, EffectType::graphicEq, EffectType::qv560Eq, EffectType::qvx160Compressor,
                                     EffectType::saturation, EffectType::bitCrush, EffectType::limiter, EffectType::hostedPlugin };

// One random edit of the chain node, of the kinds the effects controller makes.
void editChain (juce::ValueTree& node, std::mt19937& random, juce::int64& nextId)
{
    auto pick = [&] (int count)
    { return static_cast<int> (random() % (unsigned) count); };
    const auto numSlots = node.getNumChildren();

    switch (numSlots == 0 ? 0 : pick (7))
    {
        case 0:
        case 1:
            if (numSlots < 16)
            {
                auto slot = test::makeSlot (editableTypes[pick ((int) std::size (editableTypes))], ++nextId, pick (16));
                if (pick (3) == 0)
                    slot.setProperty (ids::effectInstanceId, 5, nullptr); // ids shared by several slots
                node.appendChild (slot, nullptr);
            }
            break;
        case 2: node.removeChild (pick (numSlots), nullptr); break;
        case 3: node.getChild (pick (numSlots)).setProperty (ids::effectType, effectCatalogue::keyFor (editableTypes[pick ((int) std::size (editableTypes))]), nullptr); break;
        case 4: node.getChild (pick (numSlots)).setProperty (ids::bypass, pick (2) == 0, nullptr); break;
        case 5: node.getChild (pick (numSlots)).setProperty (ids::wetDry, (double) pick (5) / 4.0, nullptr); break;
        default: test::setSlotParam (node.getChild (pick (numSlots)), "latency", (float) pick (3000)); break;
    }
}
} // namespace

TEST (EffectChainConcurrency, RendersWhileTheChainIsEditedThousandsOfTimes)
{
    test::FakeHostedEffect::Scope fakes;
    RenderCounters counters;
    {
        juce::ValueTree node (ids::effectChain);
        EffectChain chain;
        chain.tree = node;
        chain.setRenderCounters (&counters);
        chain.setReleaseDelayMs (0); // only the render protocol keeps retired effects alive
        chain.prepare (test::engineRate, 128);

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };
        std::atomic<bool> audible { true };

        std::thread audio ([&]
                           {
                               auto input = test::makeBuffer ({ test::makeNoise (128, 0.5f, 3), test::makeNoise (128, 0.5f, 4) });
                               juce::AudioBuffer<float> buffer (2, 128);
                               EffectTransport transport { 100.0, 0.0, true };
                               while (running.load())
                               {
                                   buffer.makeCopyOf (input, true);
                                   ++counters.rendersStarted;
                                   chain.process (buffer, 128, 0, &transport);
                                   ++counters.rendersFinished;
                                   transport.ppqPosition += 0.01;
                                   if (! test::allFinite (buffer))
                                       audible = false;
                                   ++blocks;
                               } });

        std::mt19937 random (1234);
        juce::int64 nextId = 100;
        const juce::String gainId ("gain");
        for (int edit = 0; edit < 3000; ++edit)
        {
            editChain (node, random, nextId);
            chain.rebuildFromTree();
            chain.setParamFor (5, gainId, 0.5f);
            chain.setWetDryFor (nextId, 0.7f);
            chain.collectRetired (util::highResolutionTicks());
        }

        // Let the audio thread pick up the last list, then every retired effect may go.
        const auto seen = blocks.load();
        while (blocks.load() < seen + 4)
            std::this_thread::yield();
        chain.collectRetired (util::highResolutionTicks());

        running = false;
        audio.join();

        EXPECT_GT (blocks.load(), 100);
        EXPECT_TRUE (audible.load());
        EXPECT_FALSE (chain.isPublicationPending());
        EXPECT_EQ (chain.numRetired(), 0);
    }

    EXPECT_GT (test::FakeHostedEffect::created(), 50);
    EXPECT_EQ (test::FakeHostedEffect::created(), test::FakeHostedEffect::destroyed());
}
