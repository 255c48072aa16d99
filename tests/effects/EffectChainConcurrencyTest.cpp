#include "ChainTestSupport.h"

#include "engine/HighResolutionClock.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

using namespace tulo;

namespace
{
const EffectType editableTypes[] = { EffectType::gain, EffectType::graphicEq, EffectType::qv560Eq, EffectType::qvx160Compressor,
                                     EffectType::saturation, EffectType::bitCrush, EffectType::limiter, EffectType::hostedPlugin };

// Effects with long memories that every edit keeps: edits move them, bypass them and change
// their parameters, but never remove them or change their type.
struct KeptEffect
{
    EffectType type;
    juce::int64 id;
    const char* paramId;
    float minValue, maxValue;
};

const KeptEffect keptEffects[] = {
    { EffectType::delay, 901, "time", 1.0f, 600.0f },
    { EffectType::stutter, 902, "repeats", 1.0f, 16.0f },
    { EffectType::reverb, 903, "ir", 15.0f, 17.0f }, // the short responses, switched live
};

bool isKeptId (juce::int64 id)
{
    return std::any_of (std::begin (keptEffects), std::end (keptEffects), [id] (const KeptEffect& kept)
                        { return kept.id == id; });
}

bool isKept (const juce::ValueTree& slot) { return isKeptId (static_cast<juce::int64> (slot.getProperty (ids::effectInstanceId, 0))); }

// New slots never take a kept effect's id, however long the run: a second slot under it
// would be the one the chain finds first.
juce::int64 nextFreeId (juce::int64& nextId)
{
    do
        ++nextId;
    while (isKeptId (nextId));
    return nextId;
}

// One random edit of the chain node, of the kinds the effects controller makes.
void editChain (juce::ValueTree& node, std::mt19937& random, juce::int64& nextId)
{
    auto pick = [&] (int count)
    { return static_cast<int> (random() % (unsigned) count); };
    const auto numSlots = node.getNumChildren();

    // A slot that may be removed or change its type: any but the kept ones, or none.
    auto pickReplaceable = [&]
    {
        const auto child = node.getChild (pick (numSlots));
        return isKept (child) ? juce::ValueTree() : child;
    };

    switch (pick (9))
    {
        case 0:
        case 1:
            if (numSlots < 16)
            {
                auto slot = test::makeSlot (editableTypes[pick ((int) std::size (editableTypes))], nextFreeId (nextId), pick (16));
                if (pick (3) == 0)
                    slot.setProperty (ids::effectInstanceId, 5, nullptr); // ids shared by several slots
                node.appendChild (slot, nullptr);
            }
            break;
        case 2:
            if (auto slot = pickReplaceable(); slot.isValid())
                node.removeChild (slot, nullptr);
            break;
        case 3:
            if (auto slot = pickReplaceable(); slot.isValid())
                slot.setProperty (ids::effectType, effectCatalogue::keyFor (editableTypes[pick ((int) std::size (editableTypes))]), nullptr);
            break;
        case 4: node.getChild (pick (numSlots)).setProperty (ids::bypass, pick (2) == 0, nullptr); break;
        case 5: node.getChild (pick (numSlots)).setProperty (ids::wetDry, (double) pick (5) / 4.0, nullptr); break;
        case 6: node.getChild (pick (numSlots)).setProperty (ids::slotIndex, pick (16), nullptr); break;
        case 7:
        {
            const auto& kept = keptEffects[pick ((int) std::size (keptEffects))];
            const auto span = static_cast<int> (kept.maxValue - kept.minValue) + 1;
            test::setSlotParam (node.getChildWithProperty (ids::effectInstanceId, kept.id), kept.paramId, kept.minValue + (float) pick (span));
            break;
        }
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
        for (const auto& kept : keptEffects)
            node.appendChild (test::makeSlot (kept.type, kept.id), nullptr);

        EffectChain chain;
        chain.tree = node;
        chain.setRenderCounters (&counters);
        chain.setReleaseDelayMs (0); // only the render protocol keeps retired effects alive
        chain.prepare (test::engineRate, 128);

        std::vector<Effect*> keptInstances;
        for (const auto& kept : keptEffects)
            keptInstances.push_back (chain.effectFor (kept.id));
        ASSERT_EQ (std::count (keptInstances.begin(), keptInstances.end(), nullptr), 0);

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

        auto waitForBlocks = [&] (int count)
        {
            const auto target = blocks.load() + count;
            while (blocks.load() < target)
                std::this_thread::yield();
        };

        // The renders run before the first edit and go on through the last.
        waitForBlocks (1);
        const auto blocksBeforeEditing = blocks.load();

        std::mt19937 random (1234);
        juce::int64 nextId = 100;
        const juce::String gainId ("gain");
        int edits = 0;
        for (; edits < 3000 || blocks.load() < blocksBeforeEditing + 200; ++edits)
        {
            editChain (node, random, nextId);
            chain.rebuildFromTree();
            chain.setParamFor (5, gainId, 0.5f);
            chain.setWetDryFor (nextId, 0.7f);
            chain.collectRetired (util::highResolutionTicks());
        }
        const auto blocksWhileEditing = blocks.load() - blocksBeforeEditing;

        // Every edit kept the long-memory instances.
        for (size_t i = 0; i < std::size (keptEffects); ++i)
            EXPECT_EQ (chain.effectFor (keptEffects[i].id), keptInstances[i]) << i;

        // The last edits may have left their list pending while the audio thread still ran an
        // older one. Once a render has picked up the newest published list every other buffer
        // is free, so the next collection publishes the pending list. The instances it retires
        // may still be in use by the render in flight; once every render begun by then has
        // finished, the last collection frees them all.
        waitForBlocks (2);
        chain.collectRetired (util::highResolutionTicks());
        EXPECT_FALSE (chain.isPublicationPending());
        const auto begun = counters.rendersStarted.load();
        while (counters.rendersFinished.load() < begun)
            std::this_thread::yield();
        chain.collectRetired (util::highResolutionTicks());

        running = false;
        audio.join();

        EXPECT_GE (blocksWhileEditing, 200);
        EXPECT_TRUE (audible.load());
        EXPECT_FALSE (chain.isPublicationPending());
        EXPECT_EQ (chain.numRetired(), 0);
    }

    EXPECT_GT (test::FakeHostedEffect::created(), 50);
    EXPECT_EQ (test::FakeHostedEffect::created(), test::FakeHostedEffect::destroyed());
}
