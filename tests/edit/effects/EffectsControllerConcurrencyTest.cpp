/*
 * Puts effect chains and mix overlays under load from two threads: one edits, undoes and rebuilds
 * while the other renders blocks without waiting. RenderedProject stands in for the engine. Its
 * renderBlock counts each block as started and finished, and collect frees retired effects by
 * those counts. The first test checks that the sound stays finite and that each chain finally runs
 * what its tree holds. The second checks that rendering and looking up overlays do not touch the
 * heap.
 */
#include "ControllerTestSupport.h"

#include "edit/MixOverlaySource.h"
#include "engine/HighResolutionClock.h"
#include "engine/mix/EffectChainHost.h"
#include "state/MixModel.h"
#include "state/MixesModel.h"
#include "state/SongModel.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

namespace
{
using namespace tulo;
using namespace tulo::test;

const EffectType kinds[] = { EffectType::gain, EffectType::saturation, EffectType::bitCrush, EffectType::delay, EffectType::qvx160Compressor };

/** A controller over 65 chains and a mix-overlay host, as the engine holds them, with one
    song step that plays stored mix 1. */
struct RenderedProject : ControllerFixture
{
    RenderedProject()
    {
        // Only the render protocol keeps retired effects alive.
        chains.forEach ([this] (EffectChain& chain)
                        {
                            chain.setRenderCounters (&counters);
                            // With no delay, a retired effect can be freed as soon as the counters
                            // allow it, so a mistake in the protocol is not hidden by a grace
                            // period.
                            chain.setReleaseDelayMs (0); });
        host.setRenderCounters (&counters);

        juce::ValueTree node (ids::mix);
        node.setProperty (ids::mixId, 1, nullptr);
        // A ValueTree is a handle to shared data, so the copy made here still appends to the
        // model's own tree. The mix member likewise refers to that same node, and later changes
        // through it reach the model.
        juce::ValueTree (mixes.getMixesTree()).appendChild (node, nullptr);
        mix = node;

        SongStep step;
        step.segmentRef = 0;
        // Matches the mixId set above. Through this step the rebuild comes to make an overlay for
        // mix 1, which renderBlock looks up.
        step.mixRef = 1;
        step.stepId = songs.nextStepId++;
        songs.getOrCreateSong (0).insertStep (0, step);
    }

    /** Stores a new chain for the master and pad 0 in the mix and rebuilds the overlays. */
    void changeStoredMix (int round)
    {
        // Runs backwards because removing a child moves the later ones down.
        for (int i = mix.getNumChildren(); --i >= 0;)
            if (mix.getChild (i).hasType (ids::mixFx))
                mix.removeChild (i, nullptr);
        juce::ValueTree chain (ids::effectChain);
        // The ids grow with the round, so each rebuild brings in new effects. For rounds below
        // 3000 the two ranges, 1000 to 3999 and 5000 to 7999, never meet.
        chain.appendChild (makeSlot (kinds[round % 5], 1000 + round, 0), nullptr);
        chain.appendChild (makeSlot (EffectType::gain, 5000 + round, 1, { { "gain", -3.0f } }), nullptr);
        MixModel (mix).writeMixFx (mixFxTarget::master, 0, chain);
        MixModel (mix).writeMixFx (mixFxTarget::pad, 0, chain);
        MixModel (mix).setPadStripFader (3, 0.5f + 0.01f * (float) (round % 50));
        mixOverlaySource::rebuild (host, songs.getOrCreateSong (0), mixes, engineRate, 128);
    }

    /** One block as the engine renders it: the live chains, then the playing mix's overlay. */
    void renderBlock (juce::AudioBuffer<float>& buffer)
    {
        // The lookup of the overlay and all processing lie between the two increments. That lets
        // collectRetired tell whether a block that may still use an old effect is running, so
        // nothing here may move outside them.
        counters.rendersStarted.fetch_add (1, std::memory_order_acq_rel);
        for (auto* chain : { &chains.pads[0], &chains.groups[0], &chains.master })
            chain->process (buffer, 128, 0, nullptr);
        if (const auto* overlay = host.findOverlay (1))
        {
            if (auto* padChain = overlay->padChain (0))
                padChain->process (buffer, 128, 0, nullptr);
            if (overlay->masterChain != nullptr)
                overlay->masterChain->process (buffer, 128, 0, nullptr);
        }
        counters.rendersFinished.fetch_add (1, std::memory_order_acq_rel);
    }

    // Called from the test's own thread, never from the audio thread, since freeing effects does
    // not belong there.
    void collect()
    {
        const auto now = util::highResolutionTicks();
        chains.forEach ([now] (EffectChain& chain)
                        { chain.collectRetired (now); });
        host.collectRetired (now);
    }

    RenderCounters counters;
    EffectChainHost host;
    SongModel songs { project };
    MixesModel mixes { project };
    juce::ValueTree mix;
};

/** The ids the tree says should run: unbypassed slots in slot order. */
std::vector<juce::int64> expectedRunning (const juce::ValueTree& chain)
{
    std::vector<juce::ValueTree> slots;
    for (const auto& slot : chain)
        if (slot.hasType (ids::effectSlot) && ! static_cast<bool> (slot.getProperty (ids::bypass, false)))
            slots.push_back (slot);
    // A slot without an index counts as 0, and the stable sort keeps child order between slots
    // with equal indices.
    std::stable_sort (slots.begin(), slots.end(), [] (const auto& a, const auto& b)
                      { return static_cast<int> (a.getProperty (ids::slotIndex, 0)) < static_cast<int> (b.getProperty (ids::slotIndex, 0)); });
    std::vector<juce::int64> ids;
    for (const auto& slot : slots)
        ids.push_back (static_cast<juce::int64> (slot[ids::effectInstanceId]));
    return ids;
}

TEST (EffectsControllerConcurrency, EditsUndosLiveSetsAndOverlayRebuildsWhileTheAudioThreadRenders)
{
    RenderedProject p;
    // Builds the overlay before the audio thread starts, so the first blocks already have one to
    // play.
    p.changeStoredMix (0);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    std::thread audio ([&]
                       {
                           auto input = makeBuffer ({ makeNoise (128, 0.3f, 5), makeNoise (128, 0.3f, 6) });
                           juce::AudioBuffer<float> buffer (2, 128);
                           while (running.load())
                           {
                               // Both buffers have the same size, and the true avoids a new
                               // allocation. Fresh input for each block also keeps one block's
                               // output from feeding the next.
                               buffer.makeCopyOf (input, true);
                               p.renderBlock (buffer);
                               if (! allFinite (buffer))
                                   finite = false;
                               ++blocks;
                           } });

    const EffectChainTarget targets[] = { EffectChainTarget::pad, EffectChainTarget::group, EffectChainTarget::master };
    // The fixed seed repeats the same picks in each run. How they fall between the audio blocks
    // still varies.
    std::mt19937 random (20);
    auto pick = [&random] (int count)
    { return static_cast<int> (random() % (unsigned) count); };

    for (int round = 0; round < 3000; ++round)
    {
        const auto target = targets[pick (3)];
        // Groups are numbered from 1, so this is chains.groups[0], the group chain that
        // renderBlock plays.
        const auto index = target == EffectChainTarget::group ? 1 : 0;
        const auto present = p.controller.slotInstanceIds (target, index);
        // An empty chain gives id 0, which no slot has, so the edits also run with an id they
        // cannot find.
        const auto id = present.empty() ? juce::int64 (0) : present[(size_t) pick ((int) present.size())];

        switch (pick (11))
        {
            case 0:
            case 1: p.controller.addEffect (target, index, kinds[pick (5)], -1); break;
            case 2: p.controller.removeEffect (target, index, id); break;
            // Only indices 0 to 7 are asked for, so many of these moves land on a held index and
            // swap.
            case 3: p.controller.reorderEffect (target, index, id, pick (8)); break;
            case 4: p.controller.setBypass (target, index, id, pick (2) == 0); break;
            // Gives 0, 0.25, 0.5, 0.75 or 1.
            case 5: p.controller.setWetDry (target, index, id, (float) pick (5) / 4.0f); break;
            case 6: p.controller.setParam (target, index, id, "gain", (float) -pick (24)); break;
            case 7: p.history.undo(); break;
            case 8: p.history.redo(); break;
            case 9: p.controller.setParamLive (target, index, id, "gain", (float) -pick (24)); break;
            default: p.controller.setWetDryLive (target, index, id, (float) pick (5) / 4.0f); break;
        }
        // Rounds 11, 41 and so on, 100 rebuilds in all, each while blocks may be reading the
        // overlay it replaces.
        if (round % 30 == 11)
            p.changeStoredMix (round);
        // Collecting only on each fiftieth round lets retired effects pile up in between.
        if (round % 50 == 0)
            p.collect();
    }

    // Waits for ten more blocks, so that the audio thread has rendered after the last edit before
    // it is stopped.
    const auto lastBlocks = blocks.load() + 10;
    while (blocks.load() < lastBlocks)
        std::this_thread::yield();
    running = false;
    // The thread must be finished before this one calls renderBlock itself.
    audio.join();
    EXPECT_TRUE (finite.load());

    // With the renders done, every chain runs exactly what its tree holds.
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    // The first block takes up the last published lists. The second pass renders and collects once
    // more on lists that no longer change.
    for (int settle = 0; settle < 2; ++settle)
    {
        p.renderBlock (buffer);
        p.collect();
    }
    for (const auto target : targets)
    {
        const auto index = target == EffectChainTarget::group ? 1 : 0;
        auto& chain = p.controller.chainFor (target, index);
        const auto expected = expectedRunning (p.controller.chainTree (target, index));
        EXPECT_EQ (chain.activeInstanceIds(), expected) << (int) target;
        // The published list must hold nothing beyond the expected effects, so its length is
        // checked as well as the ids.
        EXPECT_EQ (chain.publishedCount(), (int) expected.size()) << (int) target;
    }
}

TEST (EffectsControllerConcurrency, FindingAndRenderingOverlaysNeitherAllocatesNorLocks)
{
    RenderedProject p;
    p.controller.addEffect (EffectChainTarget::pad, 0, EffectType::delay, -1);
    p.controller.addEffect (EffectChainTarget::master, 0, EffectType::qvx160Compressor, -1);
    // Round 3 puts a delay and a gain into the overlay chains, so they process effects too.
    p.changeStoredMix (3);
    // renderBlock skips a missing overlay without a word, so the counts below would prove less
    // without this check.
    ASSERT_NE (p.host.findOverlay (1), nullptr);

    auto input = makeBuffer ({ makeNoise (128, 0.3f, 5), makeNoise (128, 0.3f, 6) });
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.makeCopyOf (input, true);
    p.renderBlock (buffer); // the first block picks up the published lists

    // findOverlay is one atomic load and a map search; the chains publish by pointer swap.
    AllocationCounter counter;
    for (int i = 0; i < 500; ++i)
    {
        // Inside the counted loop, so it matters that copying into a buffer of the same size
        // allocates nothing.
        buffer.makeCopyOf (input, true);
        p.renderBlock (buffer);
        // No mix 2 is stored, so the search that finds nothing is counted too.
        EXPECT_EQ (p.host.findOverlay (2), nullptr);
    }
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.deallocations(), 0u);
}
} // namespace
