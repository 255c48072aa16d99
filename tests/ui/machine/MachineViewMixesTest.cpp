/*
 * Each test presses the mixer desk controls through the view's binder and checks what comes back:
 * toast text, undo label and step count, the mix pool, the pad flags and the level of a struck
 * pad. The pool holds the stored mixes and, while A/B is on, a scratch mix with the user's own
 * mixer, so that state outlives a single view. The binder holds the compare target as a mix id,
 * and the tests follow how saving, stepping, undo, reset and reopening move it. Order matters
 * throughout: a mix is saved before the mixer is changed, so that the stored and live versions can
 * be told apart by ear level. Later tests cover group solo, pad group clamping, and undo steps
 * that outlive the view they came from.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/SequencerModel.h"
#include "ui/machine/MixerDeskBinder.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
// The two limits lie far apart, so a level between them passes neither check and a half-muted pad
// can't count as playing or as silent.
constexpr float audible = 0.05f;
constexpr float silent = 1.0e-4f;

struct MachineViewMixes : MachineViewFixture
{
    MixesModel& pool() { return p().getMixesModel(); }
    SequencerModel& sequencer() { return p().getSequencerModel(); }

    /** A bare stored mix (no name, no index) with the identity. */
    void addBareMix (int mixId)
    {
        juce::ValueTree mix (ids::mix);
        // The null undo manager keeps this setup out of the history, so tests can count undo steps
        // from zero after filling the pool.
        mix.setProperty (ids::mixId, mixId, nullptr);
        pool().appendMix (mix);
        pool().rebuild();
    }

    /** Pads 3, 4 and 5 alone in group 7. */
    void groupPadsThreeToFive()
    {
        for (const auto index : { 3, 4, 5 })
            pad (index).setMixGroup (7);
    }

    // The kind comes first and the index second; a group strip's index is the mix group number,
    // not a pad number.
    MixerStripRef padStrip (int index) { return { MixerStripRef::pad, index }; }
    MixerStripRef groupStrip (int index) { return { MixerStripRef::group, index }; }
};
} // namespace

//==============================================================================
TEST_F (MachineViewMixes, AnEmptyPoolRefusesEveryVerbWithItsMessage)
{
    const auto state = view->getMixerDeskBinder().mixerAbState();
    EXPECT_FALSE (state.hasMix);
    EXPECT_FALSE (state.canStep);
    EXPECT_TRUE (state.mixName.isEmpty());

    // Each refused verb has its own message, so the toast is read straight after the call, before
    // the next verb replaces it.
    view->getMixerDeskBinder().applyMixerCompareTarget();
    EXPECT_EQ (toastText(), "No mix to load");
    view->getMixerDeskBinder().toggleMixerAb();
    EXPECT_EQ (toastText(), "No mix to compare");
    view->getMixerDeskBinder().requestRenameMixerCompareTarget();
    EXPECT_EQ (toastText(), "No mix to rename");
    // Id 0 means that no mix is selected; with nothing to step through, both directions must leave
    // it at 0.
    view->getMixerDeskBinder().stepMixerCompareTarget (1);
    EXPECT_EQ (view->getMixerDeskBinder().getCompareMixId(), 0);
    view->getMixerDeskBinder().stepMixerCompareTarget (-1);
    EXPECT_EQ (view->getMixerDeskBinder().getCompareMixId(), 0);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (MachineViewMixes, SavingFillsThePoolToNinetyNineAndNoFurther)
{
    // 98 mixes leave exactly one free place, so the first save succeeds as number 99 (position 98)
    // and the second is refused.
    for (int id = 1; id <= 98; ++id)
        addBareMix (id);

    view->getMixerDeskBinder().saveMixerMix();
    EXPECT_EQ (toastText(), "Saved Mix 99");
    EXPECT_EQ (pool().getNumMixes(), 99);
    EXPECT_EQ (pool().indexOfMix (view->getMixerDeskBinder().getCompareMixId()), 98) << "the new mix is selected";
    EXPECT_EQ (undoLabel(), "Define Mix");

    view->getMixerDeskBinder().saveMixerMix();
    EXPECT_EQ (toastText(), "Mix pool full");
    EXPECT_EQ (pool().getNumMixes(), 99);
    // Still one step: the refused save must not leave an empty entry that the user would have to
    // undo.
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (MachineViewMixes, SteppingWrapsAtBothEndsAndNamesBareMixesByPosition)
{
    // The ids differ from the positions on purpose: a name built from the id would read "Mix 11"
    // where "Mix 1" is expected.
    for (const auto id : { 11, 12, 13 })
        addBareMix (id);
    EXPECT_EQ (view->getMixerDeskBinder().mixerAbState().mixName, "Mix 1");
    EXPECT_EQ (view->getMixerDeskBinder().getCompareMixId(), 11);

    // The first mix is the target without being picked. One step back from position 0 wraps to
    // position 2 (id 13), and one step forward wraps to position 0 again (id 11).
    view->getMixerDeskBinder().stepMixerCompareTarget (-1);
    EXPECT_EQ (view->getMixerDeskBinder().getCompareMixId(), 13);
    EXPECT_EQ (view->getMixerDeskBinder().mixerAbState().mixName, "Mix 3") << "no name and no index: its position, 2, + 1";
    view->getMixerDeskBinder().stepMixerCompareTarget (1);
    EXPECT_EQ (view->getMixerDeskBinder().getCompareMixId(), 11);
    view->getMixerDeskBinder().stepMixerCompareTarget (1);
    EXPECT_EQ (view->getMixerDeskBinder().getCompareMixId(), 12);
    EXPECT_TRUE (view->getMixerDeskBinder().mixerAbState().canStep);
}

TEST_F (MachineViewMixes, ABTwiceRestoresTheMixerAndUndoTurnsItBackOn)
{
    view->getMixerDeskBinder().saveMixerMix(); // pad 0 plays in the stored mix
    // The flag picks the button: true toggles mute, false toggles solo. Muting after the save
    // makes the live mixer differ from the stored mix, which is what lets the strikes below tell
    // them apart.
    view->getMixerDeskBinder().toggleMixerMuteSolo (padStrip (0), true);
    ASSERT_LT (struckLevel(), silent);

    // The first press puts the live mixer, with pad 0 muted, into the pool's scratch and makes the
    // stored mix the one that plays.
    view->getMixerDeskBinder().toggleMixerAb();
    EXPECT_EQ (undoLabel(), "A/B Mix");
    EXPECT_TRUE (view->getMixerDeskBinder().isMixerAbActive());
    EXPECT_GT (struckLevel(), audible) << "the stored mix plays";
    EXPECT_TRUE (pool().firstScratch().isValid()) << "the live mixer is kept as the alternate";

    const auto target = view->getMixerDeskBinder().getCompareMixId();
    view->getMixerDeskBinder().stepMixerCompareTarget (1);
    EXPECT_EQ (view->getMixerDeskBinder().getCompareMixId(), target) << "no stepping while A/B is on";
    EXPECT_FALSE (view->getMixerDeskBinder().mixerAbState().canStep);

    view->getMixerDeskBinder().toggleMixerAb();
    EXPECT_FALSE (view->getMixerDeskBinder().isMixerAbActive());
    EXPECT_TRUE (sequencer().isPadMuted (0));
    EXPECT_LT (struckLevel(), silent) << "the mixer is back as it was";

    // This takes back the second press only, so the A/B state and the stored mix must return
    // together: pad 0 is unmuted again and heard.
    ASSERT_TRUE (history().undo());
    EXPECT_TRUE (view->getMixerDeskBinder().isMixerAbActive());
    EXPECT_FALSE (sequencer().isPadMuted (0));
    EXPECT_GT (struckLevel(), audible);
}

TEST_F (MachineViewMixes, LoadingRecallsTheTargetEndsABAndDropsTheAlternate)
{
    view->getMixerDeskBinder().saveMixerMix();
    view->getMixerDeskBinder().toggleMixerMuteSolo (padStrip (0), true);
    view->getMixerDeskBinder().toggleMixerAb();
    ASSERT_TRUE (view->getMixerDeskBinder().isMixerAbActive());

    // Loading while A/B is on makes the stored mix the live mixer for good. The scratch goes with
    // it, so the muted mixer is no longer there for another press to bring back.
    view->getMixerDeskBinder().applyMixerCompareTarget();
    EXPECT_EQ (toastText(), "Loaded Mix 1");
    EXPECT_EQ (undoLabel(), "Apply Mix");
    EXPECT_FALSE (view->getMixerDeskBinder().isMixerAbActive());
    EXPECT_FALSE (pool().firstScratch().isValid());
    EXPECT_GT (struckLevel(), audible);
}

TEST_F (MachineViewMixes, AnUndoneSaveMovesTheSelection)
{
    view->getMixerDeskBinder().saveMixerMix();
    const auto first = view->getMixerDeskBinder().getCompareMixId();
    view->getMixerDeskBinder().saveMixerMix();
    EXPECT_EQ (toastText(), "Saved Mix 2");
    // The second save has to move the target, or the undo below would find the first id without
    // having had to change anything.
    ASSERT_NE (view->getMixerDeskBinder().getCompareMixId(), first);

    // Undo removes the mix that the target points to, so the selection must fall back to one that
    // still exists, and to id 0 once the pool is empty.
    ASSERT_TRUE (history().undo());
    EXPECT_EQ (view->getMixerDeskBinder().mixerAbState().mixName, "Mix 1");
    EXPECT_EQ (view->getMixerDeskBinder().getCompareMixId(), first);

    ASSERT_TRUE (history().undo());
    EXPECT_FALSE (view->getMixerDeskBinder().mixerAbState().hasMix);
    EXPECT_EQ (view->getMixerDeskBinder().getCompareMixId(), 0);
}

TEST_F (MachineViewMixes, AResetClearsTheSelectionAndTheAlternate)
{
    view->getMixerDeskBinder().saveMixerMix();
    view->getMixerDeskBinder().toggleMixerAb();
    // The stored mix itself survives the reset; only the A/B state, the scratch and the choice of
    // target are cleared.
    view->getMixerDeskBinder().resetMixerCompareTarget();
    EXPECT_FALSE (view->getMixerDeskBinder().isMixerAbActive());
    EXPECT_FALSE (pool().firstScratch().isValid());
    EXPECT_EQ (pool().indexOfMix (view->getMixerDeskBinder().getCompareMixId()), 0) << "the first mix is selected again";
}

//==============================================================================
TEST_F (MachineViewMixes, AGroupSolosAndUnsolosInOneStepTouchingOnlyThePadsThatChange)
{
    groupPadsThreeToFive();
    sequencer().setPadSoloed (3, true);
    sequencer().setPadSoloed (5, true);
    // The solos above were set on the model directly, not through the binder, so the engine has to
    // be told before a strike can show them.
    engine().applyMuteSoloFromMix (sequencer());
    ASSERT_LT (struckLevel(), silent) << "pad 0 is silent while others are soloed";

    const auto before = undoSteps();
    // The group starts mixed: pads 3 and 5 are soloed, 4 is not. A partly soloed group turns fully
    // on, so only pad 4 changes here; the next press finds all three on and turns them off.
    view->getMixerDeskBinder().toggleMixerMuteSolo (groupStrip (7), false);
    EXPECT_EQ (undoSteps(), before + 1);
    EXPECT_EQ (undoLabel(), "Solo Pad");
    for (const auto index : { 3, 4, 5 })
        EXPECT_TRUE (sequencer().isPadSoloed (index)) << index;

    view->getMixerDeskBinder().toggleMixerMuteSolo (groupStrip (7), false);
    EXPECT_EQ (undoSteps(), before + 2);
    EXPECT_EQ (undoLabel(), "Unsolo Pad");
    for (const auto index : { 3, 4, 5 })
        EXPECT_FALSE (sequencer().isPadSoloed (index)) << index;
    EXPECT_GT (struckLevel(), audible) << "no solo left: pad 0 plays";

    ASSERT_TRUE (history().undo());
    for (const auto index : { 3, 4, 5 })
        EXPECT_TRUE (sequencer().isPadSoloed (index)) << index;
    EXPECT_LT (struckLevel(), silent);
    // Back to the mixed start. Pads 3 and 5 were soloed before the first press, so a step that had
    // recorded them as changed would clear them here as well.
    ASSERT_TRUE (history().undo());
    EXPECT_TRUE (sequencer().isPadSoloed (3));
    EXPECT_FALSE (sequencer().isPadSoloed (4)) << "one undo takes back the whole group step";
    EXPECT_TRUE (sequencer().isPadSoloed (5));
}

TEST_F (MachineViewMixes, APadStripMutesAndAnUnusedGroupMakesNoStep)
{
    constexpr int unused = 31;
    // Moves whatever pads sit in group 31 to group 1, so that the group is empty whatever the
    // default assignment is.
    for (const auto index : p().getPadGroupModel().buildMembership (unused))
        pad (index).setMixGroup (1);
    ASSERT_TRUE (p().getPadGroupModel().buildMembership (unused).empty());
    // An empty group, the master strip and pad index 32 give nothing to toggle, so none of the
    // three may add an undo step.
    view->getMixerDeskBinder().toggleMixerMuteSolo (groupStrip (unused), true);
    view->getMixerDeskBinder().toggleMixerMuteSolo ({ MixerStripRef::master, -1 }, true);
    view->getMixerDeskBinder().toggleMixerMuteSolo (padStrip (32), true);
    EXPECT_EQ (undoSteps(), 0);

    view->getMixerDeskBinder().toggleMixerMuteSolo (padStrip (0), true);
    EXPECT_EQ (undoLabel(), "Mute Pad");
    EXPECT_LT (struckLevel(), silent);
    view->getMixerDeskBinder().toggleMixerMuteSolo (padStrip (0), true);
    EXPECT_EQ (undoLabel(), "Unmute Pad");
    EXPECT_GT (struckLevel(), audible);
}

TEST_F (MachineViewMixes, PadGroupsClampToTheUsableCount)
{
    struct Case
    {
        // Mode 0 allows groups 1 to 32; modes 1 and 2 allow 1 to 8.
        int sp1200Mode;
        int from;
        int request; // 0: a "+" step
        int expected;
    };
    // From group 8, a "+" step stays at 8 in mode 1 but reaches 9 in mode 0. A request for 40 ends
    // at 32 in mode 0 and at 8 in mode 2, and -5 ends at 1.
    for (const auto& c : { Case { 1, 8, 0, 8 }, Case { 0, 8, 0, 9 }, Case { 0, 3, 40, 32 }, Case { 2, 3, 40, 8 }, Case { 0, 1, -5, 1 } })
    {
        SCOPED_TRACE (juce::String (c.sp1200Mode) + ": " + juce::String (c.from) + " -> " + juce::String (c.request));
        engine().setSp1200Mode (c.sp1200Mode);
        pad (2).setMixGroup (c.from);
        const auto before = undoSteps();
        if (c.request == 0)
            view->getMixerDeskBinder().stepPadGroup (2, 1);
        else
            view->getMixerDeskBinder().setPadMixGroup (2, c.request);
        EXPECT_EQ (PadGroupModel::groupOfPad (pad (2).getTree()), c.expected);
        // A request that clamps back to the starting group, as in the first and last cases, must
        // add no step. The label is then left unchecked, since it would belong to an earlier edit.
        EXPECT_EQ (undoSteps(), before + (c.expected == c.from ? 0 : 1));
        if (c.expected != c.from)
        {
            EXPECT_EQ (undoLabel(), "Pad Group");
        }
    }
    engine().setSp1200Mode (0);
}

//==============================================================================
TEST_F (MachineViewMixes, UndoAfterTheEditorClosedAndReopenedTouchesNoFreedView)
{
    view->getMixerDeskBinder().saveMixerMix();
    view->getMixerDeskBinder().toggleMixerMuteSolo (padStrip (0), true);
    view->getMixerDeskBinder().toggleMixerAb();
    sequencer().setPadSoloed (5, false);
    // A/B has already put the unmuted stored mix in place, so it is the solo on pad 5 that
    // silences pad 0 here, not the earlier mute.
    view->getMixerDeskBinder().toggleMixerMuteSolo (padStrip (5), false);
    ASSERT_EQ (undoLabel(), "Solo Pad");
    EXPECT_LT (struckLevel(), silent);

    reopenView(); // the old view is freed; the history still holds its steps

    // The step was made through the view that is now gone, so undoing it must reach the model and
    // the engine without that view.
    ASSERT_TRUE (history().undo());
    EXPECT_FALSE (sequencer().isPadSoloed (5));
    EXPECT_GT (struckLevel(), audible) << "the engine follows the undone solo";
    ASSERT_TRUE (history().undo()); // the A/B step
    EXPECT_TRUE (sequencer().isPadMuted (0));
    EXPECT_LT (struckLevel(), silent) << "the engine follows the undone A/B";
    EXPECT_FALSE (view->getMixerDeskBinder().isMixerAbActive());

    // Only the A/B step is redone; the solo on pad 5 stays undone, so pad 0 is heard.
    ASSERT_TRUE (history().redo());
    EXPECT_GT (struckLevel(), audible);
}

TEST_F (MachineViewMixes, AnEditorReopenedDuringABGivesTheOwnMixerBack)
{
    view->getMixerDeskBinder().saveMixerMix(); // Mix 1: pad 0 at its own level
    pad (0).setVolume (1.0f);
    view->getMixerDeskBinder().saveMixerMix(); // Mix 2, the target now
    pad (0).setVolume (0.5f); // the mixer the user has made, stored nowhere
    const auto own = struckLevel();
    ASSERT_GT (own, audible);

    view->getMixerDeskBinder().toggleMixerAb();
    ASSERT_TRUE (view->getMixerDeskBinder().isMixerAbActive());
    const auto compared = struckLevel();
    // The stored volume of 1.0 against the live 0.5 must give a clear difference, or the level
    // ratios below could not tell the two mixers apart.
    ASSERT_GT (compared / own, 1.5f) << "Mix 2 is louder";

    reopenView();
    auto state = view->getMixerDeskBinder().mixerAbState();
    EXPECT_TRUE (state.abActive) << "the new view reads A/B from the pool";
    EXPECT_EQ (state.mixName, "Mix 2") << "and the mix being compared";
    EXPECT_FALSE (state.canStep);

    // The new view never saw the first press, so it can bring the volume of 0.5 back only from the
    // scratch in the pool.
    view->getMixerDeskBinder().toggleMixerAb();
    EXPECT_FALSE (view->getMixerDeskBinder().isMixerAbActive());
    EXPECT_FLOAT_EQ (pad (0).getLiveSnapshot().volume.get(), 0.5f);
    EXPECT_NEAR (struckLevel() / own, 1.0f, 0.05f) << "the own mixer is back, not the compared one";

    // Undo and redo of either press show in every open view.
    MachineView other (p());
    // Takes back the second press, so A/B is on again and Mix 2 plays, in the view that made the
    // press and in the one that did not.
    ASSERT_TRUE (history().undo());
    EXPECT_TRUE (view->getMixerDeskBinder().isMixerAbActive());
    EXPECT_TRUE (other.getMixerDeskBinder().mixerAbState().abActive);
    EXPECT_NEAR (struckLevel() / compared, 1.0f, 0.05f);
    ASSERT_TRUE (history().redo());
    EXPECT_FALSE (view->getMixerDeskBinder().mixerAbState().abActive);
    EXPECT_FALSE (other.getMixerDeskBinder().isMixerAbActive());
    EXPECT_TRUE (other.getMixerDeskBinder().mixerAbState().canStep);
    EXPECT_NEAR (struckLevel() / own, 1.0f, 0.05f);

    // The press from the closed view, undone and redone too.
    ASSERT_TRUE (history().undo());
    // The undo before this one turned A/B back on; this one takes back the first press, made in
    // the closed view, and returns to the own mixer at 0.5.
    ASSERT_TRUE (history().undo());
    EXPECT_FALSE (other.getMixerDeskBinder().isMixerAbActive());
    EXPECT_NEAR (struckLevel() / own, 1.0f, 0.05f);
    ASSERT_TRUE (history().redo());
    EXPECT_TRUE (other.getMixerDeskBinder().isMixerAbActive());
    EXPECT_EQ (other.getMixerDeskBinder().mixerAbState().mixName, "Mix 2");
    EXPECT_NEAR (struckLevel() / compared, 1.0f, 0.05f);
}

TEST_F (MachineViewMixes, SavingDuringABEndsIt)
{
    view->getMixerDeskBinder().saveMixerMix();
    view->getMixerDeskBinder().toggleMixerAb();
    ASSERT_TRUE (view->getMixerDeskBinder().isMixerAbActive());

    // The save adds a second mix and leaves A/B in the same action: the scratch is dropped, and
    // the target moves from position 0 to the new mix at position 1.
    view->getMixerDeskBinder().saveMixerMix();
    EXPECT_EQ (toastText(), "Saved Mix 2");
    EXPECT_FALSE (view->getMixerDeskBinder().isMixerAbActive());
    EXPECT_FALSE (pool().firstScratch().isValid());
    EXPECT_EQ (pool().indexOfMix (view->getMixerDeskBinder().getCompareMixId()), 1) << "the new mix stays the target";
}
