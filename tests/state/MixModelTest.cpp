/*
 * Covers the capture of a whole project into a mix node, the accessors that read and write such a
 * node, and the pool that stores the mixes. A capture reads the pads, the sequencer's mute and
 * solo switches, the groups, the master and the effect chains, and writes them as children of one
 * node, leaving out neutral groups and a neutral master. In the pool, stored mixes and the scratch
 * share one list of children and one range of ids, yet only stored mixes count as positions.
 */
#include "state/MixModel.h"
#include "state/Identifiers.h"
#include "state/MasterFaderTarget.h"
#include "state/MasterStripModel.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"

#include <gtest/gtest.h>

#include <limits>

using tulo::MixModel;
namespace ids = tulo::ids;

namespace
{
struct FaderOnly : tulo::MasterFaderTarget
{
    float getMasterFaderGain() const override { return gain; }
    void setMasterFaderGain (float newGain) override { gain = newGain; }
    float gain = 1.0f;
};

// The nested parameter node is there so that a test can tell a deep copy of a slot from a shallow
// one.
juce::ValueTree makeSlot (int index)
{
    juce::ValueTree slot (ids::effectSlot);
    slot.setProperty (ids::slotIndex, index, nullptr);
    juce::ValueTree params (ids::effectParams);
    params.setProperty (ids::wetDry, 0.5, nullptr);
    slot.appendChild (params, nullptr);
    return slot;
}

// A project as the processor builds it: pads, sequencer, groups, master and the effect roots.
struct MixCapture : ::testing::Test
{
    // The root comes first because the models below are built from it in order of declaration. A
    // ValueTree is a handle to shared data, so the tests can change the tree directly and the
    // models work on the same nodes.
    juce::ValueTree root { ids::projectState };
    tulo::PadManager pads { root };
    tulo::SequencerModel sequencer { root };
    tulo::MixesModel mixes { root };
    tulo::PadGroupModel groups { root };
    tulo::MasterStripModel master { root };
    FaderOnly engine;
    juce::ValueTree channelEffects { ids::channelEffects };
    juce::ValueTree masterEffects { ids::masterEffects };
    juce::ValueTree mixNode { ids::mix };

    MixCapture()
    {
        // The master fader is read from this engine, whose gain of 1 keeps the master neutral
        // until a test changes it.
        master.attachEngine (&engine);
        root.appendChild (channelEffects, nullptr);
        root.appendChild (masterEffects, nullptr);
    }

    void define()
    {
        // The MixModel is a temporary, but what it writes stays in mixNode, which refers to the
        // same data.
        MixModel (mixNode).defineMix (pads, sequencer, channelEffects, masterEffects, &groups, &master);
    }

    int countOf (const juce::Identifier& type) const
    {
        int count = 0;
        for (const auto& child : mixNode)
            count += child.hasType (type) ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F (MixCapture, NeutralProjectCapturesOnlyThePads)
{
    // The group gets a name but keeps its strip at rest, so the 32 pad entries must remain the
    // only children.
    groups.setGroupName (4, "Named only"); // a name is not a strip
    define();

    EXPECT_EQ (mixNode.getNumChildren(), 32);
    EXPECT_EQ (countOf (ids::padMix), 32);

    const auto pad7 = mixNode.getChild (7);
    EXPECT_EQ (static_cast<int> (pad7[ids::index]), 7);
    EXPECT_EQ (pad7.getNumProperties(), 21); // the index and twenty captured values
    EXPECT_TRUE (pad7[ids::volume].isDouble());
    EXPECT_TRUE (pad7[ids::padMuted].isBool());
    EXPECT_TRUE (pad7[ids::chebyshevPreset].isInt());
    EXPECT_TRUE (pad7[ids::decayTime].isInt());
    // The fader is written even at its default of 1, whereas a gain that was never set leaves no
    // property.
    EXPECT_TRUE (pad7[ids::stripFader].equalsWithSameType (1.0));
    EXPECT_FALSE (pad7.hasProperty (ids::stripGain));
}

TEST_F (MixCapture, CaptureTakesPadValuesClampedAndSequencerSwitches)
{
    auto* pad3 = pads.getPadParametersByIndex (3);
    pad3->setVolume (0.25f);
    pad3->setDecayTime (12);
    // Writing to the pad's tree goes around the setters, so out-of-range values reach the capture:
    // 10 comes out as 3.9810717 and NaN as 0.
    juce::ValueTree (pad3->getTree()).setProperty (ids::stripFader, 10.0, nullptr);
    juce::ValueTree (pad3->getTree()).setProperty (ids::stripEqLow, std::numeric_limits<double>::quiet_NaN(), nullptr);
    sequencer.setPadMuted (3, true);
    sequencer.setPadSoloed (5, true);

    define();
    const MixModel mix (mixNode);

    EXPECT_EQ (static_cast<double> (mix.getPadMixProperty (3, ids::volume, 0)), static_cast<double> (0.25f));
    EXPECT_EQ (static_cast<int> (mix.getPadMixProperty (3, ids::decayTime, 0)), 12);
    EXPECT_EQ (mix.getPadStripFader (3), 3.9810717f);
    EXPECT_EQ (mix.getPadStripEqLow (3), 0.0f);
    EXPECT_TRUE (static_cast<bool> (mix.getPadMixProperty (3, ids::padMuted, false)));
    EXPECT_TRUE (static_cast<bool> (mix.getPadMixProperty (5, ids::padSoloed, false)));
    // The fallback passed here is true, so a false result proves that the switch was stored for
    // pad 4 and not merely missing.
    EXPECT_FALSE (static_cast<bool> (mix.getPadMixProperty (4, ids::padSoloed, true)));
}

TEST_F (MixCapture, GroupsAndMasterAreCapturedOnlyWhenNotNeutral)
{
    // Even without a master node the strip is captured, since the fader of 0.5 sits in the engine
    // and the other kinds read as defaults.
    root.removeChild (root.getChildWithName (ids::master), nullptr);
    engine.gain = 0.5f;
    groups.setGroupStripParam (6, 1, 3.0f);

    define();
    const MixModel mix (mixNode);

    ASSERT_EQ (countOf (ids::masterMix), 1);
    tulo::ChannelStripSettings expectedMaster;
    expectedMaster.set (tulo::StripField::fader, 0.5f);
    EXPECT_EQ (mix.readMasterMixStrip(), expectedMaster);

    ASSERT_EQ (countOf (ids::groupMix), 1);
    const auto groupMix = mix.findGroupMix (6);
    // One changed kind makes the group worth capturing, and then all seven are written, so the
    // fader reads back as 1 although it was never set.
    EXPECT_EQ (groupMix.getNumProperties(), 8); // the index and all seven kinds
    EXPECT_EQ (mix.readGroupMixStrip (6).get (tulo::StripField::eqHi), 3.0f);
    EXPECT_EQ (mix.readGroupMixStrip (6).get (tulo::StripField::fader), 1.0f);
    EXPECT_FALSE (mix.findGroupMix (7).isValid());
}

TEST_F (MixCapture, ChainCopiesHoldOnlyEffectSlots)
{
    auto padChain = juce::ValueTree (ids::effectChain);
    padChain.appendChild (makeSlot (0), nullptr);
    // A child that is not an effect slot sits between the two slots, so the copy has to filter by
    // type: slot 1 is child 2 in the source but child 1 in the copy.
    padChain.appendChild (juce::ValueTree (ids::effectPresets), nullptr);
    padChain.appendChild (makeSlot (1), nullptr);
    juce::ValueTree (pads.getPadParametersByIndex (12)->getTree()).appendChild (padChain, nullptr);

    // Pad 13 has a chain without slots and must add no entry.
    juce::ValueTree (pads.getPadParametersByIndex (13)->getTree()).appendChild (juce::ValueTree (ids::effectChain), nullptr);

    // Channels 0 and 33 are outside the accepted range, so only channel 2 is copied. Together with
    // pad 12 and the master this makes the three entries counted below.
    for (const int channel : { 0, 33, 2 })
    {
        juce::ValueTree chain (ids::channelChain);
        chain.setProperty (ids::channelIndex, channel, nullptr);
        chain.appendChild (makeSlot (0), nullptr);
        channelEffects.appendChild (chain, nullptr);
    }
    masterEffects.appendChild (makeSlot (0), nullptr);

    define();

    ASSERT_EQ (countOf (ids::mixFx), 3);
    const auto padFx = mixNode.getChildWithName (ids::mixFx);
    EXPECT_EQ (padFx[ids::fxTarget].toString(), "pad");
    EXPECT_EQ (static_cast<int> (padFx[ids::index]), 12);
    ASSERT_EQ (padFx.getNumChildren(), 2);
    EXPECT_TRUE (padFx.getChild (1).isEquivalentTo (padChain.getChild (2)));
    // Comparing two ValueTrees with the plain operators asks whether they share one node, while
    // isEquivalentTo compares content; the copy has to match in content without sharing.
    EXPECT_NE (padFx.getChild (1).getChild (0), padChain.getChild (2).getChild (0)); // a deep copy

    // Entries are written in a fixed order, with pads first, then channels, then the master as the
    // last child.
    const auto channelFx = mixNode.getChild (mixNode.indexOf (padFx) + 1);
    EXPECT_EQ (channelFx[ids::fxTarget].toString(), "channel");
    EXPECT_EQ (static_cast<int> (channelFx[ids::index]), 2);

    const auto masterFx = mixNode.getChild (mixNode.getNumChildren() - 1);
    EXPECT_EQ (masterFx[ids::fxTarget].toString(), "master");
    EXPECT_EQ (static_cast<int> (masterFx[ids::index]), 0);
}

TEST (MixModel, StripAccessorsClampOnWriteAndDefaultOnRead)
{
    MixModel mix (juce::ValueTree (ids::mix));

    // Reading an entry that does not exist gives the default strip and creates no child, as the
    // child count further down confirms.
    EXPECT_EQ (mix.readStrip (2), tulo::ChannelStripSettings {});
    EXPECT_EQ (mix.readMasterMixStrip(), tulo::ChannelStripSettings {});
    EXPECT_EQ (mix.readGroupMixStrip (3), tulo::ChannelStripSettings {});

    mix.setPadStripFader (2, 7.0f);
    mix.setPadStripComp (2, -1.0f);
    mix.setPadStripEqHi (2, 40.0f);
    mix.setPadStripEqHiMid (2, std::numeric_limits<float>::quiet_NaN());
    mix.setPadStripEqLoMid (2, -5.0f);
    mix.setPadStripEqLow (2, -13.0f);

    const auto strip = mix.readStrip (2);
    // The values stand in kind order, gain first and fader last. The gain was not written and
    // stays 0, 40 becomes 12, NaN becomes 0, -5 fits, -13 becomes -12, the compressor's -1 becomes
    // 0 and the fader's 7 becomes 3.9810717.
    EXPECT_EQ (strip.values, (std::array<float, 7> { 0.0f, 12.0f, 0.0f, -5.0f, -12.0f, 0.0f, 3.9810717f }));
    EXPECT_EQ (mix.getTree().getNumChildren(), 1);

    tulo::ChannelStripSettings wild;
    wild.values = { 99.0f, -99.0f, 1.0f, 2.0f, 3.0f, 5.0f, 1.0f };
    mix.setMasterMixStrip (wild);
    // A second write has to reuse the master entry; a duplicate would raise the count from 2 to 3.
    mix.setMasterMixStrip (wild);
    EXPECT_EQ (mix.getTree().getNumChildren(), 2);
    EXPECT_EQ (mix.readMasterMixStrip().values, (std::array<float, 7> { 24.0f, -12.0f, 1.0f, 2.0f, 3.0f, 1.0f, 1.0f }));
    EXPECT_TRUE (mix.findMasterMix()[ids::stripFader].equalsWithSameType (1.0)); // defaults are written too
}

TEST (MixesModel, IdentitiesCountTheScratchSoFindMixNeverConfusesThem)
{
    juce::ValueTree root (ids::projectState);
    tulo::MixesModel mixes (root);
    auto node = root.getChildWithName (ids::mixes);
    EXPECT_EQ (mixes.recomputeNextMixId(), 1);

    for (const int id : { 1, 2, 5 })
    {
        juce::ValueTree mix (ids::mix);
        mix.setProperty (ids::mixId, id, nullptr);
        node.appendChild (mix, nullptr);
    }
    EXPECT_EQ (mixes.recomputeNextMixId(), 6);

    juce::ValueTree scratch (ids::mixScratch);
    // The scratch takes id 6, the very id that was next when only the mixes 1, 2 and 5 were
    // counted. The counter has to move on to 7, or the next mix would share an id with the scratch
    // and findMix could return the wrong node.
    scratch.setProperty (ids::mixId, 6, nullptr);
    scratch.setProperty (ids::abTargetMixId, 2, nullptr);
    node.appendChild (scratch, nullptr);

    mixes.rebuild();
    EXPECT_EQ (mixes.nextMixId, 7);
    EXPECT_EQ (mixes.getNumMixes(), 3);
    EXPECT_EQ (mixes.findMix (6), scratch);
    EXPECT_EQ (mixes.findMix (5)[ids::mixId], juce::var (5));
    EXPECT_FALSE (mixes.findMix (9).isValid());

    // The next defined mix takes a fresh id, and both stay findable.
    juce::ValueTree fresh (ids::mix);
    fresh.setProperty (ids::mixId, mixes.nextMixId++, nullptr);
    node.appendChild (fresh, nullptr);
    EXPECT_EQ (mixes.findMix (7), fresh);
    EXPECT_EQ (mixes.findMix (6), scratch);
}

namespace
{
/** A pool of stored mixes with the given identities, in order, and optionally an alternate
    between them. */
struct MixPoolFixture : ::testing::Test
{
    juce::ValueTree root { ids::projectState };
    tulo::MixesModel mixes { root };

    // The returned handle refers to the node now in the pool, so a caller can still set properties
    // on it or compare it by identity.
    juce::ValueTree add (const juce::Identifier& type, int id)
    {
        juce::ValueTree node (type);
        node.setProperty (ids::mixId, id, nullptr);
        mixes.appendMix (node);
        return node;
    }
};
} // namespace

TEST_F (MixPoolFixture, PositionsCountOnlyStoredMixesAndTheScratchIsFoundOnlyAsAScratch)
{
    add (ids::mix, 4);
    const auto scratch = add (ids::mixScratch, 9);
    add (ids::mix, 7);
    add (ids::mixScratch, 11); // a second alternate is never the one that counts

    // The children are mix 4, scratch 9, mix 7 and scratch 11. Mix 7 is the third child but has
    // position 1, and a scratch id has no position at all.
    EXPECT_EQ (mixes.indexOfMix (4), 0);
    EXPECT_EQ (mixes.indexOfMix (7), 1);
    EXPECT_EQ (mixes.indexOfMix (9), -1);
    EXPECT_EQ (mixes.indexOfMix (5), -1);

    EXPECT_EQ (mixes.findScratch (9), scratch);
    EXPECT_FALSE (mixes.findScratch (4).isValid());
    EXPECT_EQ (mixes.firstScratch(), scratch);

    // One call removes just the first scratch: id 9 goes, while 11 stays and becomes the one the
    // next call removes.
    mixes.discardAlternate();
    EXPECT_FALSE (mixes.findMix (9).isValid());
    EXPECT_EQ (mixes.getNumMixes(), 2);
    EXPECT_EQ (mixes.getMixesTree().getNumChildren(), 3);

    mixes.discardAlternate();
    mixes.discardAlternate(); // none left: nothing happens
    EXPECT_EQ (mixes.getMixesTree().getNumChildren(), 2);
}

TEST_F (MixPoolFixture, DisplayNamesPreferTheNameThenTheIndexThenThePosition)
{
    juce::ValueTree plain (ids::mix);
    EXPECT_EQ (tulo::MixesModel::mixDisplayName (plain, 2), "Mix 3");

    // The stored index is counted from 0 and wins over the position passed in, so 6 is shown as 7.
    plain.setProperty (ids::index, 6, nullptr);
    EXPECT_EQ (tulo::MixesModel::mixDisplayName (plain, 2), "Mix 7");

    plain.setProperty (ids::mixName, "Verse", nullptr);
    EXPECT_EQ (tulo::MixesModel::mixDisplayName (plain, 2), "Verse");

    plain.setProperty (ids::mixName, "", nullptr); // an empty name is still the name
    EXPECT_EQ (tulo::MixesModel::mixDisplayName (plain, 2), "");

    juce::ValueTree huge (ids::mix);
    // Adding 1 to the largest int would overflow, so the sum has to be formed in a wider type to
    // give 2147483648.
    huge.setProperty (ids::index, std::numeric_limits<int>::max(), nullptr);
    EXPECT_EQ (tulo::MixesModel::mixDisplayName (huge, 0), "Mix 2147483648");
}

TEST_F (MixPoolFixture, SelectingAPositionWritesTheIdentityAndNameOrLeavesTheOutputs)
{
    // The scratch is put first so that child indices and mix positions differ: position 0 has to
    // give mix 3.
    add (ids::mixScratch, 30);
    add (ids::mix, 3);
    add (ids::mix, 8).setProperty (ids::mixName, "Chorus", nullptr);
    juce::ValueTree unnumbered (ids::mix);
    mixes.appendMix (unnumbered);

    int id = -5;
    juce::String name ("untouched");
    // With three stored mixes, 3 is the first position past the end. A failed selection must not
    // touch the outputs, so the values set above have to survive.
    for (const auto position : { -1, 3, 40 })
    {
        EXPECT_FALSE (mixes.selectMixAt (position, id, name)) << position;
        EXPECT_EQ (id, -5);
        EXPECT_EQ (name, "untouched");
    }

    ASSERT_TRUE (mixes.selectMixAt (0, id, name));
    EXPECT_EQ (id, 3);
    EXPECT_EQ (name, "Mix 1");
    ASSERT_TRUE (mixes.selectMixAt (1, id, name));
    EXPECT_EQ (id, 8);
    EXPECT_EQ (name, "Chorus");
    ASSERT_TRUE (mixes.selectMixAt (2, id, name));
    // A mix without an id still counts as a position and is reported with id 0.
    EXPECT_EQ (id, 0);
    EXPECT_EQ (name, "Mix 3"); // no name, no index, at position 2
}

TEST_F (MixPoolFixture, SteppingWrapsAtBothEndsAndSkipsTheScratch)
{
    EXPECT_EQ (mixes.steppedMixId (0, 1), 0);
    EXPECT_EQ (mixes.steppedMixId (4, -1), 0);

    add (ids::mix, 4);
    add (ids::mixScratch, 5);
    add (ids::mix, 6);
    add (ids::mix, 9);

    struct Row
    {
        int from;
        int delta;
        int to;
    };
    // The stored order is 4, 6, 9 and positions wrap modulo 3: from 6 by 4 is position 1 + 4 = 5,
    // which wraps to 2 and gives 9, and from 4 by -7 also ends at 2. Ids 0, 5 and 77 belong to no
    // stored mix, 5 being the scratch, so they lead to the first mix whatever the direction.
    for (const auto& row : { Row { 4, -1, 9 }, Row { 9, 1, 4 }, Row { 4, 1, 6 }, Row { 6, -1, 4 }, Row { 6, 4, 9 },
                             Row { 4, -7, 9 }, Row { 0, 1, 4 }, Row { 5, -1, 4 }, Row { 77, 1, 4 } })
        EXPECT_EQ (mixes.steppedMixId (row.from, row.delta), row.to) << row.from << " by " << row.delta;

    mixes.removeMix (mixes.findMix (6));
    mixes.removeMix (mixes.findMix (9));
    EXPECT_EQ (mixes.steppedMixId (4, -1), 4); // one mix: every step stays on it
}
