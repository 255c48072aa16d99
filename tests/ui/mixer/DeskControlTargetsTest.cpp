/*
 * These tests drive the mixer's registered controls as a controller would, by writing and reading
 * normalised values through the registry, and then check the models and the undo history. One
 * registrar offers fixed mute, solo and group-step buttons for pads and groups; the other offers
 * desk slots that ask a resolver which strip they stand for. The fixture joins both to the real
 * machine view and to a view-model over the same processor, so a write through the view shows up
 * when the view-model is read. Attach the button registrar before testing slot buttons, as the
 * slot tests do.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "edit/effects/EffectsController.h"
#include "state/PadGroupModel.h"
#include "state/SequencerModel.h"
#include "ui/machine/MixerDeskBinder.h"
#include "ui/mixer/DeskControlTargets.h"
#include "ui/mixer/MixerViewModel.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
using Tier = assignTargets::DeskTier;

/** The registrars over the processor's registry, their hooks reaching the real machine view
    and a view-model over the processor's models, as the machine view will wire them; the
    slot resolver reads the view-model's strip list with a scroll offset. */
struct DeskControlTargets : MachineViewFixture
{
    DeskControlTargets()
    {
        MixerViewModel::Services services;
        services.padManager = &p().getPadManager();
        services.groupModel = &p().getPadGroupModel();
        services.mixModel = &p().getMasterStripModel();
        services.sequencerModel = &p().getSequencerModel();
        services.chainTreeFor = [this] (EffectChainTarget target, int index)
        { return p().getEffectsController().chainTree (target, index); };
        // The groups tree sits directly under the project state, so its parent supplies the root
        // the view-model needs.
        services.projectState = p().getPadGroupModel().getGroupsTree().getParent();
        model = std::make_unique<MixerViewModel> (services);

        // The registrars under test stand in for the view's own.
        view->getMixerDeskBinder().getDeskButtonRegistrar().detach();
        // Both of the view's registrars are detached before a test attaches its own, as they serve
        // the same processor registry.
        view->getMixerDeskBinder().getDeskSlotRegistrar().detach();

        // Every pad alone in its group, so no group earns a strip unless a test says so.
        for (int index = 0; index < numPads; ++index)
            pad (index).setMixGroup (index + 1);
    }

    // Passing false leaves setOn empty, which makes the registrar fall back on toggle. State is
    // read from the view-model but changed through the view's binder, so edits take the path that
    // records undo steps.
    DeskButtonRegistrar::Hooks hooks (bool withSetOn = true)
    {
        DeskButtonRegistrar::Hooks h;
        h.isOn = [this] (Tier tier, int index, bool isMute)
        {
            const MixerStripRef ref { tier == Tier::group ? MixerStripRef::group : MixerStripRef::pad, index };
            return isMute ? model->isStripMuted (ref) : model->isStripSoloed (ref);
        };
        h.toggle = [this] (Tier tier, int index, bool isMute)
        { view->getMixerDeskBinder().toggleMixerMuteSolo ({ tier == Tier::group ? MixerStripRef::group : MixerStripRef::pad, index }, isMute); };
        if (withSetOn)
            h.setOn = [this] (Tier tier, int index, bool isMute, bool on)
            { view->getMixerDeskBinder().setMixerMuteSolo ({ tier == Tier::group ? MixerStripRef::group : MixerStripRef::pad, index }, isMute, on); };
        h.stepGroup = [this] (int padIndex, int delta)
        { view->getMixerDeskBinder().stepPadGroup (padIndex, delta); };
        return h;
    }

    // The strip list, scroll and stripsShown are read afresh on every call, so a test can change
    // the bank or scroll without attaching again. On false, tier and index are left untouched.
    DeskSlotRegistrar::Resolver resolver()
    {
        return [this] (int slot, Tier& tier, int& index)
        {
            const auto refs = model->stripTargets().refs;
            // With scroll 1, slot 0 gives position 2, the second strip after the master. The slot
            // < 0 check below is needed: slot -1 at scroll 0 wraps round to position 0, which
            // would pass the size check and pick the master.
            const auto position = static_cast<size_t> (slot + scroll) + 1; // after the master
            if (slot < 0 || slot >= stripsShown || position >= refs.size())
                return false;
            tier = refs[position].kind == MixerStripRef::group ? Tier::group : Tier::pad;
            index = refs[position].index;
            return true;
        };
    }

    ControlRegistry& registry() { return p().getControlRegistry(); }

    const ControlDescriptor& control (const ControlAddress& address)
    {
        // A missing address fails the expectation and yields this empty descriptor, so the test
        // goes on without dereferencing null.
        static const ControlDescriptor none;
        const auto* found = registry().findByStableIdentity (address);
        EXPECT_NE (found, nullptr) << address.toString();
        return found != nullptr ? *found : none;
    }

    void set (const ControlAddress& address, float value)
    {
        if (const auto& c = control (address); c.setValue)
            c.setValue (value);
    }

    float get (const ControlAddress& address)
    {
        const auto& c = control (address);
        // -1 lies outside the normalised range, so a control that can't be read is not mistaken
        // for one that is off.
        return c.getValue ? c.getValue() : -1.0f;
    }

    SequencerModel& sequencer() { return p().getSequencerModel(); }

    // Declared before the registrars and so destroyed after them: their controls leave the
    // registry while the model that the hooks read still exists.
    std::unique_ptr<MixerViewModel> model;
    int scroll = 0;
    int stripsShown = 8;
    DeskButtonRegistrar buttons;
    DeskSlotRegistrar slots;
};

ControlAddress named (const juce::String& instance, const juce::String& key) { return ControlAddress::makeNamed (instance, key); }
} // namespace

TEST_F (DeskControlTargets, TheButtonRegistrarRegistersEveryChannelButtonOfTheHooksItHas)
{
    buttons.attach (registry(), hooks());
    const auto& addresses = buttons.getRegistration().registeredAddresses();
    // 32 pads with four buttons make 128, and 32 groups with mute and solo make 64, 192 in all.
    ASSERT_EQ (addresses.size(), 192u);
    const std::pair<ControlAddress, const char*> expected[] = {
        { named ("pad.0", "mute"), "Pad 1 Mute" },
        { named ("pad.0", "solo"), "Pad 1 Solo" },
        { named ("pad.0", "groupDown"), "Pad 1 Group Down" },
        { named ("pad.0", "groupUp"), "Pad 1 Group Up" },
    };
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_EQ (addresses[i], expected[i].first);
        EXPECT_EQ (control (addresses[i]).name, expected[i].second);
    }
    // Groups are numbered from 1 and pads from 0, so the last group is 32 while the last pad is
    // 31.
    EXPECT_EQ (addresses.back(), named ("group.32", "solo"));
    EXPECT_EQ (control (addresses.back()).name, "Group 32 Solo");
    EXPECT_EQ (control (addresses.front()).kind, ControlKind::toggle);
    EXPECT_EQ (control (addresses[2]).kind, ControlKind::trigger);

    // A missing hook registers none of its controls.
    struct Case
    {
        const char* name;
        bool isOn, toggle, stepGroup;
        size_t count;
    };
    // Without stepGroup, mute and solo remain for 32 pads and 32 groups: 128. Without toggle or
    // isOn just the pads' two step buttons remain: 64. setOn stays set in every row, which shows
    // that it can't stand in for either.
    for (const auto& c : { Case { "no stepGroup", true, true, false, 128 }, Case { "no toggle", true, false, true, 64 },
                           Case { "no isOn", false, true, true, 64 }, Case { "none", false, false, false, 0 } })
    {
        auto h = hooks();
        if (! c.isOn)
            h.isOn = nullptr;
        if (! c.toggle)
            h.toggle = nullptr;
        if (! c.stepGroup)
            h.stepGroup = nullptr;
        ControlRegistry own;
        DeskButtonRegistrar partial;
        partial.attach (own, h);
        EXPECT_EQ (partial.getRegistration().registeredAddresses().size(), c.count) << c.name;
    }
}

TEST_F (DeskControlTargets, MuteAndGroupStepsChangeOnlyWhatTheValueAsksForInOneStepEach)
{
    buttons.attach (registry(), hooks());
    const auto mute = named ("pad.3", "mute");
    // Writing to the model directly records no undo step, so the count still stands at 0 after the
    // redundant mute below.
    sequencer().setPadMuted (3, true);
    EXPECT_EQ (get (mute), 1.0f);

    set (mute, 1.0f);
    EXPECT_EQ (undoSteps(), 0) << "already muted";
    set (mute, 0.5f);
    EXPECT_FALSE (sequencer().isPadMuted (3)) << "0.5 is off";
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (undoLabel(), "Unmute Pad");

    // The fixture put pad 4 in group 5, so one step up lands in 6. The trigger reads 0 even after
    // firing, as it holds no state.
    const auto up = named ("pad.4", "groupUp");
    set (up, 0.0f);
    EXPECT_EQ (undoSteps(), 1) << "a release does nothing";
    EXPECT_EQ (PadGroupModel::groupOfPad (pad (4).getTree()), 5);
    set (up, 0.7f);
    EXPECT_EQ (PadGroupModel::groupOfPad (pad (4).getTree()), 6);
    EXPECT_EQ (undoSteps(), 2);
    EXPECT_EQ (undoLabel(), "Pad Group");
    EXPECT_EQ (get (up), 0.0f);
}

TEST_F (DeskControlTargets, OffOnAPartlySoloedGroupUnsolosEveryPadInOneStep)
{
    // Pad 6 started in group 7 (index + 1). Moving it out leaves exactly pads 3, 4 and 5 there
    // once the loop has run.
    pad (6).setMixGroup (4); // out of group 7
    for (const auto index : { 3, 4, 5 })
        pad (index).setMixGroup (7);
    const auto solo = named ("group.7", "solo");

    // Without the hook that sets a state the toggle rule applies: a partly soloed group
    // reads as soloed, and toggling it solos every pad, whatever the controller asked.
    {
        ControlRegistry own;
        DeskButtonRegistrar toggling;
        toggling.attach (own, hooks (false));
        sequencer().setPadSoloed (3, true);
        own.findByStableIdentity (solo)->setValue (0.0f);
        EXPECT_TRUE (sequencer().isPadSoloed (4) && sequencer().isPadSoloed (5));
        // Undo takes back the solos the toggle added to pads 4 and 5, so the second half starts
        // from a partly soloed group again.
        ASSERT_TRUE (history().undo());
    }

    buttons.attach (registry(), hooks());
    sequencer().setPadSoloed (3, true);
    sequencer().setPadSoloed (5, true);
    // The count is taken as a baseline because the toggle and its undo have already been through
    // the history.
    const auto before = undoSteps();
    EXPECT_EQ (get (solo), 1.0f);

    // Pads 3 and 5 are soloed and 4 is not. Off must clear both in a single undo step, where a
    // toggle would have soloed pad 4 instead.
    set (solo, 0.0f);
    for (const auto index : { 3, 4, 5 })
        EXPECT_FALSE (sequencer().isPadSoloed (index)) << index;
    EXPECT_EQ (undoSteps(), before + 1);
    EXPECT_EQ (undoLabel(), "Unsolo Pad");

    set (solo, 0.0f);
    EXPECT_EQ (undoSteps(), before + 1) << "nothing left to unsolo";

    // A partly muted group muted from a controller: every pad, one step.
    sequencer().setPadMuted (4, true);
    set (named ("group.7", "mute"), 1.0f);
    for (const auto index : { 3, 4, 5 })
        EXPECT_TRUE (sequencer().isPadMuted (index)) << index;
    EXPECT_EQ (undoSteps(), before + 2);
    EXPECT_EQ (undoLabel(), "Mute Pad");

    ASSERT_TRUE (history().undo());
    // Pad 4 was muted outside the history, so the group step changed pads 3 and 5 alone and undo
    // leaves 4 muted.
    EXPECT_TRUE (sequencer().isPadMuted (4));
    EXPECT_FALSE (sequencer().isPadMuted (3)) << "undo takes back only what the step changed";
}

TEST_F (DeskControlTargets, TheSlotsAreNamedByPositionAndStartHalfway)
{
    slots.attach (registry(), resolver());
    const auto& addresses = slots.getRegistration().registeredAddresses();
    // 32 slots with 11 controls each: seven strip parameters, then mute, solo, groupDown and
    // groupUp.
    ASSERT_EQ (addresses.size(), 352u);
    EXPECT_EQ (addresses.front(), named ("desk.0", "stripGain"));
    EXPECT_EQ (control (addresses.front()).name, "Mixer Strip 1 Gain");
    EXPECT_EQ (control (addresses.front()).defaultValue, 0.5f);
    EXPECT_EQ (control (addresses.front()).kind, ControlKind::continuous);
    EXPECT_EQ (control (addresses[7]).name, "Mixer Strip 1 Mute");
    EXPECT_EQ (control (addresses[7]).defaultValue, 0.0f);
    EXPECT_EQ (addresses.back(), named ("desk.31", "groupUp"));
    EXPECT_EQ (control (addresses.back()).name, "Mixer Strip 32 Group Up");
    // 352 - 11 is the first control of the last slot; adding 2 reaches its third parameter.
    EXPECT_EQ (control (addresses[352 - 11 + 2]).name, "Mixer Strip 32 EQ Hi-Mid");
}

TEST_F (DeskControlTargets, ASlotDrivesTheControlOfWhateverChannelTheDeskShowsThere)
{
    buttons.attach (registry(), hooks());
    slots.attach (registry(), resolver());

    // Group 4 (pads 0 and 1) shows first: slot 0's fader is the group's, through its range.
    pad (1).assignSampleId ("test:tone");
    pad (0).setMixGroup (4);
    pad (1).setMixGroup (4);
    // Entry 0 is the master, so entry 1 is what slot 0 shows at scroll 0.
    ASSERT_EQ (model->stripTargets().refs.at (1).kind, MixerStripRef::group);
    const auto groupFader = control (named ("group.4", "stripFader"));
    set (named ("desk.0", "stripFader"), 0.5f);
    // Parameter 6 is the fader. The slot must give the value that the group's own control would
    // give for 0.5.
    EXPECT_FLOAT_EQ (p().getPadGroupModel().getGroupStripParam (4, 6), groupFader.fromNormalisedValue (0.5f));
    EXPECT_NE (p().getPadGroupModel().getGroupStripParam (4, 6), 0.5f) << "mapped to the fader's range, not taken raw";
    EXPECT_NEAR (get (named ("desk.0", "stripFader")), 0.5f, 1.0e-5f);
    EXPECT_EQ (get (named ("desk.0", "groupUp")), 0.0f);
    set (named ("desk.0", "groupUp"), 1.0f);
    EXPECT_EQ (PadGroupModel::groupOfPad (pad (0).getTree()), 4) << "a group has no group step";

    // Bank B shows pad 9 alone: slot 0's gain is the pad's volume.
    p().getPadGroupModel().setGroupStripParam (4, 6, 1.0f); // pad 3, left alone, earns no strip
    // Pads 0 and 1 go back to the groups the fixture gave them, which leaves pad 3 by itself in
    // group 4.
    pad (0).setMixGroup (1);
    pad (1).setMixGroup (2);
    ASSERT_FALSE (model->anyGroupInUse());
    pad (9).assignSampleId ("test:tone");
    // Bank 1 covers pads 8 to 15, and pad 9 is the one with a sample, so the list holds the master
    // and pad 9.
    model->setBankView (1);
    const auto volume = control (named ("pad.9", "volume"));
    set (named ("desk.0", "stripGain"), 0.25f);
    EXPECT_FLOAT_EQ (pad (9).getLiveSnapshot().volume.get(), volume.fromNormalisedValue (0.25f));
    EXPECT_NEAR (get (named ("desk.0", "stripGain")), 0.25f, 1.0e-5f);

    // A slot past the strips does nothing and reads 0.
    const auto undoBefore = undoSteps();
    // Slot 1 works out to position 2 in a list of two, so the resolver returns false and neither
    // write reaches a pad.
    set (named ("desk.1", "stripGain"), 0.9f);
    set (named ("desk.1", "mute"), 1.0f);
    EXPECT_EQ (get (named ("desk.1", "stripGain")), 0.0f);
    EXPECT_EQ (get (named ("desk.1", "mute")), 0.0f);
    EXPECT_EQ (undoSteps(), undoBefore);
    for (const auto index : { 0, 1, 9 })
        EXPECT_FALSE (sequencer().isPadMuted (index));

    // All pads: 0, 1 and 9; scrolled by one, slot 0 acts as slot 1 did.
    model->setBankView (MixerViewModel::allPadsView);
    set (named ("desk.1", "mute"), 1.0f);
    EXPECT_TRUE (sequencer().isPadMuted (1));
    scroll = 1;
    // At scroll 1, slot 0 resolves to 0 + 1 + 1 = 2, which is pad 1, muted just before through
    // slot 1. Slot 1 moves on to position 3, pad 9.
    EXPECT_EQ (get (named ("desk.0", "mute")), 1.0f);
    set (named ("desk.0", "mute"), 0.0f);
    EXPECT_FALSE (sequencer().isPadMuted (1));
    set (named ("desk.1", "solo"), 1.0f);
    EXPECT_TRUE (sequencer().isPadSoloed (9));

    // Only as many slots as the desk shows at once.
    stripsShown = 1;
    // Pad 9 is still soloed; the slot reads 0 because slot 1 is no longer below stripsShown.
    EXPECT_EQ (get (named ("desk.1", "solo")), 0.0f);
}

TEST_F (DeskControlTargets, DestroyingTheRegistrarsTakesTheirControlsAway)
{
    {
        // The inner scope ends the registrars' lives without a call to detach, so their
        // destructors must remove the controls.
        DeskButtonRegistrar ownButtons;
        DeskSlotRegistrar ownSlots;
        ownButtons.attach (registry(), hooks());
        ownSlots.attach (registry(), resolver());
        EXPECT_NE (registry().findByStableIdentity (named ("desk.5", "mute")), nullptr);
    }
    EXPECT_EQ (registry().findByStableIdentity (named ("desk.5", "mute")), nullptr);
    EXPECT_EQ (registry().findByStableIdentity (named ("group.3", "solo")), nullptr);
    EXPECT_NE (registry().findByStableIdentity (named ("pad.9", "volume")), nullptr) << "the machine's own controls stay";
}
