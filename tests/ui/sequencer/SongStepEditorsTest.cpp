/*
 * Drives the two song editors, timeline and tracker, as bare models over the same song of a real
 * processor. Both get the same song, segment and mix models, undo history and providers through
 * their common base. A test selects a step in the timeline or puts the tracker's cursor on it,
 * makes an edit, and reads the outcome from the song and the undo label. Shared rules run through
 * tables, while differences, such as where an insert lands, are tested by calling each editor.
 * Setup writes to the song directly, so the history holds only the edits under test.
 */
#include "processor/ProcessorTestSupport.h"

#include "edit/EditHistory.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "support/MessagePump.h"
#include "ui/sequencer/SongTimelineViewModel.h"
#include "ui/sequencer/SongTrackerViewModel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** Both song editors' models over a real processor's songs, segments, mixes and history,
    segments 3, 9 and 12 holding a hit and two stored mixes. */
struct SongEditors : ::testing::Test, ProcessorFixture
{
    // Members are destroyed before the base classes, so both models are gone before the processor
    // whose data they point to.
    SongTimelineViewModel timeline;
    SongTrackerViewModel tracker;
    // The providers read this field and the mode below through the captured fixture whenever they
    // are called, so a test changes tempo or mode by plain assignment.
    double bpm = 90.0;
    int sp1200 = 0;

    SongEditors()
    {
        // The casts give both pointers the type of the common base, without which the braced list
        // would have no single element type.
        for (auto* editor : { static_cast<SongStepEditor*> (&timeline), static_cast<SongStepEditor*> (&tracker) })
        {
            editor->setModels (&songs(), &seq(), &p().getMixesModel());
            editor->setEditHistory (&history());
            editor->setProjectBpmProvider ([this]
                                           { return bpm; });
            editor->setSp1200ModeProvider ([this]
                                           { return sp1200; });
        }

        // A segment counts as used once it holds an event. Cycling therefore walks 3, 9, 12, and a
        // typed 7 is refused.
        for (int segment : { 3, 9, 12 })
            fillSegment (segment);

        // The gap between the ids tells an id from a position in the list: the second mix has id
        // 11.
        for (int mixId : { 7, 11 })
        {
            juce::ValueTree mix (ids::mix);
            mix.setProperty (ids::mixId, mixId, nullptr);
            mix.setProperty (ids::index, mixId, nullptr);
            p().getMixesModel().appendMix (mix);
        }
    }

    SongModel& songs() { return p().getSongModel(); }
    SequencerModel& seq() { return p().getSequencerModel(); }
    EditHistory& history() { return p().getEditHistory(); }
    // Creates the active song if it is missing. A test that counts songs must not call this, nor
    // the helpers built on it.
    SongStepList& song() { return songs().getOrCreateSong (readActiveSong (songs())); }

    void fillSegment (int segment)
    {
        SequencerEvent hit;
        // Ids come from the model's own counter, so they stay unique across the three segments.
        hit.eventId = seq().nextEventId++;
        seq().getSegment (segment).addEvent (hit);
    }

    /** Appends steps straight to the song, outside the history. */
    void addSteps (int count, int segment = 3)
    {
        for (int i = 0; i < count; ++i)
        {
            SongStep step;
            step.segmentRef = segment;
            // A fresh id per step lets the editors follow a step while its index shifts. The id 0
            // is what both editors report for no step.
            step.stepId = songs().nextStepId++;
            song().insertStep (song().stepCount(), step);
        }
    }

    int idAt (int index) { return song().getStep (index).stepId; }
    SongStep stepAt (int index) { return song().getStep (index); }
    // Gives the label of the newest undoable edit; an edit that records nothing leaves the
    // previous label here.
    juce::String lastLabel() { return history().getUndoManager().getUndoDescription(); }
};

/** One operation on whichever model, the step at index 0 selected or under the cursor. */
struct Edit
{
    const char* name;
    // With 0 the tempo limits in the table are 30 and 400; the rows with 1 and 2 expect the
    // SP-1200 limits, 240 at the top and 40 at the bottom.
    int sp1200;
    // Gets the common base and exactly one non-null pointer, which says which editor the row runs
    // on.
    std::function<void (SongStepEditor&, SongTimelineViewModel*, SongTrackerViewModel*)> apply;
    // Judges the step at index 0 after the edit.
    std::function<bool (const SongStep&)> holds;
    const char* label;
};

// Calls the function that fits the editor in use. A null timeline means the tracker, so the
// tracker must then be given.
void forBoth (SongTimelineViewModel* t, SongTrackerViewModel* k, const std::function<void (SongTimelineViewModel&)>& onTimeline,
              const std::function<void (SongTrackerViewModel&)>& onTracker)
{
    if (t != nullptr)
        onTimeline (*t);
    else
        onTracker (*k);
}

// Lets a row write its call once: the generic lambdas compile the same text against each editor's
// own type. The macro is needed only for the table and is undefined after it.
#define BOTH(call) [] (SongStepEditor&, SongTimelineViewModel* t, SongTrackerViewModel* k) { forBoth ( \
                                                                                                 t, k, [] (auto& m) { m.call; }, [] (auto& m) { m.call; }); }

// Each row gives an input and the value that must be stored. Repeat is held to 1 to 99, transpose
// stops at 24 and swing at 100, while a negative swing removes the override. Tempo is rounded to
// two decimals, so 90.004 becomes 90.00, equals the project tempo and leaves no override. In
// SP-1200 mode swing snaps to a setting: 56 lies midway between 54 and 58 and takes the lower, as
// 52 takes 50.
const Edit edits[] = {
    { "repeat 0", 0, BOTH (setRepeat (0)), [] (const SongStep& s)
      { return s.repeatCount == 1; },
      "Set Repeat" },
    { "repeat 150", 0, BOTH (setRepeat (150)), [] (const SongStep& s)
      { return s.repeatCount == 99; },
      "Set Repeat" },
    { "transpose 30", 0, BOTH (setStepTranspose (30)), [] (const SongStep& s)
      { return s.transposeOverride == 24; },
      "Set Step Transpose" },
    { "tempo 500", 0, BOTH (setStepTempo (500.0)), [] (const SongStep& s)
      { return s.bpmOverride == 400.0; },
      "Set Step Tempo" },
    { "tempo 500 SP", 1, BOTH (setStepTempo (500.0)), [] (const SongStep& s)
      { return s.bpmOverride == 240.0; },
      "Set Step Tempo" },
    { "tempo 10", 0, BOTH (setStepTempo (10.0)), [] (const SongStep& s)
      { return s.bpmOverride == 30.0; },
      "Set Step Tempo" },
    { "tempo 10 SP", 2, BOTH (setStepTempo (10.0)), [] (const SongStep& s)
      { return s.bpmOverride == 40.0; },
      "Set Step Tempo" },
    { "tempo 120.456", 0, BOTH (setStepTempo (120.456)), [] (const SongStep& s)
      { return s.bpmOverride == 120.46; },
      "Set Step Tempo" },
    { "tempo project + 0.004", 0, BOTH (setStepTempo (90.004)), [] (const SongStep& s)
      { return ! s.bpmOverride.has_value(); },
      "Set Step Tempo" },
    { "swing -1", 0, BOTH (setStepSwing (-1.0)), [] (const SongStep& s)
      { return ! s.swingOverride.has_value(); },
      "Set Step Swing" },
    { "swing 120", 0, BOTH (setStepSwing (120.0)), [] (const SongStep& s)
      { return s.swingOverride == 100.0; },
      "Set Step Swing" },
    { "swing 56 SP", 1, BOTH (setStepSwing (56.0)), [] (const SongStep& s)
      { return s.swingOverride == 54.0; },
      "Set Step Swing" },
    { "swing 52 SP", 1, BOTH (setStepSwing (52.0)), [] (const SongStep& s)
      { return s.swingOverride == 50.0; },
      "Set Step Swing" },
    { "clear transpose", 0, BOTH (clearStepTranspose()), [] (const SongStep& s)
      { return ! s.transposeOverride.has_value(); },
      "Clear Step Transpose" },
    { "assign 12", 0, BOTH (assignSegment (12)), [] (const SongStep& s)
      { return s.segmentRef == 12; },
      "Assign Segment" },
    { "cycle +1 from 3", 0, BOTH (cycleSegment (1)), [] (const SongStep& s)
      { return s.segmentRef == 9; },
      "Assign Segment" },
    { "cycle -1 from 3 wraps", 0, BOTH (cycleSegment (-1)), [] (const SongStep& s)
      { return s.segmentRef == 12; },
      "Assign Segment" },
};

#undef BOTH

TEST_F (SongEditors, BothModelsApplyTheSameClampsRoundingSnappingAndLabels)
{
    // The second step is the witness that an edit touches only the chosen one.
    addSteps (2);

    for (const auto& edit : edits)
        for (bool onTimeline : { true, false })
        {
            SCOPED_TRACE (juce::String (edit.name) + (onTimeline ? " (timeline)" : " (tracker)"));
            // Puts back the two values that rows start from: cycling counts from segment 3, and
            // clearing a transpose needs one to clear. The other overrides carry over from the row
            // before.
            song().updateStep (idAt (0), [&]
                               { auto s = stepAt (0); s.segmentRef = 3; s.transposeOverride = 5; return s; }());
            sp1200 = edit.sp1200;
            // The timeline edits its selected step and the tracker the one under its cursor, so
            // both are set whichever editor runs.
            timeline.selectStep (idAt (0));
            tracker.setCursor (idAt (0), 0);

            // The cast gives both branches of the conditional the common base type; only the
            // pointer of the editor in use is passed.
            edit.apply (onTimeline ? static_cast<SongStepEditor&> (timeline) : tracker, onTimeline ? &timeline : nullptr, onTimeline ? nullptr : &tracker);

            EXPECT_TRUE (edit.holds (stepAt (0)));
            EXPECT_EQ (lastLabel(), edit.label);
            EXPECT_EQ (stepAt (1).repeatCount, 1) << "only the chosen step changes";
        }
}

TEST_F (SongEditors, MixWalkStopsAtBothEndsAndTypedMixZeroClears)
{
    addSteps (1);
    timeline.selectStep (idAt (0));
    tracker.setCursor (idAt (0), SongTrackerViewModel::mixColumn);

    for (auto* model : { static_cast<SongStepEditor*> (&timeline), static_cast<SongStepEditor*> (&tracker) })
    {
        auto walk = [&] (int delta)
        {
            if (model == &timeline)
                timeline.changeStepMix (delta);
            else
                tracker.changeStepMix (delta);
            return stepAt (0).mixRef;
        };

        // The walk goes from no mix to 7 and 11, stays there, then goes back through 7 to none and
        // stays again. It ends where it began, so the tracker starts from the same state as the
        // timeline.
        EXPECT_EQ (walk (1), 7);
        EXPECT_EQ (walk (1), 11);
        EXPECT_EQ (walk (1), 11);
        EXPECT_EQ (walk (-1), 7);
        EXPECT_EQ (walk (-1), std::nullopt);
        EXPECT_EQ (walk (-1), std::nullopt);
        EXPECT_EQ (lastLabel(), "Set Step Mix");
    }

    // The number is a position, not an id: 2 picks the second mix, whose id and index are both 11
    // and whose name is shown as Mix 12.
    tracker.setStepMix (2);
    EXPECT_EQ (tracker.buildRows()[0].mixName, "Mix 12");
    EXPECT_EQ (timeline.buildBlocks()[0].mixName, "Mix 12");
    // The cursor still stands in the mix column, so the typed 0 is a mix number and means none.
    for (auto c : juce::String ("0"))
        tracker.typeCharacter (c);
    tracker.commitOrAdvance();
    EXPECT_EQ (stepAt (0).mixRef, std::nullopt);
}

TEST_F (SongEditors, TempoEditsRecordNothingInThePlugIn)
{
    addSteps (1);
    timeline.selectStep (idAt (0));
    tracker.setCursor (idAt (0), SongTrackerViewModel::tempoColumn);
    timeline.setTempoEditable (false);
    tracker.setTempoEditable (false);

    // These calls try each way in: setting, clearing, nudging the cell, typing and opening the
    // cell for editing.
    timeline.setStepTempo (120.0);
    timeline.clearStepTempo();
    tracker.setStepTempo (120.0);
    tracker.adjustCell (1);
    tracker.typeCharacter ('5');
    tracker.beginEdit();

    // The step was added outside the history, so even one recorded tempo edit would make undo
    // possible.
    EXPECT_FALSE (history().getUndoManager().canUndo());
    EXPECT_FALSE (tracker.isEditing());
    EXPECT_FALSE (stepAt (0).bpmOverride.has_value());
}

TEST_F (SongEditors, InsertsGoBeforeTheSelectionInTheTimelineAndAfterTheCursorInTheTracker)
{
    addSteps (3);
    // The id is kept because both inserts below are judged by where this step ends up.
    const auto second = idAt (1);

    timeline.selectStep (second);
    timeline.insertStep();
    // The new step took index 1 and pushed the chosen one to 2. It is also the selected step now.
    EXPECT_EQ (idAt (2), second);
    EXPECT_EQ (timeline.selectedStepIndex(), 1);
    EXPECT_EQ (stepAt (1).segmentRef, 9) << "the next used segment after the step before";
    EXPECT_EQ (lastLabel(), "Insert Step");

    tracker.setCursor (second, 3);
    tracker.insertStep();
    // The chosen step keeps index 2 this time and the new one follows at 3. The cursor goes with
    // it and returns from column 3 to column 0.
    EXPECT_EQ (idAt (2), second);
    EXPECT_EQ (tracker.currentStepIndex(), 3);
    EXPECT_EQ (tracker.getCursorColumn(), 0);
    EXPECT_EQ (stepAt (3).segmentRef, 9);
}

TEST_F (SongEditors, AFullSongRefusesEveryInsertAndAppend)
{
    addSteps (98);
    tracker.moveToEndRow();
    // On the end row there is no step to change, so assigning a segment appends one and brings the
    // song to its limit of 99.
    tracker.assignSegment (9);
    EXPECT_EQ (song().stepCount(), 99) << "98 steps still take one more";

    // Counting the undo entries as well as the steps shows that a refused call does not leave an
    // empty edit in the history.
    const auto undoable = history().getUndoManager().getUndoDescriptions().size();
    // With nothing selected here and the tracker on its end row below, the calls have no existing
    // step to edit instead.
    timeline.clearSelection();
    timeline.addStep();
    timeline.insertStep();
    timeline.assignSegment (3);
    tracker.moveToEndRow();
    tracker.insertStep();
    tracker.appendStep();
    tracker.assignSegment (3);

    EXPECT_EQ (song().stepCount(), 99);
    EXPECT_EQ (history().getUndoManager().getUndoDescriptions().size(), undoable);
}

TEST_F (SongEditors, TheTimelineClampsAMoveWhileTheTrackerRefusesOneAtTheEnds)
{
    addSteps (5);
    const auto first = idAt (0);
    timeline.selectStep (first);
    // Far beyond the end, the move is cut to the last index, 4.
    timeline.moveSelectedStep (200);
    EXPECT_EQ (idAt (4), first);
    EXPECT_EQ (timeline.selectedStepIndex(), 4);
    EXPECT_EQ (lastLabel(), "Reorder Step");

    tracker.setCursor (first, 0);
    // The step already stands last, so one further is refused and it stays at 4.
    tracker.reorderStep (1);
    EXPECT_EQ (idAt (4), first);
    tracker.setCursor (idAt (0), 0);
    const auto top = idAt (0);
    tracker.reorderStep (-1);
    EXPECT_EQ (idAt (0), top);
    // The argument is a distance: two down from the top lands on index 2, and the cursor stays
    // with the moved step.
    tracker.reorderStep (2);
    EXPECT_EQ (idAt (2), top);
    EXPECT_EQ (tracker.currentStepIndex(), 2);
}

TEST_F (SongEditors, AnUndoneInsertClearsTheSelectionAndTheCursor)
{
    addSteps (2);
    // Arming makes the next segment choice append a step instead of changing one; the new step is
    // then selected at index 2.
    timeline.armAddStep();
    timeline.assignSegment (9);
    ASSERT_EQ (timeline.selectedStepIndex(), 2);
    // Both editors now point at the step that the undo will remove.
    tracker.setCursor (timeline.getSelectedStepId(), 0);

    history().undo();
    pumpUntil ([this]
               { return timeline.getSelectedStepId() == 0; }); // the history's change is a message

    EXPECT_EQ (timeline.getSelectedStepId(), 0);
    // The tracker drops its cursor to no row at all, which is not the same as the end row.
    EXPECT_EQ (tracker.getCursorStepId(), 0);
    EXPECT_FALSE (tracker.isAtEndRow());
    tracker.moveRow (-1);
    EXPECT_EQ (tracker.currentStepIndex(), 1) << "from no row, up lands on the last step";
}

TEST_F (SongEditors, DeletingMovesTheTrackerCursorToTheNeighbourAndClearsTheTimelineSelection)
{
    addSteps (3);
    tracker.setCursor (idAt (2), 0);
    tracker.deleteStep();
    // The last of three steps is gone, so the cursor falls back to the one before it, at index 1.
    EXPECT_EQ (tracker.currentStepIndex(), 1);
    EXPECT_EQ (lastLabel(), "Delete Step");

    timeline.selectStep (idAt (0));
    timeline.deleteSelectedStep();
    EXPECT_EQ (timeline.getSelectedStepId(), 0);

    tracker.setCursor (idAt (0), 0);
    tracker.deleteStep();
    // Once the only remaining step is deleted there is no neighbour, and the cursor rests on the
    // end row.
    EXPECT_TRUE (tracker.isAtEndRow());
    EXPECT_EQ (song().stepCount(), 0);
}

TEST_F (SongEditors, ReadingTheSongCreatesNoSong)
{
    // The songs are counted in the tree itself, since the fixture's helpers would create the very
    // song that must not appear.
    const auto before = songs().getSongsTree().getNumChildren();
    // No step has this id, so the repeat edit below has nothing to change and must not create a
    // song to hold it.
    timeline.selectStep (5);
    timeline.buildBlocks();
    timeline.setRepeat (3);
    tracker.buildRows();
    tracker.moveRow (1);
    tracker.selectSong (4);
    EXPECT_EQ (timeline.stepCount(), 0);
    EXPECT_EQ (songs().getSongsTree().getNumChildren(), before);
}

//==============================================================================
struct TypedEntry
{
    const char* typed;
    // Counted from 0: segment, repeat, tempo, swing, transpose, mix.
    int column;
    int sp1200;
    std::function<bool (const SongStep&)> holds;
};

TEST_F (SongEditors, TrackerTypedEntryAppliesOnlyWellFormedValues)
{
    addSteps (1);
    auto unchanged = [] (const SongStep& s)
    { return s.segmentRef == 3 && s.repeatCount == 1; };

    // The segment column takes only a whole number that names a used segment; otherwise the step
    // stays as it was. The others are more lenient: 4294967299 is 2^32 + 3 and must clamp to 99
    // repeats rather than wrap to 3, 1.5 counts as 1, a lone minus sets swing to 0, and -1 removes
    // it. The typed mix 5 is cut to the second of two mixes, id 11.
    const TypedEntry entries[] = {
        { "9", 0, 0, [] (const SongStep& s)
          { return s.segmentRef == 9; } },
        { "7", 0, 0, unchanged }, // segment 7 holds no event
        { "-7", 0, 0, unchanged },
        { "9.", 0, 0, unchanged },
        { "4294967299", 0, 0, unchanged }, // would wrap to 3 in 32 bits
        { "999999999999999999999999999999", 0, 0, unchanged },
        { "4294967299", 1, 0, [] (const SongStep& s)
          { return s.repeatCount == 99; } },
        { "-4294967295", 1, 0, [] (const SongStep& s)
          { return s.repeatCount == 1; } },
        { "1.5", 1, 0, [] (const SongStep& s)
          { return s.repeatCount == 1; } },
        { "133.3", 2, 0, [] (const SongStep& s)
          { return s.bpmOverride == 133.3; } },
        { "-", 3, 0, [] (const SongStep& s)
          { return s.swingOverride == 0.0; } },
        { "-1", 3, 0, [] (const SongStep& s)
          { return ! s.swingOverride.has_value(); } },
        { "-30", 4, 0, [] (const SongStep& s)
          { return s.transposeOverride == -24; } },
        { "5", 5, 0, [] (const SongStep& s)
          { return s.mixRef == 11; } },
    };

    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.typed);
        // Every entry starts from the same segment, repeat and swing. The swing of 60 makes both
        // setting it to 0 and removing it visible.
        auto reset = stepAt (0);
        reset.segmentRef = 3;
        reset.repeatCount = 1;
        reset.swingOverride = 60.0;
        song().updateStep (idAt (0), reset);
        tracker.setCursor (idAt (0), entry.column);

        for (auto c : juce::String (entry.typed))
            tracker.typeCharacter (c);
        // The longest entry has 30 digits, so this checks that typing stops at the buffer's limit.
        EXPECT_LE (tracker.getEditBuffer().length(), SongTrackerViewModel::maxTypedLength);
        tracker.commitOrAdvance();

        EXPECT_TRUE (entry.holds (stepAt (0)));
        // A commit ends the editing even when the typed value was refused.
        EXPECT_FALSE (tracker.isEditing());
    }
}

TEST_F (SongEditors, SwingNudgesStepBySettingInSp1200Mode)
{
    addSteps (1);
    sp1200 = 1;
    tracker.setCursor (idAt (0), SongTrackerViewModel::swingColumn);
    timeline.selectStep (idAt (0));

    struct Nudge
    {
        double from;
        int delta;
        double to;
    };
    // From 56, between two settings, up goes to 58, and from 54 it goes straight to 58. The top
    // and bottom settings, 71 and 50, stay where they are.
    for (const auto& nudge : { Nudge { 56.0, 1, 58.0 }, Nudge { 71.0, 1, 71.0 }, Nudge { 50.0, -1, 50.0 }, Nudge { 54.0, 1, 58.0 } })
    {
        SCOPED_TRACE (nudge.from);
        auto step = stepAt (0);
        step.swingOverride = nudge.from;
        song().updateStep (idAt (0), step);
        tracker.adjustCell (nudge.delta);
        EXPECT_EQ (stepAt (0).swingOverride, nudge.to);

        // The tracker has already moved the swing, so the start value is written again for the
        // timeline.
        song().updateStep (idAt (0), step);
        timeline.nudgeStepSwing (nudge.delta);
        EXPECT_EQ (stepAt (0).swingOverride, nudge.to);
    }

    sp1200 = 0;
    // The last nudge left 58, so one percent more is 59.
    tracker.adjustCell (1);
    EXPECT_EQ (stepAt (0).swingOverride, 59.0) << "by one percent outside SP-1200 mode";
}

TEST_F (SongEditors, TrackerSegmentStepsWrapOverTheUsedSegments)
{
    addSteps (1, 12);
    tracker.setCursor (idAt (0), 0);
    tracker.adjustCell (1);
    EXPECT_EQ (stepAt (0).segmentRef, 3);
    tracker.adjustCell (-1);
    EXPECT_EQ (stepAt (0).segmentRef, 12);
    tracker.adjustCell (-1);
    EXPECT_EQ (stepAt (0).segmentRef, 9);

    auto unused = stepAt (0);
    // Segment 5 holds no event and has no place in the cycle. Stepping back from it lands on the
    // last used segment, 12, not on 3, the nearest below.
    unused.segmentRef = 5;
    song().updateStep (idAt (0), unused);
    tracker.adjustCell (-1);
    EXPECT_EQ (stepAt (0).segmentRef, 12);
}

TEST_F (SongEditors, TheEndRowAppendsOnCommit)
{
    // In an empty song, one row down is already the end row.
    tracker.moveRow (1);
    EXPECT_TRUE (tracker.isAtEndRow());
    tracker.commitOrAdvance();
    ASSERT_EQ (song().stepCount(), 1);
    // With no step before it, the new step takes the first used segment, and the cursor moves onto
    // it.
    EXPECT_EQ (stepAt (0).segmentRef, 3);
    EXPECT_EQ (tracker.currentStepIndex(), 0);
}

TEST_F (SongEditors, TimelineBlocksCarryLengthsAndEffectiveValues)
{
    seq().getSegment (3).setLengthBars (1);
    seq().getSegment (9).setLengthBars (2);
    seq().getSegment (9).setSwing (58.0);
    addSteps (1, 3);
    addSteps (1, 9);
    // A step with segment -1 refers to no segment; it stands for the unplayable block checked
    // last.
    addSteps (1, -1);
    auto step = stepAt (0);
    step.repeatCount = 3;
    step.bpmOverride = 98.5;
    song().updateStep (idAt (0), step);

    const auto blocks = timeline.buildBlocks();
    ASSERT_EQ (blocks.size(), 3u);
    const auto bar = seq().getSegment (3).ticksPerBar (seq().getPpqResolution());
    // Length is bars times repeats: one bar played three times against two bars played once.
    EXPECT_EQ (blocks[0].lengthTicks, 3 * bar);
    EXPECT_EQ (blocks[0].tempo, 98.5);
    EXPECT_EQ (blocks[1].lengthTicks, 2 * bar);
    // The second step has no overrides, so its swing comes from segment 9 and its tempo from the
    // project.
    EXPECT_EQ (blocks[1].swing, 58.0);
    EXPECT_EQ (blocks[1].tempo, 90.0);
    EXPECT_FALSE (blocks[2].playable);
    EXPECT_FALSE (blocks[2].hasSegment);
    // A block without a segment still needs a width, so it is given the length of four quarter
    // notes.
    EXPECT_EQ (blocks[2].lengthTicks, 4 * seq().getPpqResolution());
}
} // namespace
