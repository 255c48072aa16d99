/*
 * Exercises the undoable mixer commands: channel and group moves, strip and fader values, names,
 * mute and solo. A test prepares the models over one shared project tree, hands a command to the
 * history, and compares the models, the whole tree or the rendered level before and after undo.
 * Old values are mostly passed in when a command is built, so it has to be created from the state
 * it will be performed on. Commands with an invalid target are either refused, not created at all,
 * or succeed without changing anything, depending on the type.
 */
#include "PadEditFixture.h"
#include "UndoRoundTrip.h"
#include "edit/ChainTrees.h"
#include "edit/ChannelParamCommand.h"
#include "edit/MixerStripCommands.h"
#include "effects/ChainTestSupport.h"
#include "state/MasterStripModel.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/SequencerModel.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
// The fixture base is constructed before these members, so the project, pads and engine they bind
// to already exist.
struct MixerCommands : ::testing::Test, PadEditFixture
{
    // Reads the pad's present channel and group as the old values, so call it right before
    // performing. The callback counts how often the command reports a change to the groups.
    std::unique_ptr<ChannelParamCommand> move (int index, int newChannel, int newGroup)
    {
        const auto& live = pad (index).getLiveSnapshot();
        auto command = std::make_unique<ChannelParamCommand> (&pads, index, live.channelAssignment, newChannel, live.mixGroup, newGroup);
        command->setGroupServices (&groups, &chains, [this]
                                   { ++groupChanges; });
        return command;
    }

    /** Pad 0 and 1 in group 5, whose chain turns the level down by 12 dB. */
    void buildGroupFive()
    {
        // A further pad left in group 5 would count as a member, and the tests that expect the
        // group to disappear would never see it go.
        for (int index = 2; index < numPads; ++index) // fresh pads sit in the group of their channel
            if (pad (index).getLiveSnapshot().mixGroup.get() == 5)
                pad (index).setMixGroup (9);
        for (const auto index : { 0, 1 })
        {
            pad (index).setChannelAssignment (5);
            pad (index).setMixGroup (5);
        }
        groups.setGroupName (5, "Drums");
        juce::ValueTree chain (ids::channelChain);
        chain.setProperty (ids::channelIndex, 5, nullptr);
        chain.appendChild (makeSlot (EffectType::gain, 11, 0, { { "gain", -12.0f } }), nullptr);
        // With a gain of -12 dB in the chain, a test can hear whether the group's chain is in the
        // signal path.
        chains.replaceChainTree (ChainTrees::groupKind, 5, chain);
    }

    PadGroupModel groups { project };
    MasterStripModel masterStrip { project };
    MixesModel mixes { project };
    SequencerModel sequencer { project };
    ChainTrees chains { project, &pads, &engine };
    int groupChanges = 0;
};
} // namespace

TEST_F (MixerCommands, ChannelFilterVoicingTable)
{
    // Expected voicing per channel. The flags are bypass flags, so false means the filter is in
    // use.
    struct Row
    {
        int channel;
        bool ssm;
        bool cheby;
        int preset;
    };
    // Channels 1 and 2 use the SSM filter, and 3 to 6 use the Chebyshev filter with presets 1 to
    // 4. Channels 7, 0 and 32 bypass both and keep preset 1. Cutoff, resonance and envelope amount
    // are the same in all rows.
    for (const auto& row : { Row { 1, false, true, 1 }, Row { 2, false, true, 1 }, Row { 3, true, false, 1 }, Row { 4, true, false, 2 },
                             Row { 5, true, false, 3 }, Row { 6, true, false, 4 }, Row { 7, true, true, 1 }, Row { 0, true, true, 1 },
                             Row { 32, true, true, 1 } })
    {
        const auto voicing = channelFilterVoicing (row.channel);
        EXPECT_EQ (voicing.ssm2044Bypass, row.ssm) << row.channel;
        EXPECT_EQ (voicing.chebyshevBypass, row.cheby) << row.channel;
        EXPECT_EQ (voicing.chebyshevPreset, row.preset) << row.channel;
        EXPECT_FLOAT_EQ (voicing.filterCutoff, 500.0f);
        EXPECT_FLOAT_EQ (voicing.filterResonance, 3.2f);
        EXPECT_FLOAT_EQ (voicing.filterEnvAmount, 100.0f);
    }
}

TEST_F (MixerCommands, TheLastPadLeavingGroupFiveRemovesItsTreeAndChainAndUndoBringsBothBackAudibly)
{
    loadTone (0);
    buildGroupFive();
    // Set on the model and not through a command, so group 5 keeps its tree and chain although
    // just one pad is left in it.
    pad (1).setMixGroup (6); // pad 0 is the last one in group 5
    pad (1).setChannelAssignment (6);
    const auto quiet = hitAndMeasure (0);
    // A deep copy is needed, as a plain ValueTree copy would follow the later changes and always
    // compare equal.
    const auto before = project.createCopy();

    auto command = move (0, 7, 7);
    // The history takes over the released command. This pointer is kept only to ask it which group
    // it removed.
    auto* raw = command.get();
    ASSERT_TRUE (history.perform (command.release(), 0, "Pad Group"));
    EXPECT_EQ (raw->getRemovedGroup(), 5);
    EXPECT_FALSE (groups.findGroup (5).isValid());
    EXPECT_EQ (chains.chainTree (ChainTrees::groupKind, 5).getNumChildren(), 0) << "the group's chain is emptied";
    EXPECT_EQ (groupChanges, 1);

    ASSERT_TRUE (history.undo());
    // The callback runs on undo as well as on perform, which takes the count from 1 to 2.
    EXPECT_EQ (groupChanges, 2);
    EXPECT_TRUE (project.isEquivalentTo (before)) << project.toXmlString();
    EXPECT_EQ (groups.getGroupDisplayName (5), "Drums");
    const auto restored = hitAndMeasure (0);
    EXPECT_NEAR (toDecibels (restored), toDecibels (quiet), 0.5) << "the chain plays again: still 12 dB down";

    pad (0).setMixGroup (8); // the same pad outside any chain: the gain is gone
    // Leaving the chain should give back about 12 dB. The check asks for more than 10 to leave
    // room for measuring differences.
    EXPECT_GT (toDecibels (hitAndMeasure (0)), toDecibels (quiet) + 10.0f);
}

// When the last pad leaves, as in the test before, a group goes even if it has effects. With one
// pad remaining it goes only if its strip is neutral and its chain is empty.
TEST_F (MixerCommands, AGroupKeepsTwoPadsOrAStripButGoesWithOneNeutralPadAndNoEffects)
{
    buildGroupFive();
    groups.setGroupStripParam (5, 6, 0.8f);
    pad (2).setMixGroup (5); // three pads: one leaves, two stay

    // Pads 0 and 1 remain, and two members are enough to keep the group.
    ASSERT_TRUE (history.perform (move (2, 9, 9).release(), 2, "Pad Group"));
    EXPECT_TRUE (groups.findGroup (5).isValid());
    ASSERT_TRUE (history.perform (move (1, 9, 9).release(), 1, "Pad Group"));
    EXPECT_TRUE (groups.findGroup (5).isValid()) << "one pad stays, the fader is 0.8";

    // Takes away what kept the group: the fader returns to its neutral 1.0 and the chain loses its
    // slots. Pad 1 then rejoins, so that its next move again leaves pad 0 alone.
    groups.setGroupStripParam (5, 6, 1.0f);
    chains.replaceChainTree (ChainTrees::groupKind, 5, juce::ValueTree (ids::channelChain));
    pad (1).setMixGroup (5);
    ASSERT_TRUE (history.perform (move (1, 9, 9).release(), 1, "Pad Group"));
    EXPECT_FALSE (groups.findGroup (5).isValid()) << "one pad, neutral strip, empty chain";
}

TEST_F (MixerCommands, ChannelFourVoicingIsUndoneToTheFilterBeforeTheFirstPerformAcrossCycles)
{
    auto& p = pad (3);
    p.setChannelAssignment (1);
    p.setMixGroup (1);
    // These values differ from the voicing of channel 4, which bypasses the SSM filter and sets
    // cutoff 500 and preset 2, so a filter that is not restored shows up in the comparison.
    p.setSsm2044Bypass (false);
    p.setFilterCutoff (820.0f);
    p.setChebyshevPreset (0);
    const auto before = p.getTree().createCopy();

    auto command = move (3, 4, 4);
    command->setApplyChannelVoicing (true);
    ASSERT_TRUE (history.perform (command.release(), 3, "Channel Assign"));
    // Each pass starts in the performed state, undoes and redoes. If a redo saved the voiced
    // filter as the old one, the next pass would no longer match the copy.
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        EXPECT_EQ (p.getLiveSnapshot().chebyshevPreset.get(), 2);
        EXPECT_TRUE (p.getLiveSnapshot().ssm2044Bypass.get());
        EXPECT_FALSE (p.getLiveSnapshot().chebyshevBypass.get());
        EXPECT_FLOAT_EQ (p.getLiveSnapshot().filterCutoff, 500.0f);
        ASSERT_TRUE (history.undo());
        EXPECT_TRUE (p.getTree().isEquivalentTo (before)) << cycle;
        ASSERT_TRUE (history.redo());
    }
}

// A slot belongs to a bank's multi mode and is no pad of its own, so moving it changes channel and
// group but skips the voicing and the removal of groups.
TEST_F (MixerCommands, AChangeBySlotNeverTouchesFilterOrGroups)
{
    buildGroupFive();
    pads.getBankMultiMode (0)->applyState (BankMultiMode::makeMultiPitchState (pad (0), 0, 0));
    auto* instance = pads.getBankMultiMode (0)->getInstance (1);
    ASSERT_NE (instance, nullptr);
    const auto cutoff = instance->getLiveSnapshot().filterCutoff.get();

    // The arguments after the pads are bank 0, slot 1, old and new channel 1 and 4, then old and
    // new group 5 and 7.
    auto command = std::make_unique<ChannelParamCommand> (&pads, 0, 1, 1, 4, 5, 7);
    command->setGroupServices (&groups, &chains, [this]
                               { ++groupChanges; });
    // Voicing is requested and the group services are set on purpose: the cutoff stays as it was,
    // group 5 survives and the callback is not called.
    command->setApplyChannelVoicing (true);
    ASSERT_TRUE (history.perform (command.release(), -1, "Channel Assign"));
    EXPECT_EQ (instance->getLiveSnapshot().channelAssignment.get(), 4);
    EXPECT_EQ (instance->getLiveSnapshot().mixGroup.get(), 7);
    EXPECT_FLOAT_EQ (instance->getLiveSnapshot().filterCutoff, cutoff);
    EXPECT_TRUE (groups.findGroup (5).isValid());
    EXPECT_EQ (groupChanges, 0);

    // Slot 8 or a bank out of range resolve to nothing; the command still succeeds.
    const auto tree = project.createCopy();
    // Seven arguments address a slot within a bank, six address a pad by its index, here 40.
    EXPECT_TRUE (history.perform (new ChannelParamCommand (&pads, 0, 8, 1, 4, 1, 4), -1, "Channel Assign"));
    EXPECT_TRUE (history.perform (new ChannelParamCommand (&pads, 40, 1, 4, 1, 4), -1, "Channel Assign"));
    EXPECT_TRUE (project.isEquivalentTo (tree));
}

TEST_F (MixerCommands, StripParamsOfPadsGroupsAndTheMasterWithTheirLabels)
{
    // The first argument selects the target, 0 for a pad, 1 for a group and 2 for the master. The
    // second is the strip kind, where 1 is EQ Hi, 3 is EQ Lo-Mid, 4 is EQ Low and 6 is the fader.
    EXPECT_EQ (StripParamCommand::labelFor (0, 1), "Pad EQ Hi");
    EXPECT_EQ (StripParamCommand::labelFor (1, 4), "Group EQ Low");
    EXPECT_EQ (StripParamCommand::labelFor (2, 6), "Master Fader");
    EXPECT_EQ (StripParamCommand::labelFor (2, 3), "Master EQ Lo-Mid");
    EXPECT_TRUE (StripParamCommand::isMasterFader (2, 6));
    EXPECT_EQ (StripParamCommand::historyPad (0, 1, 1), 1);
    // The result -1 is the pad number these tests also use for steps that belong to no single pad,
    // such as group and master changes.
    EXPECT_EQ (StripParamCommand::historyPad (0, 1, 0), -1);

    auto padEq = std::make_unique<StripParamCommand> (&pads, &groups, &masterStrip, 0, 4, 1, 0.0f, 6.0f);
    expectUndoRoundTrip (history, project, std::move (padEq), 4, "Pad EQ Hi",
                         [&]
                         { EXPECT_FLOAT_EQ (pad (4).getLiveSnapshot().stripEqHi, 6.0f); });

    auto groupLow = std::make_unique<StripParamCommand> (&pads, &groups, &masterStrip, 1, 3, 4, 0.0f, -5.0f);
    expectUndoRoundTrip (history, project, std::move (groupLow), -1, "Group EQ Low",
                         [&]
                         { EXPECT_FLOAT_EQ (groups.getGroupStripParam (3, 4), -5.0f); });

    // Every master kind applies, the gain and the fader included.
    for (int kind = 0; kind < 7; ++kind)
    {
        // The old value is read from the model for each kind, and each step is undone before the
        // next, so no kind depends on another. The wanted values must lie within the kind's range,
        // because the check expects them back unclamped.
        const auto old = StripParamCommand::currentValue (&pads, &groups, &masterStrip, 2, 0, kind);
        const auto wanted = kind == 6 ? 0.5f : 0.25f;
        ASSERT_TRUE (history.perform (new StripParamCommand (&pads, &groups, &masterStrip, 2, 0, kind, old, wanted), -1,
                                      StripParamCommand::labelFor (2, kind)));
        EXPECT_FLOAT_EQ (masterStrip.getStripValue (kind), wanted) << kind;
        ASSERT_TRUE (history.undo());
        EXPECT_FLOAT_EQ (masterStrip.getStripValue (kind), old) << kind;
    }
}

TEST_F (MixerCommands, InvalidStripTargetsAreRefusedWithoutAStep)
{
    // Starting from an empty history lets canUndo show that not one of the refused commands left a
    // step.
    history.clear();
    const auto before = project.createCopy();
    struct Case
    {
        int target;
        int index;
        int kind;
    };
    // The limits differ by target. Pads run from 0 to 31 and have no kind 0, groups run from 1 to
    // 32, and the master takes kinds 0 to 6. Target 3 does not exist.
    for (const auto& c : { Case { 0, 2, 0 }, Case { 0, 32, 1 }, Case { 0, -1, 1 }, Case { 1, 0, 1 }, Case { 1, 33, 1 }, Case { 3, 0, 1 },
                           Case { 2, 0, 7 }, Case { 0, 2, -1 } })
        EXPECT_FALSE (history.perform (new StripParamCommand (&pads, &groups, &masterStrip, c.target, c.index, c.kind, 0.0f, 3.0f), -1, "Strip"))
            << c.target << " " << c.index << " " << c.kind;
    // A master target needs the master model. Without it the command is refused like an invalid
    // index.
    EXPECT_FALSE (history.perform (new StripParamCommand (&pads, &groups, nullptr, 2, 0, 1, 0.0f, 3.0f), -1, "Master EQ Hi"));
    EXPECT_FALSE (history.getUndoManager().canUndo());
    EXPECT_TRUE (project.isEquivalentTo (before));

    // Values out of range or not finite are clamped by kind.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // NaN turns into the neutral value of the kind, 0 dB for an EQ band here and 1.0 for the group
    // fader below, and the command still succeeds.
    ASSERT_TRUE (history.perform (new StripParamCommand (&pads, &groups, &masterStrip, 0, 2, 1, 0.0f, nan), 2, "Pad EQ Hi"));
    EXPECT_FLOAT_EQ (pad (2).getLiveSnapshot().stripEqHi, 0.0f);
    ASSERT_TRUE (history.perform (new StripParamCommand (&pads, &groups, &masterStrip, 0, 2, 6, 1.0f, 50.0f), 2, "Pad Fader"));
    // The fader's upper limit is +12 dB: 10^(12 / 20) is about 3.981, so 50 ends there.
    EXPECT_NEAR (pad (2).getLiveSnapshot().stripFader.get(), 3.981f, 0.001f);
    ASSERT_TRUE (history.perform (new StripParamCommand (&pads, &groups, &masterStrip, 1, 2, 6, 1.0f, nan), -1, "Group Fader"));
    EXPECT_FLOAT_EQ (groups.getGroupStripParam (2, 6), 1.0f);
}

TEST_F (MixerCommands, FaderKindsConvertTheirValues)
{
    // One value sent to a fader kind, with a reader for the pad property it ends up in and the
    // value expected there.
    struct Case
    {
        int kind;
        float value;
        const char* label;
        std::function<float()> read;
        float expected;
    };
    // A reference, so the readers see the pad as it is at each call. The cases share pad 2 and run
    // in order: the NaN for the Chebyshev preset meets the 4 left by the case before it, and so
    // its 0 is a real change.
    const auto& live = pad (2).getLiveSnapshot();
    // Whole-number kinds are rounded and limited: 6.7 becomes preset 4, the highest, 2.5 becomes 3
    // and 1.4 becomes 1. A decay of 1e20 does not fit an integer and gives 0, not the largest
    // value. Infinite brightness ends at 1.0, NaN cents at 0, and a plain 0.6 passes unchanged.
    const Case cases[] = {
        { 10, 6.7f, "Chebyshev", [&]
          { return (float) live.chebyshevPreset.get(); },
          4.0f },
        { 10, std::numeric_limits<float>::quiet_NaN(), "Chebyshev", [&]
          { return (float) live.chebyshevPreset.get(); },
          0.0f },
        { 3, 2.5f, "Attack", [&]
          { return (float) live.attackTime.get(); },
          3.0f },
        { 4, 1.0e20f, "Decay", [&]
          { return (float) live.decayTime.get(); },
          0.0f },
        { 11, std::numeric_limits<float>::infinity(), "Cheby Bright", [&]
          { return live.chebyshevBrightness.get(); },
          1.0f },
        { 12, std::numeric_limits<float>::quiet_NaN(), "Fine Pitch", [&]
          { return live.finePitchCents.get(); },
          0.0f },
        { 1, 0.6f, "Mix", [&]
          { return live.volume.get(); },
          0.6f },
        { 15, 1.4f, "Multi Type", [&]
          { return (float) live.multiFilterMode.get(); },
          1.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (FaderParamCommand::labelFor (c.kind), c.label);
        auto command = std::make_unique<FaderParamCommand> (&pads, 2, c.kind, c.read(), c.value);
        // JUCE's UndoManager adds up these sizes to decide when old steps are dropped, so the
        // number affects how far back undo reaches.
        EXPECT_EQ (command->getSizeInUnits(), 128);
        ASSERT_TRUE (history.perform (command.release(), 2, c.label));
        EXPECT_FLOAT_EQ (c.read(), c.expected) << c.kind << " " << c.value;
    }
    // A kind without a name of its own falls back to the general label.
    EXPECT_EQ (FaderParamCommand::labelFor (16), "Fader");

    // A value that is not finite never reaches a plain float property.
    pad (2).setPitch (3.0f);
    ASSERT_TRUE (history.perform (new FaderParamCommand (&pads, 2, 0, 3.0f, std::numeric_limits<float>::quiet_NaN()), 2, "Tune"));
    EXPECT_FLOAT_EQ (live.pitch, 3.0f);
}

// Cutoff and resonance change together in a single undo step, which keeps the label of the first
// kind. The caller supplies the old value for both, 500 and 3.2.
TEST_F (MixerCommands, AFaderCommandCanCarryASecondValue)
{
    auto command = std::make_unique<FaderParamCommand> (&pads, 6, 7, 500.0f, 900.0f);
    command->setSecond (8, 3.2f, 6.0f);
    expectUndoRoundTrip (history, project, std::move (command), 6, "Cutoff",
                         [&]
                         {
                             EXPECT_FLOAT_EQ (pad (6).getLiveSnapshot().filterCutoff, 900.0f);
                             EXPECT_FLOAT_EQ (pad (6).getLiveSnapshot().filterResonance, 6.0f);
                         });
}

TEST_F (MixerCommands, StripNamesOfPadsGroupsAndMixes)
{
    // The factory returns null when there is nothing to do or no target, so a rename without
    // effect never reaches the history. Pad 32, group 0 and a mix that is not stored count as no
    // target.
    EXPECT_EQ (StripNameCommand::create (0, 3, &mixes, &pads, &groups, ""), nullptr) << "the same (empty) name";
    pad (3).setPadName ("Kick");
    EXPECT_EQ (StripNameCommand::create (0, 3, &mixes, &pads, &groups, "Kick"), nullptr);
    EXPECT_EQ (StripNameCommand::create (0, 32, &mixes, &pads, &groups, "X"), nullptr);
    EXPECT_EQ (StripNameCommand::create (1, 0, &mixes, &pads, &groups, "X"), nullptr);
    EXPECT_EQ (StripNameCommand::create (2, 4, &mixes, &pads, &groups, "X"), nullptr) << "no such mix";
    EXPECT_EQ (StripNameCommand::labelFor (0), "Rename Pad");
    EXPECT_EQ (StripNameCommand::labelFor (1), "Rename Group");
    EXPECT_EQ (StripNameCommand::labelFor (2), "Rename Mix");
    EXPECT_EQ (StripNameCommand::labelFor (5), "Rename");

    expectUndoRoundTrip (history, project, StripNameCommand::create (0, 3, &mixes, &pads, &groups, "Snare"), 3, "Rename Pad",
                         [&]
                         { EXPECT_EQ (pad (3).getPadName(), "Snare"); });

    groups.setGroupStripParam (4, 6, 0.5f); // the group exists, without a name
    expectUndoRoundTrip (history, project, StripNameCommand::create (1, 4, &mixes, &pads, &groups, "Bus"), -1, "Rename Group",
                         [&]
                         { EXPECT_EQ (groups.getGroupDisplayName (4), "Bus"); });

    juce::ValueTree mix (ids::mix);
    mix.setProperty (ids::mixId, 4, nullptr);
    auto mixesTree = mixes.getMixesTree();
    mixesTree.appendChild (mix, nullptr);
    // The mix was appended straight to the tree, so the model is rebuilt before the command looks
    // for mix 4, which was still unknown further up.
    mixes.rebuild();
    expectUndoRoundTrip (history, project, StripNameCommand::create (2, 4, &mixes, &pads, &groups, "Chorus"), -1, "Rename Mix",
                         [&]
                         { EXPECT_EQ (mix.getProperty (ids::mixName).toString(), "Chorus"); });
}

TEST_F (MixerCommands, MuteAndSoloReadTheirOldStateAndAreLabelledByTheNewOne)
{
    EXPECT_EQ (MixerEditCommand::labelFor (0, true), "Mute Pad");
    EXPECT_EQ (MixerEditCommand::labelFor (0, false), "Unmute Pad");
    EXPECT_EQ (MixerEditCommand::labelFor (1, true), "Solo Pad");
    EXPECT_EQ (MixerEditCommand::labelFor (1, false), "Unsolo Pad");
    // Pad 32 is past the last pad, and kind 2 is neither mute (0) nor solo (1), so both give null.
    EXPECT_EQ (MixerEditCommand::create (0, &sequencer, 32, true), nullptr);
    EXPECT_EQ (MixerEditCommand::create (2, &sequencer, 1, true), nullptr);

    // The factory receives only the new state and reads the old one from the sequencer, so the
    // starting point is fixed before the command is created.
    sequencer.setPadSoloed (8, false);
    sequencer.setPadMuted (8, false);
    int changes = 0;
    auto mute = MixerEditCommand::create (0, &sequencer, 8, true);
    mute->onChanged = [&]
    { ++changes; };
    expectUndoRoundTrip (
        history, project, std::move (mute), 8, "Mute Pad",
        [&]
        { EXPECT_TRUE (sequencer.isPadMuted (8)); },
        &changes);
    // The round trip ends with the step undone, so the pad is unmuted again before solo is tried
    // on it.
    EXPECT_FALSE (sequencer.isPadMuted (8));

    expectUndoRoundTrip (history, project, MixerEditCommand::create (1, &sequencer, 8, true), 8, "Solo Pad",
                         [&]
                         { EXPECT_TRUE (sequencer.isPadSoloed (8)); });
}
