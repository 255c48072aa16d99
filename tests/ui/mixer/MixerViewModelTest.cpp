/*
 * Drives the mixer view-model against real state models that share one project tree, changing
 * state through the models and reading the result back through the view-model. The fixture wires
 * the models in as services and records the listener's calls, so tests can check which notices
 * come and in what order. Some notices arrive at once, but those of a machine bank switch come
 * through the message loop, so tests pump it before reading them. Tests of notices first drain and
 * clear whatever their setup caused, or old calls would be counted with the new ones.
 */
#include "ui/mixer/MixerViewModel.h"

#include "edit/ChainTrees.h"
#include "effects/ChainTestSupport.h"
#include "state/Identifiers.h"
#include "state/MasterStripModel.h"
#include "state/PadGroupModel.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "ui/mixer/BankNoticeCounter.h"

#include <gtest/gtest.h>

using namespace tulo;

namespace tulo
{
/** Found by the comparisons of strip lists. */
static bool operator== (const MixerStripRef& a, const MixerStripRef& b) { return a.kind == b.kind && a.index == b.index; }
} // namespace tulo

namespace
{
/** Every call in order: "changed", "reset" or "bank n". */
struct RecordingListener : MixerViewModel::Listener
{
    void mixerChanged() override { calls.add ("changed"); }
    void mixerReset() override { calls.add ("reset"); }
    void bankChanged (int bank) override { calls.add ("bank " + juce::String (bank)); }

    // Tests join this with commas and compare the whole text, which pins down the number and order
    // of calls as well as their content.
    juce::StringArray calls;
};

/** The view-model over a fresh project's real models, with a listener attached. */
struct MixerViewModelOverProject : ::testing::Test
{
    MixerViewModelOverProject()
    {
        model = std::make_unique<MixerViewModel> (services());
        model->addListener (&listener);
    }

    ~MixerViewModelOverProject() override { model->removeListener (&listener); }

    // Everything handed over points into the fixture, so the view-model must not outlive the
    // fixture's other members.
    MixerViewModel::Services services()
    {
        MixerViewModel::Services s;
        s.padManager = &pads;
        s.groupModel = &groups;
        s.mixModel = &master;
        s.sequencerModel = &sequencer;
        // The tree is looked up anew at each call, so a chain replaced in mid-test is found. The
        // cast relies on the target enum having the same numbers as the kinds of ChainTrees.
        s.chainTreeFor = [this] (EffectChainTarget target, int index)
        { return chains.chainTree (static_cast<int> (target), index); };
        s.projectState = project;
        return s;
    }

    PadParameters& pad (int index) { return *pads.getPadParametersByIndex (index); }
    void load (int index) { pad (index).assignSampleId ("test:" + juce::String (index)); }

    /** Every pad in a group of its own (fresh pads share the groups of their channels). */
    void separateGroups()
    {
        // Pads count from 0 but groups from 1, so pad 2 lands in group 3 and pad 31 in group 32.
        for (int index = 0; index < numPads; ++index)
            pad (index).setMixGroup (index + 1);
    }

    std::vector<MixerStripRef> refs() { return model->stripTargets().refs; }

    // Members are built in this order: the tree comes first because the models are constructed
    // from it, and the chains follow the pads whose address they take.
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    PadGroupModel groups { project };
    MasterStripModel master { project };
    SequencerModel sequencer { project };
    ChainTrees chains { project, &pads, nullptr };
    RecordingListener listener;
    // Declared last so that it is destroyed first, while the listener and the models it was given
    // still exist.
    std::unique_ptr<MixerViewModel> model;
};

// Equality compares the index too, so a master strip matches only if the view-model also gives it
// -1.
constexpr MixerStripRef masterRef { MixerStripRef::master, -1 };
MixerStripRef padRef (int index) { return { MixerStripRef::pad, index }; }
MixerStripRef groupRef (int index) { return { MixerStripRef::group, index }; }
} // namespace

TEST_F (MixerViewModelOverProject, TheStripListHoldsWhatTheViewShowsAndCountsTheRest)
{
    // A group with two pads counts as in use and would add a strip of its own to the lists
    // expected below.
    separateGroups();
    auto list = model->stripTargets();
    EXPECT_EQ (list.refs, std::vector<MixerStripRef> { masterRef }) << "a new project: the master only";
    EXPECT_EQ (list.hiddenChannelCount, 0);
    EXPECT_FALSE (list.anySoloed);

    // With eight pads to a bank, pad 3 lies in bank 0 and pad 12 in bank 1, so the view of bank 0
    // shows one and counts the other as hidden.
    load (3);
    load (12);
    model->setBankView (0);
    list = model->stripTargets();
    EXPECT_EQ (list.refs, (std::vector<MixerStripRef> { masterRef, padRef (3) }));
    EXPECT_EQ (list.hiddenChannelCount, 1);

    model->setBankView (MixerViewModel::groupsView);
    list = model->stripTargets();
    EXPECT_EQ (list.refs, std::vector<MixerStripRef> { masterRef }) << "no pads in the groups view";
    EXPECT_EQ (list.hiddenChannelCount, 2);

    model->setBankView (MixerViewModel::allPadsView);
    EXPECT_EQ (refs(), (std::vector<MixerStripRef> { masterRef, padRef (3), padRef (12) }));

    sequencer.setPadSoloed (20, true); // even an unloaded pad's solo silences the rest
    EXPECT_TRUE (model->stripTargets().anySoloed);
    // Pad 3 is silenced without being muted, merely because it is not the soloed pad; the master
    // is exempt.
    EXPECT_TRUE (model->isStripSilenced (padRef (3), true));
    EXPECT_FALSE (model->isStripSilenced (masterRef, true));
}

TEST_F (MixerViewModelOverProject, AOnePadGroupShowsOnlyWithSettingsOrAnActiveEffectOfItsOwn)
{
    separateGroups();
    load (2);
    EXPECT_FALSE (model->isGroupInUse (3)) << "pad 2 alone in group 3, neutral";
    EXPECT_FALSE (model->isGroupInUse (9)) << "an empty group";

    groups.setGroupStripParam (3, 1, 2.5f);
    EXPECT_TRUE (model->isGroupInUse (3));
    EXPECT_EQ (refs(), (std::vector<MixerStripRef> { masterRef, groupRef (3), padRef (2) }));
    // Zero is the neutral value of this parameter, so writing it back takes the group's strip away
    // again.
    groups.setGroupStripParam (3, 1, 0.0f);
    EXPECT_FALSE (model->isGroupInUse (3));

    juce::ValueTree chain (ids::channelChain);
    chain.setProperty (ids::channelIndex, 3, nullptr);
    chain.appendChild (test::makeSlot (EffectType::gain, 21, 0, { { "gain", -6.0f } }), nullptr);
    chains.replaceChainTree (ChainTrees::groupKind, 3, chain);
    EXPECT_TRUE (model->isGroupInUse (3));
    EXPECT_TRUE (model->stripHasEffects (groupRef (3)));

    // The slot is reached through the chains again, not through the local tree, so the edit lands
    // in the very tree the view-model asks for.
    chains.chainTree (ChainTrees::groupKind, 3).getChild (0).setProperty (ids::bypass, true, nullptr);
    EXPECT_FALSE (model->isGroupInUse (3)) << "a bypassed effect is no effect";
    EXPECT_FALSE (model->stripHasEffects (groupRef (3)));

    // Pad 4 leaves group 5 and joins pad 2 in group 3. It has no sample, so membership alone
    // counts here, while pad 5 stays alone in group 6.
    pad (4).setMixGroup (3);
    EXPECT_TRUE (model->isGroupInUse (3)) << "two pads";
    EXPECT_EQ (model->groupPadCount (3), 2);
    EXPECT_TRUE (model->isPadInSharedGroup (4));
    EXPECT_FALSE (model->isPadInSharedGroup (5));

    // A group shows in a bank view when one of its pads lies in that bank.
    pad (12).setMixGroup (3);
    // Group 3 now holds pads 2, 4 and 12. Bank 1 covers pads 8 to 15 and so includes pad 12; bank
    // 2 covers 16 to 23 and has none of them.
    model->setBankView (1);
    EXPECT_TRUE (model->isStripVisible (groupRef (3)));
    model->setBankView (2);
    EXPECT_FALSE (model->isStripVisible (groupRef (3)));
}

TEST_F (MixerViewModelOverProject, AGroupIsMutedOnlyWholeButSoloedByOnePad)
{
    separateGroups();
    pad (6).setMixGroup (4); // out of group 7, into what pad 3 leaves
    for (const auto index : { 3, 4, 5 })
        pad (index).setMixGroup (7);
    // The mute results below mean something only if the group holds exactly pads 3, 4 and 5, so a
    // wrong count stops the test here.
    ASSERT_EQ (model->groupPadCount (7), 3);

    sequencer.setPadMuted (3, true);
    sequencer.setPadMuted (4, true);
    EXPECT_FALSE (model->isStripMuted (groupRef (7)));
    sequencer.setPadMuted (5, true);
    EXPECT_TRUE (model->isStripMuted (groupRef (7)));
    sequencer.setPadMuted (4, false);
    EXPECT_FALSE (model->isStripMuted (groupRef (7)));

    EXPECT_FALSE (model->isStripSoloed (groupRef (7)));
    // Pads 3 and 5 are muted at this point and pad 4 is not; one soloed member is enough, whatever
    // the mutes say.
    sequencer.setPadSoloed (5, true);
    EXPECT_TRUE (model->isStripSoloed (groupRef (7)));
    EXPECT_TRUE (model->isStripSoloed (padRef (5)));
    EXPECT_FALSE (model->isStripMuted (groupRef (20))) << "an empty group is never muted";
    EXPECT_FALSE (model->isStripMuted (masterRef));
    EXPECT_FALSE (model->isStripSoloed (masterRef));
}

TEST_F (MixerViewModelOverProject, BankViewsClampFollowTheMachineAndSpeakOnlyOfChanges)
{
    // Numbers outside the banks go to the nearest one, 7 to 3 and -5 to 0, and the clamped bank is
    // also passed to the pad manager. The named views are not clamped.
    model->setBankView (7);
    EXPECT_EQ (model->getBankView(), 3);
    EXPECT_EQ (pads.getActiveBank(), 3);
    model->setBankView (-5);
    EXPECT_EQ (model->getBankView(), 0);
    EXPECT_EQ (pads.getActiveBank(), 0);
    model->setBankView (2);
    model->setBankView (MixerViewModel::groupsView);
    EXPECT_EQ (model->getBankView(), MixerViewModel::groupsView);
    EXPECT_EQ (pads.getActiveBank(), 2) << "the groups view leaves the machine's bank alone";
    // Lets the notices of the bank switches above arrive now, so that none turns up after the list
    // is cleared.
    test::pumpFor (50);

    listener.calls.clear();
    model->setBankView (MixerViewModel::groupsView);
    EXPECT_TRUE (listener.calls.isEmpty()) << "the same view again says nothing";

    // The machine switching banks moves a bank view with it.
    model->setBankView (2);
    listener.calls.clear();
    pads.setActiveBank (0);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return listener.calls.contains ("bank 0"); }));
    // The view itself moved from bank 2 to 0, so a change is reported ahead of the bank.
    EXPECT_EQ (listener.calls.joinIntoString (","), "changed,bank 0");
    EXPECT_EQ (model->getBankView(), 0);

    model->setBankView (MixerViewModel::allPadsView);
    listener.calls.clear();
    pads.setActiveBank (1);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return listener.calls.contains ("bank 1"); }));
    EXPECT_EQ (listener.calls.joinIntoString (","), "bank 1") << "all pads stays all pads";

    listener.calls.clear();
    // Selecting a pad outside the active bank switches the machine to that pad's bank: 17 / 8
    // gives bank 2.
    pads.selectPad (17);
    ASSERT_TRUE (test::pumpUntil ([&]
                                  { return ! listener.calls.isEmpty(); }));
    EXPECT_EQ (listener.calls.joinIntoString (","), "bank 2");
}

TEST_F (MixerViewModelOverProject, BankSwitchesQueuedTogetherSettleOnTheLastAndNoNoticeIsWrittenBack)
{
    model->setBankView (1);
    test::pumpFor (20);
    listener.calls.clear();
    // Created after the pump, so the switch to bank 1 is not among the notices it counts.
    test::BankNoticeCounter counter (pads, *model);

    // All three switches happen before the loop runs, so by the time the first notice is handled
    // the active bank is already 0. A view that followed the stale 2 and wrote it back would cause
    // a further switch and a fourth notice.
    for (const auto bank : { 2, 3, 0 })
        pads.setActiveBank (bank);
    // A fixed wait rather than a wait for a condition, because surplus notices can only be ruled
    // out by giving them time to arrive.
    test::pumpFor (100);

    EXPECT_EQ (counter.notices, 3) << "one notice for each switch, and no more";
    EXPECT_EQ (pads.getActiveBank(), 0);
    EXPECT_EQ (model->getBankView(), 0);
    EXPECT_EQ (listener.calls.joinIntoString (","), "changed,bank 0") << "the stale notices are dropped";
}

TEST_F (MixerViewModelOverProject, SegmentHitsAreSilentEverythingElseSpeaksAndAReloadSpeaksOnce)
{
    auto& segment = sequencer.getSegment (0);
    // Comes after the segment is fetched, so anything the fetch itself sets off is cleared away
    // too.
    test::pumpFor (20);
    listener.calls.clear();
    SequencerEvent hit;
    hit.eventPad = 4;
    hit.tick = 96;
    segment.addEvent (hit);
    EXPECT_TRUE (listener.calls.isEmpty()) << "a recorded hit does not wake the desk";

    // A ValueTree is a handle to shared data, so this edits the pad itself. Its listeners are
    // called during setProperty, which is why no pump is needed before the check.
    auto snare = pad (4).getTree();
    snare.setProperty (ids::padName, "Snare", nullptr);
    EXPECT_FALSE (listener.calls.isEmpty()) << "a pad rename does";
    EXPECT_EQ (model->stripName (padRef (4)), "Snare");

    listener.calls.clear();
    pads.reloadFromTree();
    // However many pads are reloaded, the listener hears one change followed by one reset.
    EXPECT_EQ (listener.calls.joinIntoString (","), "changed,reset");
}

TEST (MixerViewModel, DefaultGroupColoursRunThroughSixHuesAndShiftInRunsOfSix)
{
    EXPECT_EQ (defaultGroupColour (1), 0xffd82a2au);
    // Group numbers outside 1 to 32 take the colour of the nearest end.
    EXPECT_EQ (defaultGroupColour (0), defaultGroupColour (1));
    EXPECT_EQ (defaultGroupColour (-4), defaultGroupColour (1));
    EXPECT_EQ (defaultGroupColour (33), defaultGroupColour (32));
    EXPECT_EQ (defaultGroupColour (6), 0xff8a45c8u);

    // Groups 1, 7 and 13 each start a run of six and so share a base hue. Group 1 has equal green
    // and blue, hence hue 0, and the expected shift of 0.028 (about 10 degrees) cannot wrap round.
    const juce::Colour first (defaultGroupColour (1));
    const juce::Colour seventh (defaultGroupColour (7));
    EXPECT_EQ (seventh.getAlpha(), 255);
    EXPECT_NEAR (seventh.getHue(), first.getHue() + 0.028f, 0.01f) << "the hue moves on";
    EXPECT_GT (seventh.getPerceivedBrightness(), first.getPerceivedBrightness()) << "and the odd run is lighter";
    EXPECT_GT (seventh.getBrightness(), first.getBrightness());
    EXPECT_GE (seventh.getRed(), first.getRed());
    EXPECT_GT (seventh.getBlue(), first.getBlue());
    const juce::Colour thirteenth (defaultGroupColour (13));
    EXPECT_LT (thirteenth.getBrightness(), first.getBrightness()) << "the even run is darker";
    EXPECT_LT (thirteenth.getSaturation(), first.getSaturation()) << "and paler";
}

TEST_F (MixerViewModelOverProject, StripNamesNumbersAndGroupLabels)
{
    struct Row
    {
        MixerStripRef ref;
        const char* number;
    };
    // A pad's letter is its index divided by 8 and its digit the remainder plus one: 9 gives 1 and
    // 1, so B2, and 31 gives 3 and 7, so D8.
    for (const auto& row : { Row { padRef (0), "A1" }, Row { padRef (9), "B2" }, Row { padRef (31), "D8" },
                             Row { groupRef (12), "G12" }, Row { masterRef, "" } })
        EXPECT_EQ (MixerViewModel::stripNumberText (row.ref), row.number);

    EXPECT_EQ (model->stripName (masterRef), "Master");
    EXPECT_EQ (model->stripName (padRef (9)), "B2") << "nothing else names it";
    EXPECT_EQ (model->stripName (groupRef (4)), "Group 4");
    groups.setGroupName (4, "Drums");
    EXPECT_EQ (model->stripName (groupRef (4)), "Drums");
    EXPECT_EQ (model->groupLabel (4), "4 - Drums");
    // An unnamed group's label is the bare number, whereas its strip name would be "Group 5".
    EXPECT_EQ (model->groupLabel (5), "5");

    // A hosted instrument loads the pad and names it, "Instrument" when its plug-in is nameless.
    juce::ValueTree instrument (ids::padInstrument);
    instrument.appendChild (juce::ValueTree (ids::hostedPlugin), nullptr);
    auto withInstrument = pad (10).getTree();
    // Appending shares the node instead of copying it, so the plug-in name set later through the
    // local handle reaches the pad.
    withInstrument.appendChild (instrument, nullptr);
    EXPECT_TRUE (model->isPadLoaded (10));
    EXPECT_EQ (model->stripName (padRef (10)), "Instrument");
    instrument.getChild (0).setProperty (ids::pluginName, "Tulo Test Sine", nullptr);
    EXPECT_EQ (model->stripName (padRef (10)), "Tulo Test Sine");

    EXPECT_EQ (model->groupColour (2), defaultGroupColour (2));
    // A juce::var has no unsigned 32-bit form, so the colour is stored as an int with the same
    // bits and has to be read back as unsigned.
    groups.getOrCreateGroup (2).setProperty (ids::groupColour, (int) 0xff102030, nullptr);
    EXPECT_EQ (model->groupColour (2), 0xff102030u);
}

TEST (MixerViewModel, MissingServicesGiveNeutralAnswers)
{
    // Every pointer is null and the chain lookup is empty, so each query must check its service
    // before using it. The answers match an untouched project: only the master strip, full volume,
    // group 1 and default names and colours.
    MixerViewModel model { MixerViewModel::Services {} };
    EXPECT_EQ (model.stripTargets().refs.size(), 1u);
    EXPECT_FALSE (model.isPadLoaded (0));
    EXPECT_EQ (model.padVolume (0), 1.0f);
    EXPECT_EQ (model.padGroup (0), 1);
    EXPECT_FALSE (model.isStripMuted (padRef (0)));
    EXPECT_TRUE (model.stripValues (masterRef).isNeutral());
    EXPECT_EQ (model.stripName (groupRef (3)), "Group 3");
    EXPECT_EQ (model.groupColour (3), defaultGroupColour (3));
    EXPECT_FALSE (model.stripHasEffects (padRef (0)));
}
