/*
 * Checks the undoable command that swaps a pad's sample for a render and sets the pad's sound back
 * to neutral, since the render already contains it. A command holds the pad's state before and
 * after, the render to commit and, if effects were baked in, the chain slots to remove. The tests
 * run it through the edit history in perform, undo and redo order and compare captured states,
 * committer calls and chain contents. The first perform may refuse, and then the pad and the
 * history must be unchanged.
 */
#include "edit/ResampleCommand.h"
#include "ResampleTestSupport.h"
#include "edit/ChainTrees.h"
#include "effects/ChainTestSupport.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** A pad with every value a resample replaces moved away from its default. */
void dressPad (PadParameters& pad)
{
    pad.setPadName ("Snare Up");
    pad.setPitch (5.0f);
    pad.setFinePitchCents (20.0f);
    pad.setTurntableCleanPitch (1.5f);
    pad.setTurntableBaseRpm (45);
    pad.setTurntablePitch (0.25f);
    pad.setStartPoint (0.1f);
    pad.setEndPoint (0.8f);
    pad.setCoarseStartFader (12);
    pad.setFineStartFader (30);
    pad.setCoarseEndFader (100);
    pad.setFineEndFader (90);
    pad.setLoopFader (40);
    pad.setFineLoopFader (50);
    pad.setRegions ({ PadRegion { 0.1f, 0.4f, 2, "hit" }, PadRegion { 0.4f, 0.9f, 3, "tail" } });
    pad.setCuePoints ({ { 0, 0.2f }, { 3, 0.6f } });
    pad.setPadBpm (96.0);
    pad.setPadBpmManual (true);
    pad.setPadKey ("F#m");
    pad.setPadKeyManual (true);
    pad.setFilterCutoff (1800.0f);
    pad.setFilterResonance (1.1f);
    pad.setFilterEnvAmount (40.0f);
    pad.setSsm2044Bypass (false);
    pad.setChebyshevPreset (3);
    pad.setChebyshevBypass (false);
    pad.setMultiFilterBypass (false);
    pad.setMultiFilterMode (2);
    pad.setMultiFilterCutoff (3200.0f);
    pad.setMultiFilterResonance (2.0f);
    pad.setAttackTime (6);
    pad.setDecayTime (12);
    pad.setSustainLevel (9);
    pad.setReleaseTime (7);
    pad.setAudioMode (1);
}

// Captures the pad's state at the time of the call, so the pad must be fully set up first. The new
// sample key is the old one with "#rs" added. A null committer is passed on as it is, and leaving
// out the chain arguments gives a command that does not touch the chain.
std::unique_ptr<ResampleCommand> makeCommand (PadEditFixture& f, ISampleCommitter* committer, int pad, juce::AudioBuffer<float> render,
                                              juce::ValueTree chain = {}, ResampleCommand::ChainChanged onChainChanged = {},
                                              std::vector<juce::int64> baked = {})
{
    const auto before = ResampleState::capture (f.pad (pad));
    const auto after = ResampleState::forRender (before.sampleId + "#rs", before);
    return std::make_unique<ResampleCommand> (&f.pads, committer, pad, before, after, std::move (render), padEditRate, chain,
                                              std::move (onChainChanged), baked);
}
} // namespace

TEST (ResampleCommand, TheResampledPadIsNeutralAndUndoBringsEveryValueBack)
{
    PadEditFixture f;
    f.loadTone (3);
    auto& pad = f.pad (3);
    // With every value away from its default, a field that the command fails to reset, or that
    // undo fails to restore, shows up as a difference.
    dressPad (pad);
    const auto key = pad.getSampleId();
    const auto original = ResampleState::capture (pad);
    // Makes sure the capture holds the regions and cue points; if it left them out, the comparison
    // after undo could pass without testing them.
    ASSERT_EQ (original.regions.size(), 2u);
    ASSERT_EQ (original.cuePoints.size(), 2u);

    // The history's perform takes a raw pointer, so the command is released from its unique_ptr in
    // the call.
    ASSERT_TRUE (f.history.perform (makeCommand (f, &f.engine, 3, toneRender (500)).release(), 3, "Resample"));

    const auto& live = pad.getLiveSnapshot();
    EXPECT_EQ (pad.getSampleId(), key + "#rs");
    EXPECT_EQ (pad.getPadName(), "Snare Up");
    // The filters are neutralised by their bypass switches. The multi filter's mode, cutoff and
    // resonance keep the pad's values, as the checks further down show, while the other filter's
    // cutoff and resonance go to fixed ones.
    EXPECT_TRUE (live.ssm2044Bypass.get());
    EXPECT_TRUE (live.chebyshevBypass.get());
    EXPECT_TRUE (live.multiFilterBypass.get());
    EXPECT_EQ (live.chebyshevPreset.get(), 1);
    EXPECT_EQ (live.decayTime.get(), 31);
    EXPECT_EQ (live.attackTime.get(), 0);
    EXPECT_EQ (live.sustainLevel.get(), 0);
    EXPECT_EQ (live.releaseTime.get(), 0);
    EXPECT_EQ (live.audioMode.get(), 0);
    EXPECT_EQ (live.pitch.get(), 0.0f);
    EXPECT_EQ (live.finePitchCents.get(), 0.0f);
    EXPECT_EQ (live.turntableCleanPitch.get(), 0.0f);
    EXPECT_EQ (pad.getTurntableBaseRpm(), 33);
    EXPECT_EQ (pad.getTurntablePitch(), 0.0f);
    EXPECT_EQ (live.filterCutoff.get(), 500.0f);
    EXPECT_FLOAT_EQ (live.filterResonance.get(), 3.2f);
    EXPECT_EQ (live.filterEnvAmount.get(), 40.0f) << "the envelope amount is kept";
    EXPECT_EQ (live.multiFilterMode.get(), 2);
    EXPECT_EQ (live.multiFilterCutoff.get(), 3200.0f);
    EXPECT_EQ (live.multiFilterResonance.get(), 2.0f);
    EXPECT_EQ (live.startPoint.get(), 0.0f);
    EXPECT_EQ (live.endPoint.get(), 1.0f);
    EXPECT_EQ (live.coarseEndFader.get(), 127);
    EXPECT_EQ (live.fineEndFader.get(), 127);
    EXPECT_EQ (live.loopFader.get(), 0);
    EXPECT_EQ (pad.getNumRegions(), 0);
    EXPECT_TRUE (pad.getCuePoints().empty());
    EXPECT_EQ (pad.getPadBpm(), 0.0);
    // The key and tempo properties are removed from the tree, not set to an empty value, so the
    // pad counts as having none.
    EXPECT_FALSE (pad.getTree().hasProperty (ids::padKey));
    EXPECT_FALSE (pad.getTree().hasProperty (ids::padBpm));

    ASSERT_TRUE (f.history.undo());
    // Comparing whole captured states covers every value that ResampleState holds, without listing
    // them a second time.
    EXPECT_EQ (ResampleState::capture (pad), original);
    ASSERT_TRUE (f.history.redo());
    EXPECT_EQ (pad.getSampleId(), key + "#rs");
}

TEST (ResampleCommand, TheRenderIsCommittedOnceAndCutsThePadEachWay)
{
    PadEditFixture f;
    f.loadTone (0);
    CountingCommitter committer;
    auto command = makeCommand (f, &committer, 0, toneRender (1000));
    // The size has to be read before release() gives the command away.
    EXPECT_EQ (command->getSizeInUnits(), 8000) << "2 channels x 1000 samples x 4 bytes";

    ASSERT_TRUE (f.history.perform (command.release(), 0, "Resample"));
    ASSERT_TRUE (f.history.undo());
    ASSERT_TRUE (f.history.redo());
    ASSERT_TRUE (f.history.undo());
    ASSERT_TRUE (f.history.redo());

    // Just the first perform commits. The two redos reuse the cached sample under the same key, so
    // the render need not be committed again.
    EXPECT_EQ (committer.keys.size(), 1u) << "a redo finds the render in the cache";
    EXPECT_EQ (committer.lastLength, 1000);
    // Five entries for pad 0: one for the perform, two for the undos and two for the redos. Each
    // swap of the sample cuts the pad's sound, even when nothing is committed.
    EXPECT_EQ (committer.cuts, (std::vector<int> { 0, 0, 0, 0, 0 }));
}

TEST (ResampleCommand, ARefusedFirstPerformLeavesThePadAsItWas)
{
    PadEditFixture f;
    f.loadTone (1);
    f.pad (1).setPitch (3.0f);
    const auto original = ResampleState::capture (f.pad (1));

    CountingCommitter failing;
    failing.fail = true;
    struct Case
    {
        const char* name;
        ISampleCommitter* committer;
        juce::AudioBuffer<float> render;
    };
    // The array is not const because each render is moved into its command. The two empty buffers
    // differ: one has two channels without samples, the other has no channels at all.
    Case cases[] = {
        { "no committer", nullptr, toneRender (100) },
        { "empty render", &f.engine, juce::AudioBuffer<float> (2, 0) },
        { "no channels", &f.engine, juce::AudioBuffer<float>() },
        { "failed commit", &failing, toneRender (100) },
    };
    // The cases share one fixture, which works because a refused command leaves the pad's state
    // and key as they were for the next case.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (f.history.perform (makeCommand (f, c.committer, 1, std::move (c.render)).release(), 1, "Resample"));
        EXPECT_EQ (ResampleState::capture (f.pad (1)), original);
        EXPECT_FALSE (f.history.getUndoManager().canUndo());
    }
    EXPECT_FALSE (f.engine.getSampleCache().contains (original.sampleId + "#rs"));

    for (const auto pad : { -1, 32 })
    {
        // Called directly, without the history, so that undo() can be tried on a command whose
        // perform failed. Pads -1 and 32 lie just outside the range of 0 to 31, and both calls
        // have to return false.
        ResampleCommand outOfRange (&f.pads, &f.engine, pad, original, original, toneRender (100), padEditRate, {}, {}, {});
        EXPECT_FALSE (outOfRange.perform());
        EXPECT_FALSE (outOfRange.undo());
    }
}

TEST (ResampleCommand, BakedEffectsLeaveThePadsChainAndComeBackOnUndo)
{
    PadEditFixture f;
    f.loadTone (2);
    ChainTrees chains { f.project, &f.pads, &f.engine };
    juce::ValueTree chain { ids::effectChain };
    chain.appendChild (makeSlot (EffectType::gain, 11, 0, { { "gain", 6.0f } }), nullptr);
    chain.appendChild (makeSlot (EffectType::gain, 12, 1, { { "gain", 3.0f } }), nullptr);
    chain.appendChild (makeSlot (EffectType::gain, 13, 2, { { "gain", -2.0f } }), nullptr);
    chains.replaceChainTree (ChainTrees::padKind, 2, chain);
    // A ValueTree is a handle to shared data, so a deep copy is needed: later edits to the chain
    // would otherwise change the expected value too.
    const auto original = chains.chainTree (ChainTrees::padKind, 2).createCopy();

    // Looks the chain up again on each call, because replacing it may leave an older handle
    // pointing at the former tree.
    auto slotIds = [&]
    {
        std::vector<juce::int64> found;
        for (const auto& slot : chains.chainTree (ChainTrees::padKind, 2))
            found.push_back (static_cast<juce::int64> (slot.getProperty (ids::effectInstanceId)));
        return found;
    };
    int chainCalls = 0;
    auto replace = [&] (int pad, const juce::ValueTree& tree)
    {
        ++chainCalls;
        chains.replaceChainTree (ChainTrees::padKind, pad, tree);
    };

    {
        SCOPED_TRACE ("no baked ids, or nobody to tell: the chain stays");
        // Each round lacks one of the two things needed: the first has a callback but no baked
        // ids, the second has ids 11 and 13 but no callback. Either way the sample is still
        // swapped, and the chain keeps its three slots.
        for (const auto withCallback : { true, false })
        {
            auto command = makeCommand (f, &f.engine, 2, toneRender (200), chains.chainTree (ChainTrees::padKind, 2),
                                        withCallback ? ResampleCommand::ChainChanged (replace) : ResampleCommand::ChainChanged(),
                                        withCallback ? std::vector<juce::int64> {} : std::vector<juce::int64> { 11, 13 });
            EXPECT_FALSE (command->changesChain());
            ASSERT_TRUE (f.history.perform (command.release(), 2, "Resample"));
            EXPECT_EQ (slotIds(), (std::vector<juce::int64> { 11, 12, 13 }));
            ASSERT_TRUE (f.history.undo());
            EXPECT_EQ (slotIds(), (std::vector<juce::int64> { 11, 12, 13 }));
        }
        EXPECT_EQ (chainCalls, 0);
    }

    {
        SCOPED_TRACE ("baked ids: those slots go, and come back on undo");
        // Slots are removed by instance id, not by position, so 12 stays although it sits between
        // the two that go. Id 99 matches no slot and is ignored.
        auto command = makeCommand (f, &f.engine, 2, toneRender (200), chains.chainTree (ChainTrees::padKind, 2), replace, { 11, 13, 99 });
        EXPECT_TRUE (command->changesChain());
        ASSERT_TRUE (f.history.perform (command.release(), 2, "Resample"));
        EXPECT_EQ (slotIds(), (std::vector<juce::int64> { 12 }));
        ASSERT_TRUE (f.history.undo());
        EXPECT_TRUE (chains.chainTree (ChainTrees::padKind, 2).isEquivalentTo (original));
        ASSERT_TRUE (f.history.redo());
        EXPECT_EQ (slotIds(), (std::vector<juce::int64> { 12 }));
        // One call each for the perform, the undo and the redo; the rounds above added none.
        EXPECT_EQ (chainCalls, 3);
    }
}
