/*
 * Checks the edits that go to the selected pad and not to a row of eight: envelope, filters,
 * channel assignment, and the spreads that turn one pad into a whole bank of voices. A test
 * selects a pad, sets the mode, moves faders or calls the step and toggle methods, then compares
 * the live snapshot with the steps in the history. Fader gestures are recorded on release, whereas
 * channel edits are gathered and recorded when the mode ends or the selection moves. While a bank
 * is spread, channel edits go to its voices and leave the pads beneath them alone.
 */
#include "PerformanceModeTestSupport.h"

#include "state/BankMultiMode.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace tulo
{
using test::PerformanceFixture;
using Mode = PerformanceModeManager::Mode;

TEST (PerformanceModePadEdits, EnvelopeFadersSetTheSelectedPadAndReadItBack)
{
    PerformanceFixture f;
    f.pads().selectPad (2);
    f.manager.setMode (Mode::envelope);
    f.drag (0, 127);
    // Fader 3 is the release, already at 0, so this full gesture changes nothing and leaves
    // "Attack" as the last step.
    f.drag (3, 0);
    EXPECT_EQ (f.live (2).attackTime.get(), 31);
    EXPECT_EQ (f.live (2).releaseTime.get(), 0);
    EXPECT_EQ (f.lastStep(), "Attack") << "the release did not move: no step of its own";
    EXPECT_EQ (f.countSteps(), 1);

    // Moved without a grab, this changes the live attack to 0 but records no step, so the count is
    // still 1 at the end.
    f.manager.setFaderValue (0, 0);
    f.manager.loadFaderValues();
    EXPECT_EQ (f.manager.faderValue (0), 0);
    f.pad (2).setAttackTime (31);
    f.manager.loadFaderValues();
    // The attack range of 0 to 31 fills the whole fader, so 31 reads back as 127. Fader 4 has no
    // envelope parameter and reads 0.
    EXPECT_EQ (f.manager.faderValue (0), 127);
    EXPECT_EQ (f.manager.faderValue (4), 0);
    f.drag (5, 90);
    EXPECT_EQ (f.countSteps(), 1) << "faders beyond the envelope do nothing";
}

TEST (PerformanceModePadEdits, Sp1200ShorterDecayZeroesTheTuneInOneUndoStep)
{
    PerformanceFixture f;
    f.manager.setSp1200ModeSource ([]
                                   { return 1; });
    f.pad (0).setPitch (5.0f);
    f.manager.setMode (Mode::envelope);
    f.drag (1, 64);
    // Position 64 is 64 * 31 / 127 = 15.6, rounded to 16. Shortening the decay from 31 also sets
    // the tune of 5 to 0.
    EXPECT_EQ (f.live (0).decayTime.get(), 16);
    EXPECT_FLOAT_EQ (f.live (0).pitch.get(), 0.0f);
    EXPECT_EQ (f.lastStep(), "Decay");
    // One undo has to bring back both values; with two steps, the tune and the decay could be
    // restored separately.
    ASSERT_TRUE (f.history().undo());
    EXPECT_EQ (f.live (0).decayTime.get(), 31);
    EXPECT_FLOAT_EQ (f.live (0).pitch.get(), 5.0f);
    EXPECT_EQ (f.countSteps(), 0);
}

TEST (PerformanceModePadEdits, FilterFadersMapEachSection)
{
    PerformanceFixture f;
    f.manager.setMode (Mode::filters);
    f.drag (0, 0);
    EXPECT_FLOAT_EQ (f.live (0).filterCutoff.get(), 20.0f);
    f.drag (0, 127);
    EXPECT_NEAR (f.live (0).filterCutoff.get(), 26041.0f, 0.5f);
    EXPECT_EQ (f.lastStep(), "Cutoff");
    f.drag (1, 127);
    f.drag (2, 0);
    EXPECT_FLOAT_EQ (f.live (0).filterResonance.get(), 20.0f);
    // The envelope amount has its low end at 1 and not at 0, so fader position 0 stands for 1.0
    // and reads back as 0.
    EXPECT_FLOAT_EQ (f.live (0).filterEnvAmount.get(), 1.0f);
    f.manager.loadFaderValues();
    EXPECT_EQ (f.manager.faderValue (0), 127);
    EXPECT_EQ (f.manager.faderValue (1), 127);
    EXPECT_EQ (f.manager.faderValue (2), 0);

    // Two steps lead from the first page to the third, where the same three faders write the multi
    // filter's cutoff, resonance and type.
    f.manager.stepFilterSection (1);
    f.manager.stepFilterSection (1);
    f.drag (0, 0);
    f.drag (1, 127);
    f.drag (2, 127);
    EXPECT_FLOAT_EQ (f.live (0).multiFilterCutoff.get(), 20.0f);
    EXPECT_FLOAT_EQ (f.live (0).multiFilterResonance.get(), 12.0f);
    EXPECT_EQ (f.live (0).multiFilterMode.get(), 2);
    EXPECT_EQ (f.lastStep(), "Multi Type");
}

TEST (PerformanceModePadEdits, ChebyshevQuartersChoosePresetsAndBrightnessOnlyOnAChange)
{
    PerformanceFixture f;
    f.manager.setMode (Mode::filters);
    f.manager.stepFilterSection (1);
    // Each preset covers 32 positions and counts from 1: 63 / 32 is 1 in whole numbers, giving
    // preset 2, and 64 gives preset 3.
    const std::pair<int, int> table[] = { { 0, 1 }, { 31, 1 }, { 32, 2 }, { 63, 2 }, { 64, 3 }, { 95, 3 }, { 96, 4 }, { 127, 4 } };
    for (const auto& [value, preset] : table)
    {
        f.manager.setFaderValue (0, value);
        EXPECT_EQ (f.live (0).chebyshevPreset.get(), preset) << value;
    }

    f.manager.setFaderValue (0, 0);
    f.pad (0).setChebyshevBrightness (1.2f);
    const auto before = f.countSteps();
    // Position 20 is still in the first quarter. Writing the preset again would lose the
    // brightness of 1.2 set by hand, so an unchanged preset must do nothing and record nothing.
    f.drag (0, 20);
    EXPECT_FLOAT_EQ (f.live (0).chebyshevBrightness.get(), 1.2f) << "the same preset keeps its brightness";
    EXPECT_EQ (f.countSteps(), before);
    f.drag (0, 40);
    EXPECT_EQ (f.live (0).chebyshevPreset.get(), 2);
    // A new preset brings its own brightness, here 0.8, and the undo below must restore the old
    // preset together with the edited 1.2.
    EXPECT_FLOAT_EQ (f.live (0).chebyshevBrightness.get(), 0.8f);
    EXPECT_EQ (f.lastStep(), "Chebyshev");
    ASSERT_TRUE (f.history().undo());
    EXPECT_EQ (f.live (0).chebyshevPreset.get(), 1);
    EXPECT_FLOAT_EQ (f.live (0).chebyshevBrightness.get(), 1.2f);
    f.manager.loadFaderValues();
    // A preset reads back as the middle of its quarter: preset 1 covers 0 to 31 and shows 16.
    EXPECT_EQ (f.manager.faderValue (0), 16);
}

TEST (PerformanceModePadEdits, BypassTogglesAreNamedBySectionAndUndoBringsTheFilterPageBack)
{
    PerformanceFixture f;
    f.manager.toggleSelectedPadFilterBypass();
    EXPECT_EQ (f.countSteps(), 0) << "only in the filter mode";
    f.manager.setMode (Mode::filters);
    const char* const labels[] = { "SSM2044 Bypass", "Chebyshev Bypass", "Multi Filter Bypass" };
    for (int section = 0; section < 3; ++section)
    {
        f.manager.toggleSelectedPadFilterBypass();
        EXPECT_EQ (f.lastStep(), labels[section]);
        // Moves to the next page, so the following toggle acts on the next section.
        f.manager.stepFilterSection (1);
    }
    // The toggles have switched all three bypasses off, so undoing the last one turns only the
    // multi filter's back on.
    EXPECT_FALSE (f.live (0).ssm2044Bypass.get());
    EXPECT_FALSE (f.live (0).chebyshevBypass.get());
    EXPECT_FALSE (f.live (0).multiFilterBypass.get());

    // Leaves the filter mode first, so that the undo has to bring it back. It opens on page 0,
    // although the undone toggle was made on page 2.
    f.manager.setMode (Mode::tune);
    ASSERT_TRUE (f.history().undo());
    EXPECT_TRUE (f.live (0).multiFilterBypass.get());
    EXPECT_EQ (f.manager.getMode(), Mode::filters);
    EXPECT_EQ (f.manager.filterPage(), 0);
}

TEST (PerformanceModePadEdits, AReleaseAfterAPadChangeRecordsNothingAndShowsTheNewPad)
{
    PerformanceFixture f;
    f.manager.setMode (Mode::envelope);
    // Gives the pad that will be selected an attack of its own, so the reload shows up as 127 and
    // not as the 64 left by the drag.
    f.pad (1).setAttackTime (31);
    int reloads = 0;
    f.manager.setOnFaderValuesReloaded ([&]
                                        { ++reloads; });
    f.manager.beginFaderGesture (0);
    f.manager.setFaderValue (0, 64);
    f.pads().selectPad (1);
    // The grab was made on pad 0 and pad 1 is now selected, so the release records nothing and
    // reloads the faders once.
    f.manager.endFaderGesture (0);
    EXPECT_EQ (f.countSteps(), 0);
    EXPECT_EQ (f.live (0).attackTime.get(), 16) << "the live change stays";
    EXPECT_EQ (reloads, 1);
    EXPECT_EQ (f.manager.faderValue (0), 127);
}

TEST (PerformanceModePadEdits, ChannelStepsWrapAndOneStepIsRecordedWhenTheModeEnds)
{
    PerformanceFixture f;
    f.pad (0).setChannelAssignment (1);
    f.manager.setMode (Mode::channelAssign);
    f.manager.stepSelectedPadChannel (-1);
    // Channels run from 1 to 32 and stepping wraps: down from 1 gives 32, and two steps up from
    // there give 1 and then 2.
    EXPECT_EQ (f.live (0).channelAssignment.get(), 32);
    f.manager.stepSelectedPadChannel (1);
    f.manager.stepSelectedPadChannel (1);
    EXPECT_EQ (f.live (0).channelAssignment.get(), 2);
    f.manager.setSelectedPadChannel (40);
    // Setting a channel directly does not wrap; 40 is held at 32.
    EXPECT_EQ (f.live (0).channelAssignment.get(), 32);
    EXPECT_EQ (f.countSteps(), 0) << "the edit is one step, made when the mode ends";
    f.manager.setMode (Mode::none);
    EXPECT_EQ (f.countSteps(), 1);
    EXPECT_EQ (f.lastStep(), "Channel Assign");
    ASSERT_TRUE (f.history().undo());
    EXPECT_EQ (f.live (0).channelAssignment.get(), 1);

    f.manager.setSp1200ModeSource ([]
                                   { return 2; });
    f.manager.setMode (Mode::channelAssign);
    f.manager.stepSelectedPadChannel (-1);
    // With the SP-1200 source at 2 the range ends at 8, so stepping down from 1 gives 8 and a
    // request for 12 is held at 8.
    EXPECT_EQ (f.live (0).channelAssignment.get(), 8);
    f.manager.setSelectedPadChannel (12);
    EXPECT_EQ (f.live (0).channelAssignment.get(), 8);
    // Cycling to a fader mode ends the channel mode just as setMode does, and so records the
    // pending edit too.
    f.manager.cycleFaderMode();
    EXPECT_EQ (f.lastStep(), "Channel Assign");
}

TEST (PerformanceModePadEdits, ChannelEditsFollowTheSelection)
{
    PerformanceFixture f;
    f.pad (0).setChannelAssignment (1);
    f.pad (1).setChannelAssignment (2);
    f.manager.setMode (Mode::channelAssign);
    f.manager.stepSelectedPadChannel (1);
    f.pads().selectPad (1);
    // The test reports the new selection itself. This call closes pad 0's edit before pad 1 is
    // stepped, so the two pads get a step each.
    f.manager.handleSelectionChanged();
    EXPECT_EQ (f.countSteps(), 1) << "the first pad's edit is recorded when the selection moves";
    f.manager.stepSelectedPadChannel (1);
    f.manager.setMode (Mode::none);
    EXPECT_EQ (f.countSteps(), 2);
    EXPECT_EQ (f.live (0).channelAssignment.get(), 2);
    EXPECT_EQ (f.live (1).channelAssignment.get(), 3);
}

TEST (PerformanceModePadEdits, ASpreadBanksChannelIsItsVoicesAndAnUntouchedOneRecordsNothing)
{
    PerformanceFixture f;
    f.loadSample (0, 1000);
    ASSERT_EQ (f.manager.enableMultiLevel().status, 0);
    // Spreading the bank is a step as well, so later counts are compared with this one and not
    // with zero.
    const auto steps = f.countSteps();
    f.pads().selectPad (3);
    f.manager.setMode (Mode::channelAssign);
    // Entering and leaving the mode without touching the channel must leave the history as it was.
    f.manager.setMode (Mode::none);
    EXPECT_EQ (f.countSteps(), steps);

    const auto padChannel = f.live (3).channelAssignment.get();
    f.manager.setMode (Mode::channelAssign);
    f.manager.setSelectedPadChannel (7);
    f.manager.setMode (Mode::none);
    EXPECT_EQ (f.countSteps(), steps + 1);
    EXPECT_EQ (f.pads().getBankMultiMode (0)->getInstance (3)->getLiveSnapshot().channelAssignment.get(), 7);
    EXPECT_EQ (f.live (3).channelAssignment.get(), padChannel) << "the pad under the voice keeps its channel";
}

//==============================================================================
TEST (PerformanceModeMulti, EnablesRefuseEmptyPadsAndBanksAlreadySpread)
{
    PerformanceFixture f;
    f.pads().selectPad (3);
    auto refused = f.manager.enableMultiLevel();
    // Status 1 refuses a pad that has nothing to spread, 2 a bank that is spread already, and 0
    // means done. The bank number is filled in for refusals too.
    EXPECT_EQ (refused.status, 1);
    EXPECT_EQ (refused.bank, 0);

    f.loadSample (3, 1000);
    auto enabled = f.manager.enableMultiLevel();
    EXPECT_EQ (enabled.status, 0);
    EXPECT_EQ (enabled.bank, 0);
    EXPECT_EQ (f.manager.activeMultiBank(), 0);
    EXPECT_EQ (f.lastStep(), "Multi-Level");
    auto again = f.manager.enableMultiChop();
    EXPECT_EQ (again.status, 2);
    EXPECT_EQ (again.bank, 0);

    // Pad 9 is in bank 1, which is still free, so bank 0 being spread does not stand in the way.
    f.loadSample (9, 1000);
    f.pads().selectPad (9);
    EXPECT_EQ (f.manager.enableMultiChop().status, 0);
    EXPECT_NE (f.pads().getBankMultiMode (0)->getActiveMode(), 0) << "two banks spread at once";
    EXPECT_NE (f.pads().getBankMultiMode (1)->getActiveMode(), 0);
    // Pad 12 lies in the bank spread from pad 9, so it resolves to that source pad.
    EXPECT_EQ (f.manager.effectivePad (12), 9);
}

TEST (PerformanceModeMulti, InstrumentPadsSpreadOnlyInPitch)
{
    PerformanceFixture f;
    // A ValueTree copy shares its data with the original, so the child added here becomes part of
    // the pad's own state.
    auto tree = f.pad (0).getTree();
    tree.appendChild (juce::ValueTree (ids::padInstrument), nullptr);
    EXPECT_EQ (f.manager.enableMultiLevel().status, 1);
    EXPECT_EQ (f.manager.enableMultiChop().status, 1);
    EXPECT_EQ (f.manager.enableMultiPitch (3, false).status, 0);
    const auto& multi = *f.pads().getBankMultiMode (0);
    // Slot 0 takes the first offset of the scale chosen by index 3.
    EXPECT_FLOAT_EQ (multi.getInstance (0)->getLiveSnapshot().pitch.get(), BankMultiMode::scales()[3].offsets[0]);
}

TEST (PerformanceModeMulti, LevelsAndSlicesSpreadTheSource)
{
    PerformanceFixture f;
    f.loadSample (0, 1000);
    ASSERT_EQ (f.manager.enableMultiLevel().status, 0);
    const auto& bankA = *f.pads().getBankMultiMode (0);
    // Eight even steps from 0.1 to 1.0: slot n has 0.1 + n * 0.9 / 7, so slot 1 has 0.2286.
    const float levels[] = { 0.1f, 0.2286f, 0.3571f, 0.4857f, 0.6143f, 0.7429f, 0.8714f, 1.0f };
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_NEAR (bankA.getInstance (slot)->getLiveSnapshot().volume.get(), levels[slot], 1.0e-4f) << slot;

    f.loadSample (8, 1000);
    f.pad (8).setStartPoint (0.2f);
    f.pad (8).setEndPoint (0.6f);
    f.pads().selectPad (8);
    ASSERT_EQ (f.manager.enableMultiChop().status, 0);
    const auto& bankB = *f.pads().getBankMultiMode (1);
    for (int slot = 0; slot < 8; ++slot)
    {
        // The range from 0.2 to 0.6 is cut into eight slices of 0.05, each starting where the one
        // before ends: slot 3 plays 0.35 to 0.40.
        EXPECT_NEAR (bankB.getInstance (slot)->getLiveSnapshot().startPoint.get(), 0.2f + 0.05f * slot, 1.0e-5f);
        EXPECT_NEAR (bankB.getInstance (slot)->getLiveSnapshot().endPoint.get(), 0.25f + 0.05f * slot, 1.0e-5f);
    }

    f.loadSample (16, 1000);
    // The start lies after the end, so the range is not used and the slices cover 0 to 1; the last
    // one starts at 7 / 8 = 0.875.
    f.pad (16).setStartPoint (0.7f);
    f.pad (16).setEndPoint (0.3f);
    f.pads().selectPad (16);
    ASSERT_EQ (f.manager.enableMultiChop().status, 0);
    const auto& bankC = *f.pads().getBankMultiMode (2);
    EXPECT_FLOAT_EQ (bankC.getInstance (0)->getLiveSnapshot().startPoint.get(), 0.0f);
    EXPECT_FLOAT_EQ (bankC.getInstance (7)->getLiveSnapshot().startPoint.get(), 0.875f) << "an inverted range slices the whole sample";
}

TEST (PerformanceModeMulti, AnExitedSpreadReturnsWithTheSp1200DefaultAndEachChangeIsOneUndo)
{
    PerformanceFixture f;
    f.loadSample (0, 1000);
    ASSERT_EQ (f.manager.enableMultiPitch (0, true).status, 0);
    auto& multi = *f.pads().getBankMultiMode (0);
    EXPECT_FLOAT_EQ (multi.getInstance (7)->getLiveSnapshot().pitch.get(), 16.0f);
    // Edits the voice directly and records no step; the value serves to recognise this spread when
    // it returns.
    multi.getInstance (3)->setPitch (9.0f);
    ASSERT_TRUE (f.manager.exitMultiMode());
    EXPECT_EQ (f.lastStep(), "Exit Multi");
    EXPECT_EQ (f.manager.activeMultiBank(), -1);
    // With no spread left in the bank, a second exit reports false and adds no step.
    EXPECT_FALSE (f.manager.exitMultiMode());

    ASSERT_EQ (f.manager.enableMultiPitch (0, true).status, 0);
    EXPECT_FLOAT_EQ (multi.getInstance (3)->getLiveSnapshot().pitch.get(), 9.0f) << "the edited spread came back";
    // The three steps are the first spread, the exit and the second spread.
    EXPECT_EQ (f.countSteps(), 3);

    // Undone in reverse: the second spread goes, then the exit is taken back and the bank is
    // spread again, then the first spread goes.
    ASSERT_TRUE (f.history().undo());
    EXPECT_EQ (multi.getActiveMode(), 0);
    ASSERT_TRUE (f.history().undo());
    EXPECT_NE (multi.getActiveMode(), 0) << "undoing the exit spreads the bank again";
    ASSERT_TRUE (f.history().undo());
    EXPECT_EQ (multi.getActiveMode(), 0);
}
} // namespace tulo
