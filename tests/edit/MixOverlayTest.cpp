/*
 * Checks how stored mixes become overlays that an effect chain host looks up by mix id. The tests
 * edit a small project tree, add song steps that refer to mixes, and call rebuild, which returns
 * true when it publishes a new map and false when the inputs equal those of the last build. That
 * memory lives in the host, so the order of rebuild calls inside a test matters. The last test
 * instead rebuilds into a running engine's own host and compares rendered levels.
 */
#include "edit/MixOverlaySource.h"
#include "edit/MixSnapshot.h"
#include "effects/ChainTestSupport.h"
#include "engine/HighResolutionClock.h"
#include "engine/core/BlockRenderSupport.h"
#include "engine/mix/EffectChainHost.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "state/MixModel.h"
#include "state/MixesModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace tulo;
using namespace tulo::test;

/** Songs and stored mixes, and a host with the engine's counters. */
struct OverlayProject
{
    OverlayProject() { host.setRenderCounters (&counters); }

    juce::ValueTree addMix (int id)
    {
        juce::ValueTree mix (ids::mix);
        mix.setProperty (ids::mixId, id, nullptr);
        // A ValueTree is a handle to shared data, so appending through this temporary changes the
        // real mixes tree, and the returned handle still edits the mix after it was added.
        juce::ValueTree (mixes.getMixesTree()).appendChild (mix, nullptr);
        return mix;
    }

    // Without a value the step refers to no mix. An id that matches no stored mix is accepted here
    // as well.
    void addStep (std::optional<int> mix)
    {
        SongStep step;
        step.segmentRef = 0;
        step.mixRef = mix;
        step.stepId = songs.nextStepId++;
        steps().insertStep (steps().stepCount(), step);
    }

    SongStepList& steps() { return songs.getOrCreateSong (0); }
    // Collects the records afresh and leaves the host alone, so a test can look at them without
    // affecting whether the next rebuild returns true.
    std::vector<OverlayRecord> records (double rate = engineRate, int block = 512) { return mixOverlaySource::collectRecords (steps(), mixes, rate, block); }
    bool rebuild (double rate = engineRate, int block = 512) { return mixOverlaySource::rebuild (host, steps(), mixes, rate, block); }

    // Comes first so that the scope opens before the host exists and closes after the host is
    // destroyed.
    FakeHostedEffect::Scope fakes;
    juce::ValueTree root { ids::projectState };
    SequencerModel sequencer { root };
    SongModel songs { root };
    MixesModel mixes { root };
    // Must stay above the host, which holds a pointer to it: members are destroyed in reverse
    // order.
    RenderCounters counters;
    EffectChainHost host;
};

TEST (MixSnapshot, EntriesKeepTheFirstValidTargetOfEachKind)
{
    juce::ValueTree mix (ids::mix);
    auto add = [&mix] (const char* target, int index, EffectType type)
    {
        juce::ValueTree fx (ids::mixFx);
        fx.setProperty (ids::fxTarget, target, nullptr);
        fx.setProperty (ids::index, index, nullptr);
        fx.appendChild (makeSlot (type, 1, 0), nullptr);
        mix.appendChild (fx, nullptr);
    };
    // Two of these six survive. Channel 0, master 1 and the unknown target "bus" are dropped, and
    // the second pad 3 loses to the first. Channel 32 is kept.
    add ("channel", 0, EffectType::gain);
    add ("master", 1, EffectType::gain);
    add ("pad", 3, EffectType::reverb);
    add ("pad", 3, EffectType::gain);
    add ("bus", 2, EffectType::gain);
    add ("channel", 32, EffectType::delay);

    const auto entries = mixSnapshot::readEntries (mix);
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].targetKind, 0);
    EXPECT_EQ (entries[0].index, 3);
    EXPECT_EQ (entries[1].targetKind, 1);

    // The slot is set to 0.3 first, so a wet value of 1.0 in the built chain can only come from
    // makeEntry, and the stored slot still reading 0.3 shows that it worked on a copy.
    auto stored = entries[0].slots;
    stored[0].setProperty (ids::wetDry, 0.3, nullptr);
    const auto padChain = mixSnapshot::makeEntry (0, 3, stored);
    EXPECT_TRUE (padChain.hasType (ids::effectChain));
    EXPECT_EQ (static_cast<double> (padChain.getChild (0)[ids::wetDry]), 1.0); // a reverb comes back fully wet
    EXPECT_EQ (static_cast<double> (stored[0][ids::wetDry]), 0.3); // the stored mix is not touched

    const auto channelChain = mixSnapshot::makeEntry (1, 32, entries[1].slots);
    EXPECT_TRUE (channelChain.hasType (ids::channelChain));
    EXPECT_EQ (static_cast<int> (channelChain[ids::channelIndex]), 32);
    EXPECT_TRUE (mixSnapshot::makeEntry (2, 0, {}).hasType (ids::masterEffects));
    EXPECT_FALSE (mixSnapshot::hasEffectSlots (mixSnapshot::makeEntry (2, 0, {})));
}

// Steps without a mix, with a neutral mix or with an unknown id yield no record, and two steps
// sharing mix 3 yield a single one.
TEST (MixOverlay, OnlyMixesThatChangeSomethingGetAnOverlay)
{
    OverlayProject p;
    p.addStep ({});
    ASSERT_TRUE (p.rebuild());
    for (int id = 0; id < 5; ++id)
        EXPECT_EQ (p.host.findOverlay (id), nullptr);

    // A neutral mix: default pad strips, no group or master strip, no chain.
    auto neutral = p.addMix (2);
    MixModel (neutral).getOrCreatePadMix (0);
    p.addStep (2);
    EXPECT_TRUE (p.records().empty());

    auto stored = p.addMix (3);
    // Unlike the default pad strip above, a group strip counts as soon as it is stored, even with
    // default settings. Group 1 sits at index 33 of the table, behind the pads, and anyFlag is set
    // along with it.
    MixModel (stored).setGroupMixStrip (1, ChannelStripSettings {});
    p.addStep (3);
    p.addStep (3);
    p.addStep (9); // no such mix
    const auto records = p.records();
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0].mixId, 3);
    EXPECT_TRUE (records[0].strips.fromMix[33]);
    EXPECT_FALSE (records[0].strips.fromMix[32]);
    EXPECT_TRUE (records[0].strips.records[32].isNeutral());
    EXPECT_TRUE (records[0].strips.fromMix[MixStripTable::anyFlag]);

    ASSERT_TRUE (p.rebuild());
    EXPECT_NE (p.host.findOverlay (3), nullptr);
    EXPECT_EQ (p.host.findOverlay (2), nullptr);
}

TEST (MixOverlay, EqualInputsBuildOnceAndAnyChangeRebuilds)
{
    OverlayProject p;
    auto mix = p.addMix (1);
    MixModel (mix).writeMixFx (mixFxTarget::pad, 4, chainOf ({ makeSlot (EffectType::gain, 5, 0) }));
    MixModel (mix).setPadStripEqHi (2, 3.0f);
    p.addStep (1);

    ASSERT_TRUE (p.rebuild());
    const auto* first = p.host.findOverlay (1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (first->padChain (4), nullptr);
    EXPECT_EQ (first->padChain (4)->getSampleRate(), engineRate);
    // Taken by value, because later builds replace the overlay that the pointer refers to.
    const auto identity = first->identity;
    EXPECT_FALSE (p.rebuild());
    EXPECT_EQ (p.host.findOverlay (1)->identity, identity);

    MixModel (mix).setPadStripEqHi (2, 4.0f);
    EXPECT_TRUE (p.rebuild());
    EXPECT_NE (p.host.findOverlay (1)->identity, identity);
    EXPECT_EQ (p.host.findOverlay (1)->strips.records[2].get (StripField::eqHi), 4.0f);
    // Rate and block size are part of the compared inputs: changing either one builds again, and
    // repeating the same pair does not.
    EXPECT_TRUE (p.rebuild (44100.0));
    EXPECT_TRUE (p.rebuild (44100.0, 256));
    EXPECT_FALSE (p.rebuild (44100.0, 256));

    // Invalidating makes the host forget its last inputs, so the same request that was just
    // declined builds again.
    p.host.invalidateOverlay();
    EXPECT_TRUE (p.rebuild (44100.0, 256));
}

TEST (MixOverlay, WithoutARateTheMapIsEmpty)
{
    OverlayProject p;
    MixModel (p.addMix (1)).setMasterMixStrip (ChannelStripSettings {});
    p.addStep (1);
    // Publishing the empty map counts as a build, so the first call returns true and the repeat at
    // the same zero rate returns false. A real rate then differs from the remembered one and
    // brings the overlay.
    EXPECT_TRUE (p.rebuild (0.0));
    EXPECT_EQ (p.host.findOverlay (1), nullptr);
    EXPECT_FALSE (p.rebuild (0.0));
    EXPECT_EQ (static_cast<double> (EffectChainHost::makeSignature ({}, 0.0, 512)[ids::overlaySampleRate]), 0.0);
    EXPECT_TRUE (p.rebuild());
    EXPECT_NE (p.host.findOverlay (1), nullptr);
}

TEST (MixOverlay, ReleasingFromAnotherThreadFreesEveryRetiredMapAtTheNextCollection)
{
    OverlayProject p;
    auto mix = p.addMix (1);
    p.addStep (1);
    for (int round = 0; round < 3; ++round)
    {
        // The fader takes 0.5, 0.6 and 0.7, so each round differs from the one before and really
        // replaces the map.
        MixModel (mix).setPadStripFader (0, 0.5f + 0.1f * (float) round);
        ASSERT_TRUE (p.rebuild());
    }
    // Both collections use this one time stamp. The maps freed after releaseAll therefore became
    // due through the release and not because time went by.
    const auto now = util::highResolutionTicks();
    EXPECT_EQ (p.host.collectRetired (now), 0); // nothing is due yet
    EXPECT_GT (p.host.numRetiredMaps(), 0);

    p.host.releaseAll (true);
    EXPECT_EQ (p.host.findOverlay (1), nullptr);
    EXPECT_EQ (p.host.collectRetired (now), 3); // two replaced maps and the last one
    EXPECT_EQ (p.host.numRetiredMaps(), 0);

    // The next request builds again although nothing changed.
    EXPECT_TRUE (p.rebuild());
}

TEST (MixOverlay, HostedChainsBuiltOffTheMessageThreadAreCompletedLater)
{
    OverlayProject p;
    // The addresses of these two ints serve as recognisable pointers. The test only compares them,
    // and a fake effect takes the place of a real plugin.
    int formatManager = 0, knownPlugins = 0;
    p.host.setHostingContext ({ reinterpret_cast<juce::AudioPluginFormatManager*> (&formatManager), reinterpret_cast<juce::KnownPluginList*> (&knownPlugins), nullptr });

    auto mix = p.addMix (1);
    MixModel (mix).writeMixFx (mixFxTarget::channel, 2, chainOf ({ makeSlot (EffectType::hostedPlugin, 5, 0), makeSlot (EffectType::gain, 6, 1) }));
    MixModel (mix).writeMixFx (mixFxTarget::master, 0, chainOf ({ makeSlot (EffectType::gain, 7, 0) }));
    p.addStep (1);
    ASSERT_TRUE (p.records()[0].entries[0].hosted);
    ASSERT_FALSE (p.records()[0].entries[1].hosted);

    auto built = false;
    std::thread worker ([&]
                        { built = p.rebuild(); });
    // Joining first makes the worker's writes to the flag and the host visible here before they
    // are read.
    worker.join();
    ASSERT_TRUE (built);
    const auto* overlay = p.host.findOverlay (1);
    ASSERT_NE (overlay, nullptr);
    ASSERT_NE (overlay->groupChain (2), nullptr);
    // The channel chain holds a hosted slot, so the worker leaves its context empty, while the
    // master chain, a lone gain, is already complete.
    EXPECT_EQ (overlay->groupChain (2)->hostingContext.formatManager, nullptr);
    EXPECT_NE (overlay->masterChain->hostingContext.formatManager, nullptr);

    // Completes the one waiting chain inside the overlay already published. The overlay pointer
    // stays in use, but the chain is fetched from it again.
    EXPECT_EQ (p.host.rebuildPending(), 1);
    EXPECT_NE (overlay->groupChain (2)->hostingContext.formatManager, nullptr);
    auto* fake = dynamic_cast<FakeHostedEffect*> (overlay->groupChain (2)->effectFor (5));
    ASSERT_NE (fake, nullptr);
    EXPECT_EQ (fake->context.formatManager, reinterpret_cast<juce::AudioPluginFormatManager*> (&formatManager));
    EXPECT_EQ (p.host.rebuildPending(), 0);
    EXPECT_TRUE (p.rebuild()); // the signature was dropped, so the message thread builds whole
}

TEST (MixOverlay, AStepsStoredMasterChainIsHeard)
{
    // Both runs build an overlay for mix 3 and differ only in what that mix stores, so the ratio
    // of their levels isolates the master chain.
    const auto levelWith = [] (bool storedChain)
    {
        BlockRenderFixture f;
        f.engine.setOutputStageEnabled (false);
        OverlayProject p;
        auto segment = p.sequencer.getSegment (0).getTree();
        segment.setProperty (ids::lengthBars, 4, nullptr);
        segment.setProperty (ids::timeSignature, "4/4", nullptr);
        auto mix = p.addMix (3);
        if (storedChain)
            MixModel (mix).writeMixFx (mixFxTarget::master, 0, chainOf ({ makeSlot (EffectType::gain, 11, 0, { { "gain", -6.0206f } }) }));
        else
            MixModel (mix).setPadStripFader (5, 0.9f); // an overlay that leaves pad 0 and the master alone
        p.addStep (3);
        f.engine.getScheduler().compileSong (p.steps(), p.steps().getSongTree(), p.sequencer, p.mixes, 960, 120.0);
        // The overlays go into the engine's own host, with the engine's rate and block size, since
        // the project's host plays no part in the rendering.
        EXPECT_TRUE (mixOverlaySource::rebuild (f.engine.getEffectChainHost(), p.steps(), p.mixes, f.engine.getSampleRate(), f.engine.getMaximumBlockSize()));

        f.load (0, toneBuffer (300.0, 1.0, 0.1f));
        f.play();
        f.engine.triggerPad (0, 1.0f);
        return rms (f.renderBlocks (8192), 0, 4096, 2048);
    };
    const auto plain = levelWith (false);
    // Guards the division below and rules out two silent runs passing as equal.
    ASSERT_GT (plain, 0.001f);
    // A gain of -6.0206 dB is a factor of 10^(-6.0206 / 20), which is 0.5.
    EXPECT_NEAR (levelWith (true) / plain, 0.5f, 0.02f);
}
} // namespace
