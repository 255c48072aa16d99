/*
 * Checks the step grid's editing gestures from input to result: pointer strokes, wheel turns and
 * keys go in, and the segment's hits, the selection, the scroll state, the undo history and the
 * rendered audio are read back. Many tests share one pattern: seed hits, note the number of undo
 * steps, make a gesture, then compare. A finished gesture is expected to leave one named step,
 * while one that is cut short or changes nothing leaves none. Hits are followed by eventId because
 * their ticks, pitches and places in the list can change during a test.
 */
#include "ui/sequencer/DrumGridEditorTestSupport.h"

#include "edit/EditHistory.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"
#include "ui/sequencer/DrumGridSelection.h"
#include "ui/sequencer/DrumGridTempoSwing.h"

#include <set>

using namespace tulo;
using namespace tulo::test;

namespace
{
using DrumGridTools = DrumGridFixture;

TEST_F (DrumGridTools, AClickAddsOneSnappedHitAndASecondOnlySelectsIt)
{
    // Tick 250 lies off the grid, so the hit has to snap back to 240. The same point still falls
    // on the snapped hit, which lets the second click find it.
    const auto place = at (3, 250);
    click (place);
    ASSERT_EQ (hits().size(), 1u);
    EXPECT_EQ (hits()[0].eventPad, 3);
    EXPECT_EQ (hits()[0].tick, 240);
    // A hit added by mouse starts at full velocity, unlike the 0.5 that addHit gives.
    EXPECT_FLOAT_EQ (hits()[0].velocity, 1.0f);
    EXPECT_EQ (grid().getSelection().getPrimaryHitId(), hits()[0].eventId);
    EXPECT_EQ (undoLabel(), "Add Hit");
    const auto steps = undoSteps();
    click (place);
    EXPECT_EQ (hits().size(), 1u);
    EXPECT_EQ (undoSteps(), steps);
    history().undo();
    EXPECT_TRUE (hits().empty());
}

TEST_F (DrumGridTools, AHitAddedByMouseSoundsOnItsBeatAndItsUndoSilencesIt)
{
    // One beat in samples: at 120 BPM it is half a second's worth. Tick 960 is one beat into the
    // segment, so the onset is expected at this sample.
    const auto beat = static_cast<int> (60.0 / p().getProjectBpm() * rate);
    const auto playOneBar = [this, beat]
    {
        // Old voices are stopped and a short stretch is rendered before the transport starts, so
        // that a tail from an earlier pass cannot count as the onset. The 2.5 beats that follow
        // hold the hit at beat one and the half beat that is measured after it.
        engine().stopAllVoices();
        render (0.1, false);
        grid().runStopPressed();
        auto out = render (static_cast<double> (beat) * 2.5 / rate, false);
        grid().runStopPressed();
        return out;
    };

    click (at (0, 960));
    ASSERT_EQ (hits().size(), 1u);
    const auto out = playOneBar();
    const auto onset = firstAbove (out.getReadPointer (0), out.getNumSamples(), 0.01f);
    // The onset may be off by one audio block and 16 samples more, since the threshold is crossed
    // a little after the hit begins.
    EXPECT_NEAR (onset, beat, block + 16) << "the hit sounds one beat in, where it was placed";
    EXPECT_GT (rms (out, 0, beat + block, beat / 2), 0.05f);

    history().undo();
    EXPECT_TRUE (isSilent (playOneBar(), 1.0e-4f)) << "the undone hit is gone from the playback too";
}

TEST_F (DrumGridTools, PianoRollPlaysOneNotePerTickUnlessThePadHostsAnInstrument)
{
    p().getPadManager().selectPad (0);
    grid().setMode (1);
    grid().scrollToRow (40);
    // Two rows at the same tick are two pitches for one pad. The second click must not leave a
    // second hit while the pad plays a plain sample.
    click (at (45, 0));
    click (at (44, 0));
    EXPECT_EQ (hits().size(), 1u);

    auto tree = pad (0).getTree();
    // The instrument child is added to the pad's tree without an undo manager, so this setup makes
    // no undo step. From here on another pitch at tick 0 is kept beside the first.
    tree.appendChild (juce::ValueTree (ids::padInstrument), nullptr);
    click (at (42, 0));
    EXPECT_EQ (hits().size(), 2u);
}

TEST_F (DrumGridTools, DragDirectionPicksVelocityOrMoveAndMovesStayInTheSegment)
{
    const auto hit = addHit (0, 960);
    const auto from = at (0, 960);
    // A purely vertical drag edits the velocity, and upwards is louder. The later stroke of 40
    // pixels both ways counts as a move, so a tie between the axes goes to the move.
    stroke (from, from + juce::Point<float> (0.0f, -30.0f));
    EXPECT_GT (segment().getEventById (hit.eventId)->velocity, 0.5f);
    EXPECT_EQ (undoLabel(), "Set Velocity");

    stroke (from, from + juce::Point<float> (40.0f, 40.0f));
    EXPECT_GT (segment().getEventById (hit.eventId)->tick, 960);
    EXPECT_EQ (undoLabel(), "Move Hit");

    const auto moved = segment().getEventById (hit.eventId)->tick;
    // The hit has moved, so the press uses its current tick. The pointer ends 400 pixels past the
    // lane, where an unclamped move would put the hit beyond the last tick, segmentTicks() - 1.
    stroke (at (0, moved), { static_cast<float> (grid().getViewState().areas.lane.getRight() + 400), from.y }, 4);
    EXPECT_LE (segment().getEventById (hit.eventId)->tick, grid().segmentTicks() - 1);
    EXPECT_GE (segment().getEventById (hit.eventId)->tick, 0);
}

TEST_F (DrumGridTools, AHitDragCompilesThePlaybackOncePerLoopTurnAndTheMovedHitSoundsWhereItWasLeft)
{
    int compiles = 0;
    auto wired = grid().getServices();
    // The capture copies the present callback before the assignment replaces it, so the wrapper
    // counts the call and then still does the real compile instead of calling itself.
    wired.recompilePlayback = [&compiles, compile = wired.recompilePlayback]
    {
        ++compiles;
        if (compile)
            compile();
    };
    grid().setServices (std::move (wired));

    const auto hit = addHit (0, 0);
    const auto from = at (0, 0);
    const auto to = at (0, 960);
    press (from);
    // The divisor is 16, so these eight drags go only half of the way to tick 960. They run
    // without a turn of the message loop, and a compile that is put off until the next turn cannot
    // have happened yet.
    for (int i = 1; i <= 8; ++i)
        drag (from, from + (to - from) * (static_cast<float> (i) / 16.0f));
    EXPECT_EQ (compiles, 0) << "eight mouse events within one turn of the message loop";
    pumpFor (20);
    EXPECT_EQ (compiles, 1) << "the turn compiles their last state once";
    for (int i = 9; i <= 16; ++i)
        drag (from, from + (to - from) * (static_cast<float> (i) / 16.0f));
    release (from, to);
    EXPECT_EQ (segment().getEventById (hit.eventId)->tick, 960);
    EXPECT_EQ (undoLabel(), "Move Hit");
    // The message loop has not run since the second group of drags, so the compile counted here
    // has to come from the release itself and not from a deferred one.
    const auto afterRelease = compiles;
    EXPECT_GE (afterRelease, 2) << "the release compiles what the drag left";
    pumpFor (20);
    EXPECT_EQ (compiles, afterRelease) << "nothing waits after the release";

    // What plays is the hit where the drag left it: one beat in, not at the start.
    const auto beat = static_cast<int> (60.0 / p().getProjectBpm() * rate);
    engine().stopAllVoices();
    render (0.1, false);
    grid().runStopPressed();
    const auto out = render (static_cast<double> (beat) * 2.5 / rate, false);
    grid().runStopPressed();
    EXPECT_NEAR (firstAbove (out.getReadPointer (0), out.getNumSamples(), 0.01f), beat, block + 16);
}

TEST_F (DrumGridTools, GateEdgeSetsTheLengthAndTheStartEdgeTrimsKeepingTheEnd)
{
    pad (1).setTriggerMode (1);
    const auto hit = addHit (1, 960, 0.0f, 960);
    const auto rect = grid().hitRect (hit, 1);
    const auto y = rect.getCentreY();
    // The press lands one pixel inside the right edge, which takes hold of the gate's end rather
    // than the hit's body. The tick must therefore stay at 960 while the length grows.
    stroke ({ rect.getRight() - 1.0f, y }, { rect.getRight() + 60.0f, y }, 3);
    const auto lengthened = *segment().getEventById (hit.eventId);
    EXPECT_GT (lengthened.gateLength, 960);
    EXPECT_EQ (lengthened.tick, 960);
    EXPECT_EQ (undoLabel(), "Set Gate Length");

    // The end is the fixed point of a start trim: what the tick gains, the gate length loses. The
    // rectangle is taken again from the lengthened hit because the first one is out of date.
    const auto end = lengthened.tick + lengthened.gateLength;
    const auto start = grid().hitRect (lengthened, 1);
    stroke ({ start.getX() + 1.0f, y }, { start.getX() + 40.0f, y }, 3);
    const auto trimmed = *segment().getEventById (hit.eventId);
    EXPECT_GT (trimmed.tick, 960);
    EXPECT_EQ (trimmed.tick + trimmed.gateLength, end);
    EXPECT_EQ (undoLabel(), "Trim Event Start");
}

TEST_F (DrumGridTools, TrimmingTheStartSlidesTheSampleStartAndBackAtTheStartDropsIt)
{
    pad (0).setTriggerMode (1);
    // The hit runs from 960 to 960 + 1920 = 2880, the end that each of the three trims has to
    // keep.
    const auto hit = addHit (0, 960, 0.0f, 1920);
    // The pad's tone lasts three seconds: that many ticks at the hit's pitch.
    const auto sampleTicks = 3.0 * grid().ticksPerSecond();
    const auto y = grid().hitRect (hit, 0).getCentreY();
    const auto edge = juce::Point<float> (grid().hitRect (hit, 0).getX() + 1.0f, y);
    stroke (edge, { grid().tickToX (1440) + 1.0f, y }, 3);
    auto trimmed = *segment().getEventById (hit.eventId);
    EXPECT_EQ (trimmed.tick, 1440);
    EXPECT_EQ (trimmed.gateLength, 1440) << "the end stays";
    ASSERT_TRUE (trimmed.startOverride.has_value());
    // The start moved 480 ticks later, so the sample must start 480 ticks further in, stored as a
    // fraction of its length. At 120 BPM, with 960 ticks to a beat, three seconds are 5760 ticks
    // and the override is 480 / 5760, about 0.083.
    EXPECT_NEAR (*trimmed.startOverride, 480.0 / sampleTicks, 1.0e-4) << "the same audio under the same ticks";

    const auto moved = juce::Point<float> (grid().hitRect (trimmed, 0).getX() + 1.0f, y);
    // The pointer goes to tick 240, but only 480 ticks of sample were trimmed away. The start
    // stops at 1440 - 480 = 960, and with nothing trimmed any more the override is removed rather
    // than kept as zero.
    stroke (moved, { grid().tickToX (240), y }, 3);
    trimmed = *segment().getEventById (hit.eventId);
    EXPECT_EQ (trimmed.tick, 960) << "never before the sample's own start";
    EXPECT_EQ (trimmed.gateLength, 1920);
    EXPECT_FALSE (trimmed.startOverride.has_value()) << "back at the pad's start point";

    const auto back = juce::Point<float> (grid().hitRect (trimmed, 0).getX() + 1.0f, y);
    // Tick 2870 would leave a gate of only 10 ticks. The start is held one division before the end
    // instead, at 2640 when a division is 240 ticks.
    stroke (back, { grid().tickToX (2870), y }, 3);
    trimmed = *segment().getEventById (hit.eventId);
    EXPECT_EQ (trimmed.tick, 2880 - grid().divisionTicks()) << "at least one division before the end";
    EXPECT_EQ (trimmed.tick + trimmed.gateLength, 2880);
}

TEST_F (DrumGridTools, ADrawDragLeavesOneHitPerCellInOneStep)
{
    const auto steps = undoSteps();
    // The two drags land on cells 4 and 8 only, so the grid has to fill in the cells that the
    // pointer jumped over. Cells 0 to 8 inclusive make nine hits.
    stroke (at (2, 0), at (2, 240 * 8), 2);
    EXPECT_EQ (hits().size(), 9u);
    std::set<int> ticks;
    for (const auto& hit : hits())
        ticks.insert (hit.tick);
    EXPECT_EQ (ticks.size(), 9u);
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_EQ (undoLabel(), "Draw Notes");
    history().undo();
    EXPECT_TRUE (hits().empty());
}

TEST_F (DrumGridTools, APianoDrawOnASamplePadKeepsOneNoteATickAndMovesItToTheRowUnderThePointer)
{
    p().getPadManager().selectPad (0);
    grid().setMode (1);
    grid().scrollToRow (44);
    // Each of the five drags goes up one row within the same cell. The note drawn first is
    // repitched, not joined by others. Row 48 is pitch 0 and each row above adds one, so row 41
    // gives 48 - 41 = 7.
    stroke (at (46, 0), at (41, 0), 5);
    ASSERT_EQ (hits().size(), 1u) << "one note a tick on a sample pad";
    EXPECT_FLOAT_EQ (hits()[0].pitchOffset, 7.0f) << "the note follows the pointer to row 41";
    EXPECT_EQ (undoLabel(), "Draw Notes");

    history().undo();
    ASSERT_TRUE (hits().empty());
    // Eight drags of 90 ticks and half a row each cross the cells at 0, 240, 480 and 720. Pitch
    // changes inside a cell must not add to the four notes.
    stroke (at (46, 0), at (42, 720), 8);
    EXPECT_EQ (hits().size(), 4u) << "one note in each of the four cells it crossed";
    std::set<int> ticks;
    for (const auto& hit : hits())
        ticks.insert (hit.tick);
    EXPECT_EQ (ticks.size(), hits().size());
}

TEST_F (DrumGridTools, ARightDragErasesAcrossRowsInOneStepAndAlongARowSparesTheOthers)
{
    for (int row = 0; row < 4; ++row)
        addHit (row, 480);
    addHit (0, 2400);
    // Six drags over three rows move half a row at a time, so each row is visited. The hit at tick
    // 2400 is in row 0 too but away from the pointer's path, and it is the one left.
    stroke (at (0, 480), at (3, 480), 6, rightButton);
    EXPECT_EQ (hits().size(), 1u);
    EXPECT_EQ (undoLabel(), "Erase");
    history().undo();
    EXPECT_EQ (hits().size(), 5u);

    // The drags advance by 500 ticks and pass the row's hits at 480 and 2400. Five hits less those
    // two leaves the three in rows 1 to 3.
    stroke (at (0, 0), at (0, 3000), 6, rightButton);
    EXPECT_EQ (hits().size(), 3u);
    for (const auto& hit : hits())
        EXPECT_NE (hit.eventPad, 0);
}

TEST_F (DrumGridTools, ErasedHitsComeBackInTheirPlacesOnUndoAndOnClose)
{
    addHit (0, 0);
    addHit (0, 960);
    addHit (1, 960);
    addHit (0, 1920);
    // Comparing this list later also compares its order. Two hits share tick 960, so an undo that
    // appended the erased hit, or sorted by tick alone, could bring back the same hits and still
    // fail.
    const auto before = hits();
    click (at (0, 960), rightButton);
    ASSERT_EQ (hits().size(), 3u);
    EXPECT_EQ (hits()[1].eventPad, 1) << "only the hit on the row went";
    history().undo();
    EXPECT_EQ (hits(), before) << "the undone erase keeps the segment's order";

    press (at (0, 0), rightButton);
    drag (at (0, 0), at (0, 1920), rightButton);
    ASSERT_EQ (hits().size(), 1u);
    grid().close();
    // The erase takes hits out during the drag, before a release. Closing therefore has to put
    // back the three it removed, each at its old index.
    EXPECT_EQ (hits(), before) << "closing mid-erase is the segment as at the press";
}

TEST_F (DrumGridTools, UnderFourPixelsNothingIsCommitted)
{
    const auto hit = addHit (0, 960);
    const auto steps = undoSteps();
    const auto from = at (0, 960);
    // Three pixels on both axes are about 4.24 in a straight line, so the limit of four has to be
    // measured on each axis and not as a diagonal distance.
    stroke (from, from + juce::Point<float> (3.0f, -3.0f));
    EXPECT_EQ (undoSteps(), steps);
    EXPECT_EQ (*segment().getEventById (hit.eventId), hit);
}

TEST_F (DrumGridTools, ClosingMidDragPutsTheSegmentBackWithoutAStep)
{
    const auto hit = addHit (0, 960);
    const auto before = hits();
    const auto steps = undoSteps();
    const auto from = at (0, 960);
    press (from);
    drag (from, from + juce::Point<float> (80.0f, 0.0f));
    // The move is already visible in the segment during the drag. This check makes sure that
    // closing has something to put back; the draw and erase parts below do the same with their own
    // assertions.
    ASSERT_NE (segment().getEventById (hit.eventId)->tick, 960);
    grid().close();
    EXPECT_EQ (hits(), before);

    openGrid();
    press (at (1, 0));
    drag (at (1, 0), at (1, 1920));
    ASSERT_GT (hits().size(), 1u);
    grid().close();
    EXPECT_EQ (hits(), before);

    openGrid();
    press (at (0, 960), rightButton);
    ASSERT_TRUE (hits().empty());
    grid().close();
    EXPECT_EQ (hits().size(), 1u);
    // One count covers the move, the draw and the erase, so none of the three closed gestures may
    // have left a step behind.
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (DrumGridTools, ClosingMidSelectionMoveOrVelocitySweepPutsTheHitsBack)
{
    addHit (0, 0);
    addHit (1, 480);
    const auto before = hits();
    const auto steps = undoSteps();
    grid().selectAll();
    press (at (1, 480));
    // The press is on a selected hit, so the drag carries both hits, and closing has to restore
    // the whole selection and not only the hit under the pointer.
    drag (at (1, 480), at (1, 1440));
    ASSERT_NE (hits(), before);
    grid().close();
    EXPECT_EQ (hits(), before);

    openGrid();
    p().getPadManager().selectPad (0);
    grid().setMode (1);
    segment().clearEvents();
    for (int i = 0; i < 4; ++i)
        addHit (0, i * 480);
    const auto notes = hits();
    const auto lane = grid().getViewState().areas.velocityLane.toFloat();
    // One pixel above the lane's bottom asks for a velocity near the lowest, far from the seeded
    // 0.5, so the sweep is sure to change the notes before the close.
    const juce::Point<float> from (grid().tickToX (0), lane.getBottom() - 1.0f);
    press (from);
    drag (from, { grid().tickToX (3 * 480), lane.getBottom() - 1.0f });
    ASSERT_NE (hits(), notes);
    grid().close();
    EXPECT_EQ (hits(), notes);
    EXPECT_EQ (undoSteps(), steps);
}

//==============================================================================
TEST_F (DrumGridTools, MarqueeSelectsTheHitsAndRowsItTouches)
{
    const auto a = addHit (0, 0);
    const auto b = addHit (1, 480);
    addHit (3, 2400);
    // Select mode has to be on first; without it a left drag over empty cells draws hits.
    click (juce::Point<float> (grid().getViewState().areas.select.toFloat().getCentre()));
    ASSERT_TRUE (grid().getSelection().isSelectMode());
    const auto corner = at (0, 0) - juce::Point<float> (4.0f, 10.0f);
    // The marquee runs from lower right to upper left, so its corners have to be put in order
    // before hits are tested against it. Its far corner lies a little outside the first hit, and
    // row 3 is never reached.
    stroke (at (1, 960), corner, 3);
    EXPECT_EQ (grid().getSelection().getSelectedHitIds(), (std::vector<int> { a.eventId, b.eventId }));
    EXPECT_TRUE (grid().isRowSelected (0));
    EXPECT_TRUE (grid().isRowSelected (1));
    EXPECT_FALSE (grid().isRowSelected (3));
}

TEST_F (DrumGridTools, MarqueeAutoScrollGrowsWithDistanceUpToForty)
{
    // Zooming in makes the segment wider than the lane, which gives the view room to scroll.
    grid().zoomTime (1);
    grid().zoomTime (1);
    grid().setTimeScroll (0);
    click (juce::Point<float> (grid().getViewState().areas.select.toFloat().getCentre()));
    const auto lane = grid().getViewState().areas.lane;
    const auto from = at (0, 0);
    press (from);
    const std::pair<float, int> cases[] = { { 1.0f, 2 }, { 30.0f, 12 }, { 500.0f, 40 } };
    for (const auto& [beyond, step] : cases)
    {
        drag (from, { static_cast<float> (lane.getRight()) + beyond, from.y });
        // The scroll is read after the drag, so the difference below belongs to one timer tick
        // alone. The tick is called by hand to avoid waiting on a real timer. One pixel outside
        // scrolls by 2, thirty by 12, and at 500 the cap of 40 applies.
        const auto scroll = grid().getViewState().timeScroll;
        ASSERT_GT (grid().maxTimeScroll(), scroll);
        grid().timerCallback();
        EXPECT_EQ (grid().getViewState().timeScroll - scroll, step) << beyond;
    }
    release (from, from);
}

TEST_F (DrumGridTools, SelectionMovesStopAtTickZeroAndTransposeRefusesWhole)
{
    const auto a = addHit (0, 0);
    const auto b = addHit (1, 480);
    grid().selectAll();
    // The first hit cannot go below tick 0, so the shared shift shrinks to nothing. The second
    // stays at 480 even though it has room, which keeps the distance between them.
    grid().nudgeSelection (-40);
    EXPECT_EQ (segment().getEventById (a.eventId)->tick, 0);
    EXPECT_EQ (segment().getEventById (b.eventId)->tick, 480);

    p().getPadManager().selectPad (0);
    grid().setMode (1);
    segment().clearEvents();
    const auto top = addHit (0, 0, 48.0f);
    const auto low = addHit (0, 480, 10.0f);
    grid().selectAll();
    ASSERT_EQ (grid().getSelection().getSelectedHitIds().size(), 2u);
    const auto steps = undoSteps();
    // The top note is already at 48, the highest pitch. Moving up is refused for both notes,
    // without an undo step, rather than changing the interval between them.
    key (juce::KeyPress::upKey);
    EXPECT_EQ (undoSteps(), steps);
    EXPECT_FLOAT_EQ (segment().getEventById (top.eventId)->pitchOffset, 48.0f);
    EXPECT_FLOAT_EQ (segment().getEventById (low.eventId)->pitchOffset, 10.0f);
    key (juce::KeyPress::downKey);
    EXPECT_FLOAT_EQ (segment().getEventById (low.eventId)->pitchOffset, 9.0f);
    EXPECT_EQ (undoLabel(), "Set Pitch");
}

TEST_F (DrumGridTools, DraggingASelectedHitMovesTheWholeSelectionAsOneStepAndNeverPastTickZero)
{
    const auto a = addHit (0, 0);
    const auto b = addHit (1, 480);
    grid().selectAll();
    const auto steps = undoSteps();
    const auto tickOf = [this] (const SequencerEvent& hit)
    { return segment().getEventById (hit.eventId)->tick; };

    // Both hits get the shift of the one being dragged: 960 - 480 = 480 ticks.
    stroke (at (1, 480), at (1, 960), 5);
    EXPECT_EQ (tickOf (a), 480);
    EXPECT_EQ (tickOf (b), 960);
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_EQ (undoLabel(), "Move Hit");
    EXPECT_EQ (grid().getSelection().getSelectedHitIds().size(), 2u) << "the hits stay selected";

    history().undo();
    EXPECT_EQ (tickOf (a), 0);
    EXPECT_EQ (tickOf (b), 480);
    const auto lane = grid().getViewState().areas.lane;
    // The hits must still be selected after the undo. Dragged alone, the second hit could go left
    // to tick 0; as part of the selection it is held by the first.
    stroke (at (1, 480), { static_cast<float> (lane.getX() - 50), at (1, 480).y }, 5);
    EXPECT_EQ (tickOf (a), 0) << "the earliest hit is already at the start";
    EXPECT_EQ (tickOf (b), 480);
    EXPECT_EQ (undoSteps(), steps) << "an unmoved selection leaves no step";
}

TEST_F (DrumGridTools, APianoSelectionDraggedUpStopsWhenItsHighestNoteReachesTheTopRow)
{
    p().getPadManager().selectPad (0);
    grid().setMode (1);
    grid().scrollToRow (5);
    const auto high = addHit (0, 0, 46.0f);
    const auto low = addHit (0, 960, 40.0f);
    grid().selectAll();
    ASSERT_EQ (grid().rowForHit (*segment().getEventById (low.eventId)), 8);
    // Pitch 46 is row 2 and pitch 40 is row 8. The pointer goes up five rows, but the higher note
    // has only two left, so both rise by two, to 48 and 42.
    stroke (at (8, 960), at (3, 960), 5);
    EXPECT_FLOAT_EQ (segment().getEventById (high.eventId)->pitchOffset, 48.0f) << "row 0 is the top";
    EXPECT_FLOAT_EQ (segment().getEventById (low.eventId)->pitchOffset, 42.0f) << "the chord keeps its shape";
    EXPECT_EQ (segment().getEventById (low.eventId)->tick, 960);
    EXPECT_EQ (undoLabel(), "Move Hit");
}

TEST_F (DrumGridTools, EscapeClearsRowsBeforeClosingAndSpaceHeldTogglesOnce)
{
    grid().selectRow (2, {});
    // The first Escape is used up by the row selection and leaves the grid open; only the second,
    // with nothing left to clear, closes it.
    key (juce::KeyPress::escapeKey);
    EXPECT_FALSE (grid().hasRowSelection());
    EXPECT_TRUE (grid().isVisible());
    key (juce::KeyPress::escapeKey);
    EXPECT_FALSE (grid().isVisible());

    openGrid();
    auto& transport = engine().getInternalTransport();
    const auto wasPlaying = transport.playing.load();
    for (int i = 0; i < 5; ++i)
        key (juce::KeyPress::spaceKey, {}, ' ');
    EXPECT_NE (transport.playing.load(), wasPlaying);
    // This is how JUCE reports that a key went up. The next space is then a new press and not a
    // repeat of the held one.
    grid().keyStateChanged (false);
    key (juce::KeyPress::spaceKey, {}, ' ');
    EXPECT_EQ (transport.playing.load(), wasPlaying);
}

TEST_F (DrumGridTools, DraggingTheRowHeaderScrollsTheRowsAndAClickThereSelectsTheRow)
{
    ASSERT_GT (grid().maxRowScroll(), 0);
    // Above the mute button of the row in the lane's middle, clear of the dividers.
    const auto besideButtons = [this]
    {
        const auto row = grid().rowAtY (grid().getViewState().areas.lane.getCentreY());
        const auto bounds = grid().rowBounds (row);
        const auto mute = grid().muteButtonBounds (row);
        EXPECT_GT (mute.getY() - bounds.getY(), 10);
        return juce::Point<float> (static_cast<float> (mute.getX() + 2), static_cast<float> ((bounds.getY() + mute.getY()) / 2));
    };
    grid().setRowScroll (200);
    auto from = besideButtons();
    ASSERT_LT (grid().laneDividerAt (static_cast<int> (from.x), static_cast<int> (from.y)), 0);
    // Dragging down by 50 pixels pulls earlier rows into view, so the scroll falls from 200 to
    // 150.
    stroke (from, from + juce::Point<float> (0.0f, 50.0f), 5);
    EXPECT_EQ (grid().getViewState().rowScroll, 150) << "the rows follow the pointer";
    EXPECT_FALSE (grid().hasRowSelection()) << "a drag selects nothing";

    from = besideButtons();
    const auto steps = undoSteps();
    click (from);
    EXPECT_EQ (grid().getViewState().rowScroll, 150);
    EXPECT_TRUE (grid().isRowSelected (grid().rowAtY (static_cast<int> (from.y))));
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (DrumGridTools, TheButtonsOfARowScrolledOutOfViewTakeNoPress)
{
    addHit (0, 0);
    addHit (1, 0);
    // Two row heights of scroll put rows 0 and 1 wholly above the lane. Their button bounds still
    // have positions up there, and those are the points the loop clicks.
    grid().setRowScroll (grid().rowHeight (0) * 2);
    const auto lane = grid().getViewState().areas.lane;
    ASSERT_LT (grid().rowBounds (1).getBottom(), lane.getY() + 1) << "rows 0 and 1 are above the lane";
    const auto steps = undoSteps();
    for (int row = 0; row < 2; ++row)
        for (const auto button : { grid().clearButtonBounds (row), grid().muteButtonBounds (row), grid().soloButtonBounds (row), grid().padButtonBounds (row) })
        {
            const auto centre = button.getCentre();
            // Buttons without an area, or with a centre inside the lane, are skipped, so a click
            // cannot reach a row that is really visible.
            if (button.isEmpty() || centre.y >= lane.getY())
                continue;
            click (centre.toFloat());
        }
    EXPECT_EQ (hits().size(), 2u) << "a hidden row's clear button is not under the pointer";
    EXPECT_FALSE (seq().isPadMuted (0));
    EXPECT_FALSE (seq().isPadMuted (1));
    EXPECT_EQ (undoSteps(), steps);
    EXPECT_EQ (grid().getAuditionPad(), -1);
}

TEST_F (DrumGridTools, ThePrimaryHitsDeleteBadgeDeletesItOrTheWholeSelection)
{
    EXPECT_TRUE (grid().deleteBadgeBounds().isEmpty()) << "no primary hit, no badge";
    click (at (2, 960));
    ASSERT_EQ (hits().size(), 1u);
    const auto badge = grid().deleteBadgeBounds();
    ASSERT_FALSE (badge.isEmpty());
    click (badge.toFloat().getCentre());
    EXPECT_TRUE (hits().empty());
    EXPECT_EQ (undoLabel(), "Delete Hit");
    EXPECT_EQ (grid().getSelection().getPrimaryHitId(), -1);

    addHit (0, 0);
    addHit (1, 480);
    grid().selectAll();
    ASSERT_GE (grid().getSelection().getPrimaryHitId(), 0);
    // The badge belongs to the primary hit, but with two hits selected it deletes both in one
    // step. The label changes with the number: "Delete Hit" for one, "Delete Notes" for more.
    click (grid().deleteBadgeBounds().toFloat().getCentre());
    EXPECT_TRUE (hits().empty());
    EXPECT_EQ (undoLabel(), "Delete Notes");
    history().undo();
    EXPECT_EQ (hits().size(), 2u);
}

TEST_F (DrumGridTools, CtrlKeysUndoRedoSelectAndCloseAndArrowsNudgeByOneGridStep)
{
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys ctrlShift (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    click (at (2, 960));
    ASSERT_EQ (hits().size(), 1u);
    key ('Z', ctrl);
    EXPECT_TRUE (hits().empty());
    EXPECT_EQ (toastText(), "Undo: Add Hit");
    key ('Z', ctrlShift);
    EXPECT_EQ (hits().size(), 1u);
    EXPECT_EQ (toastText(), "Redo: Add Hit");
    key ('Z', ctrl);
    key ('Y', ctrl);
    ASSERT_EQ (hits().size(), 1u);

    addHit (5, 480);
    key ('A', ctrl);
    EXPECT_EQ (grid().getSelection().getSelectedHitIds().size(), 2u);
    key (juce::KeyPress::rightKey);
    // Index 0 is the hit clicked at 960, although the other one comes earlier in time: hits stay
    // in the order they were added.
    EXPECT_EQ (hits()[0].tick, 1000) << "960 / 24 = 40 ticks a step";
    EXPECT_EQ (hits()[1].tick, 520);
    EXPECT_EQ (undoLabel(), "Nudge Hit");

    key ('+', {}, '+');
    EXPECT_DOUBLE_EQ (grid().getViewState().timeZoom, 1.5);
    key ('-', {}, '-');
    EXPECT_DOUBLE_EQ (grid().getViewState().timeZoom, 1.0);
    key ('G', ctrl);
    EXPECT_FALSE (grid().isVisible());
}

TEST_F (DrumGridTools, DeleteKeysNameTheirStepsAndUndoPrunesThePrimaryHit)
{
    const auto a = addHit (0, 0);
    const auto b = addHit (1, 480);
    grid().selectAll();
    key (juce::KeyPress::deleteKey);
    EXPECT_TRUE (hits().empty());
    EXPECT_EQ (undoLabel(), "Delete Notes");
    history().undo();
    ASSERT_EQ (hits().size(), 2u);

    click (at (0, 0));
    ASSERT_EQ (grid().getSelection().getPrimaryHitId(), a.eventId);
    grid().selectAll();
    // Only the first hit is left in the selection, so the same key now removes one hit and the
    // step's name is the singular one.
    grid().deselectHit (b.eventId);
    key (juce::KeyPress::deleteKey);
    EXPECT_EQ (undoLabel(), "Delete Hit");
    EXPECT_EQ (hits().size(), 1u);

    segment().clearEvents();
    click (at (2, 960));
    const auto added = grid().getSelection().getPrimaryHitId();
    ASSERT_GE (added, 0);
    grid().selectAll();
    // This goes through the grid's own undo, which has to drop ids whose hits are gone. A stale
    // primary id would leave later commands pointing at a hit that no longer exists.
    grid().undo();
    EXPECT_TRUE (std::find (grid().getSelection().getSelectedHitIds().begin(), grid().getSelection().getSelectedHitIds().end(), added)
                 == grid().getSelection().getSelectedHitIds().end());
    EXPECT_NE (grid().getSelection().getPrimaryHitId(), added);
}

//==============================================================================
TEST_F (DrumGridTools, AFastVelocitySweepIsOneStepOverEveryNotePassed)
{
    p().getPadManager().selectPad (0);
    grid().setMode (1);
    for (int i = 0; i < 8; ++i)
        addHit (0, i * 480);
    const auto lane = grid().getViewState().areas.velocityLane.toFloat();
    ASSERT_FALSE (lane.isEmpty());
    const auto steps = undoSteps();
    const juce::Point<float> from (grid().tickToX (0), lane.getY() + 2.0f);
    const juce::Point<float> to (grid().tickToX (7 * 480), lane.getY() + 2.0f);
    // A single drag event jumps from the first note to the last. The six between them get no event
    // of their own, so the sweep has to cover the span since the previous position.
    stroke (from, to, 1);
    for (const auto& hit : hits())
        EXPECT_GT (hit.velocity, 0.9f) << hit.tick;
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_EQ (undoLabel(), "Set Velocity");
}

TEST_F (DrumGridTools, ADividerDraggedBackIsTheNormalHeightExactly)
{
    const auto normal = grid().rowHeight (0);
    const auto border = grid().rowBounds (0).getBottom();
    const juce::Point<float> from (static_cast<float> (grid().getViewState().areas.rowHeader.getX() + 40), static_cast<float> (border));
    press (from);
    drag (from, from + juce::Point<float> (0.0f, 30.0f));
    EXPECT_EQ (grid().rowHeight (0), normal + 30);
    // The height follows the distance from the press, not the sum of the drags, so this event
    // means one pixel taller and not 31. Letting go that close to the normal height must give
    // exactly a scale of 1.
    drag (from, from + juce::Point<float> (0.0f, 1.0f));
    release (from, from);
    EXPECT_EQ (grid().rowHeight (0), normal);
    EXPECT_FLOAT_EQ (grid().laneScale (0), 1.0f);

    stroke (from, from + juce::Point<float> (0.0f, 20.0f));
    ASSERT_EQ (grid().rowHeight (0), normal + 20);
    // The divider is now 20 pixels lower, so its position is read again before the double click.
    const auto divider = juce::Point<float> (from.x, static_cast<float> (grid().rowBounds (0).getBottom()));
    grid().mouseDoubleClick (pointerEvent (grid(), divider, divider, leftButton));
    EXPECT_EQ (grid().rowHeight (0), normal) << "a double click on the divider is the normal height again";
}

TEST_F (DrumGridTools, TempoBoxDragsClicksAndYieldsToAnExternalClock)
{
    const auto box = grid().getViewState().areas.tempo.toFloat().getCentre();
    const auto tempo = grid().currentTempo();
    // Three pixels are too few for a drag, so the stroke counts as a click and opens the text
    // editor without changing the tempo.
    stroke (box, box - juce::Point<float> (0.0f, 3.0f));
    EXPECT_DOUBLE_EQ (grid().currentTempo(), tempo);
    EXPECT_TRUE (grid().getTempoSwing().getTempoEditor().isVisible());
    grid().getTempoSwing().getTempoEditor().setVisible (false);
    stroke (box, box - juce::Point<float> (0.0f, 8.0f));
    // Each pixel upwards adds a quarter BPM: 8 * 0.25 = 2.
    EXPECT_DOUBLE_EQ (grid().currentTempo(), tempo + 2.0);

    auto services = grid().getServices();
    services.isExternalClock = []
    { return true; };
    services.transportTempo = []
    { return 120.0; };
    grid().setServices (services);
    stroke (box, box - juce::Point<float> (0.0f, 40.0f));
    // With its own clock the grid would have added 10 BPM for these 40 pixels. The project's tempo
    // is read directly because the transport now reports a fixed 120.
    EXPECT_DOUBLE_EQ (p().getProjectBpm(), tempo + 2.0);
}
TEST_F (DrumGridTools, TheWheelScrollsRowsThatCanScrollElseSetsTheVelocityOfTheHitUnderIt)
{
    const auto hit = addHit (0, 960);
    const auto wheel = [this] (juce::Point<float> where, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        grid().mouseWheelMove (pointerEvent (grid(), where, where, {}), details);
    };
    const auto velocity = [this, &hit]
    { return segment().getEventById (hit.eventId)->velocity; };

    ASSERT_GT (grid().maxRowScroll(), 0) << "32 rows do not fit";
    const auto steps = undoSteps();
    wheel (at (0, 960), -0.2f);
    EXPECT_GT (grid().getViewState().rowScroll, 0);
    EXPECT_FLOAT_EQ (velocity(), 0.5f) << "rows that can scroll take the wheel";
    EXPECT_EQ (undoSteps(), steps);

    // In this bank view the rows fit, so there is nothing to scroll and the wheel is free to
    // change the hit's velocity.
    grid().handleBankMenuResult (1);
    ASSERT_EQ (grid().maxRowScroll(), 0);
    wheel (at (0, 960), 0.2f);
    wheel (at (0, 960), 0.2f);
    // Each turn of 0.2 adds 0.1, so two of them take 0.5 to 0.7.
    EXPECT_NEAR (velocity(), 0.7f, 1.0e-5f);
    EXPECT_EQ (undoSteps(), steps + 2) << "each notch is its own step";
    EXPECT_EQ (undoLabel(), "Set Velocity");

    grid().setMode (1);
    const auto row = static_cast<float> (grid().baseRowHeight());
    const juce::Point<float> lane (grid().getViewState().areas.lane.toFloat().getCentre());
    // The uneven amounts in both directions would leave part of a row showing if the scroll were
    // not rounded to whole rows.
    for (const auto deltaY : { -0.3f, -0.1f, 0.4f, -0.7f, 0.05f })
    {
        wheel (lane, deltaY);
        EXPECT_EQ (grid().getViewState().rowScroll % static_cast<int> (row), 0) << "the piano roll stays on whole rows";
    }
    EXPECT_NEAR (velocity(), 0.7f, 1.0e-5f) << "never a velocity in the piano roll";

    const auto tempo = grid().currentTempo();
    wheel (grid().getViewState().areas.tempo.toFloat().getCentre(), 1.0f);
    wheel (grid().getViewState().areas.tempo.toFloat().getCentre(), 1.0f);
    wheel (grid().getViewState().areas.tempo.toFloat().getCentre(), -0.1f);
    // Only the wheel's direction counts here, not how far it turns: 0.25 + 0.25 - 0.25 = 0.25,
    // though the last turn is a tenth of the others.
    EXPECT_DOUBLE_EQ (grid().currentTempo(), tempo + 0.25);
}
} // namespace
