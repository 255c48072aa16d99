/*
 * Feeds the song tracker key presses, mouse events and wheel moves, then reads the outcome from
 * its view-model, the song's steps and, for the playing row, painted pixels. The fixture opens the
 * tracker on a complete machine view, so a test works with the same sequencer and song models that
 * the component does. Steps are inserted straight into the song model, after which the component
 * is laid out again so that rows, cells and scrolling match. The last test follows the shared
 * transport and the current step across a switch to the timeline and out again.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "engine/AudioEngine.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/sequencer/SongTimelineComponent.h"
#include "ui/sequencer/SongTimelineViewModel.h"
#include "ui/sequencer/SongTrackerComponent.h"
#include "ui/sequencer/SongTrackerViewModel.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** The machine view as the product builds it, its song tracker open; segments 3 and 9 hold
    a hit. */
struct SongTracker : MachineViewFixture
{
    SongTracker()
    {
        for (int segment : { 3, 9 })
        {
            SequencerEvent hit;
            // Ids come from the model's own counter, so the two hits can't share one.
            hit.eventId = seq().nextEventId++;
            seq().getSegment (segment).addEvent (hit);
        }
        view->openSongTracker();
        // A fixed size keeps cell and wheel positions independent of the bounds the machine view
        // would give.
        tracker().setBounds (0, 0, 900, 600);
    }

    SongTrackerComponent& tracker() { return *view->getSongTracker(); }
    SongTrackerViewModel& model() { return *view->getSongTrackerModel(); }
    SequencerModel& seq() { return p().getSequencerModel(); }
    SongModel& songs() { return p().getSongModel(); }
    // Looked up on each call rather than kept, because the ']' and '[' keys change the active song
    // in the middle of a test.
    SongStepList& song() { return songs().getOrCreateSong (readActiveSong (songs())); }

    void addSteps (int count, int segment = 3)
    {
        for (int i = 0; i < count; ++i)
        {
            SongStep step;
            step.segmentRef = segment;
            // The cursor and the tempo editor address a step by id, not by index, so each one
            // needs its own.
            step.stepId = songs().nextStepId++;
            song().insertStep (song().stepCount(), step);
        }
        // The insertions went past the component, so it has to lay itself out again for the new
        // number of rows.
        tracker().resized();
    }

    void key (int code, juce::ModifierKeys mods = {}, juce::juce_wchar c = 0) { tracker().keyPressed (juce::KeyPress (code, mods, c)); }
    void type (const juce::String& text)
    {
        // Each character is its own press and serves as both key code and text: "12" sends '1',
        // then '2'.
        for (auto c : text)
            key (static_cast<int> (c), {}, c);
    }
    void click (juce::Rectangle<int> r)
    {
        // Press and release share one point, so the gesture has no drag distance.
        const auto at = r.getCentre().toFloat();
        tracker().mouseDown (pointerEvent (tracker(), at, at));
        tracker().mouseUp (pointerEvent (tracker(), at, at));
    }
};

TEST_F (SongTracker, KeysDriveTheCursorTheEntryAndTheSteps)
{
    addSteps (2);
    model().setCursor (song().getStep (0).stepId, 0);

    key (juce::KeyPress::rightKey);
    EXPECT_EQ (model().getCursorColumn(), 1);
    // A digit is enough to open an entry. The text waits in the buffer, and Return writes it to
    // the step.
    type ("12");
    EXPECT_EQ (model().getEditBuffer(), "12");
    key (juce::KeyPress::returnKey);
    EXPECT_EQ (song().getStep (0).repeatCount, 12);

    key (juce::KeyPress::downKey);
    EXPECT_EQ (model().currentStepIndex(), 1);
    // The cursor is on step 1 here. It travels with the moved step and so ends on index 0.
    key (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (model().currentStepIndex(), 0) << "Ctrl+Up moves the step";
    key (juce::KeyPress::insertKey);
    EXPECT_EQ (song().stepCount(), 3);
    key (juce::KeyPress::deleteKey);
    EXPECT_EQ (song().stepCount(), 2);
    key (juce::KeyPress::tabKey);
    EXPECT_EQ (model().getCursorColumn(), 1);
    key (']', {}, ']');
    EXPECT_EQ (model().activeSongIndex(), 2);
    EXPECT_TRUE (model().isAtEndRow()) << "a new song shows only its end row";
    key ('[', {}, '[');

    // Opens an entry on purpose, because Escape works in two stages and the first needs something
    // to leave.
    type ("5");
    key (juce::KeyPress::escapeKey);
    EXPECT_FALSE (model().isEditing());
    EXPECT_TRUE (tracker().isVisible()) << "the first Escape only leaves edit mode";
    key (juce::KeyPress::escapeKey);
    EXPECT_FALSE (tracker().isVisible());
}

TEST_F (SongTracker, TheEndRowAppendsAStep)
{
    // cellBounds() takes the column, then the row. With no steps in the song, row 0 is already the
    // end row.
    click (tracker().cellBounds (2, 0));
    ASSERT_EQ (song().stepCount(), 1);
    // Segment 3 is the lower of the two that hold a hit.
    EXPECT_EQ (song().getStep (0).segmentRef, 3);
    EXPECT_EQ (model().currentStepIndex(), 0);
}

TEST_F (SongTracker, CellTextsOfMixesAndTransposes)
{
    TrackerRow row;
    // The second argument is the zero-based row index and the third the column: 6 is the mix, 5
    // the transpose, 0 the step number.
    EXPECT_EQ (SongTrackerComponent::cellText (row, 0, 6), "None");
    // A mix without a name falls back to the plain word.
    row.hasMix = true;
    EXPECT_EQ (SongTrackerComponent::cellText (row, 0, 6), "Mix");
    row.mixName = "Mix 3";
    EXPECT_EQ (SongTrackerComponent::cellText (row, 0, 6), "Mix 3");
    row.transpose = 5;
    EXPECT_EQ (SongTrackerComponent::cellText (row, 0, 5), "+5");
    row.transpose = 0;
    EXPECT_EQ (SongTrackerComponent::cellText (row, 4, 5), "0");
    // Index 4 is shown as 5, since step numbers count from one.
    EXPECT_EQ (SongTrackerComponent::cellText (row, 4, 0), "5");
}

TEST_F (SongTracker, TheSegmentMenuListsUsedSegmentsOrADisabledNone)
{
    // Flattens a menu to "id text" entries joined by '|', with " off" and " tick" marking state,
    // so one comparison covers order, ids and flags.
    const auto listed = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " off") + (item.isTicked ? " tick" : ""));
        }
        return items.joinIntoString ("|");
    };
    // Item ids are the segment plus one (3 gives 4, 9 gives 10), which keeps segment 0 clear of
    // the 0 that JUCE returns for a dismissed menu.
    EXPECT_EQ (listed (buildSegmentMenu ({ 3, 9 }, 9)), "4 Seg 03|10 Seg 09 tick");
    EXPECT_EQ (listed (buildSegmentMenu ({}, 0)), "101 No segments off");
}

TEST_F (SongTracker, AWheelNotchScrollsThreeRowsCommittingAnOpenTempoFirst)
{
    // The list must be taller than its area by three rows or more, or the offset would stop short.
    addSteps (40);
    model().setTempoEditable (true);
    const auto first = song().getStep (0).stepId;
    tracker().openTempoEditor (first, 0);
    ASSERT_TRUE (tracker().getTempoEditor().isVisible());
    tracker().getTempoEditor().setText ("133", false);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -1.0f;
    const auto at = tracker().getRowsArea().getCentre().toFloat();
    tracker().mouseWheelMove (pointerEvent (tracker(), at, at), wheel);

    EXPECT_EQ (tracker().getScrollOffset(), 3 * SongTrackerComponent::rowHeight);
    // The text belongs to the step the editor was opened for, even though the rows have moved
    // since.
    EXPECT_EQ (song().getStep (0).bpmOverride, 133.0);
    EXPECT_FALSE (tracker().getTempoEditor().isVisible());
}

TEST_F (SongTracker, ThePlayingRowIsTintedWithinATickWithoutScrolling)
{
    addSteps (3);
    // -1 means that no step plays, which gives the untinted colour to compare with.
    int playing = -1;
    tracker().playingStepProvider = [&playing]
    { return playing; };
    const auto rowPixel = [this] (int row)
    {
        // Takes a new snapshot per call and samples near the cell's bottom right corner, to meet
        // background rather than text.
        const auto image = snapshotOf (tracker());
        const auto cell = tracker().cellBounds (2, row);
        return image.getPixelAt (cell.getRight() - 3, cell.getBottom() - 3);
    };
    const auto before = rowPixel (1);

    playing = 1;
    // The provider sends no change notice, so the message loop has to run for the component's
    // timer to ask it again.
    EXPECT_TRUE (pumpUntil ([&]
                            { return rowPixel (1) != before; }))
        << "the timer's next tick repaints the row";
    const auto tinted = rowPixel (1);
    EXPECT_NE (tinted, before);
    EXPECT_GT (tinted.getRed(), before.getRed() + 20) << "a red tint";
    EXPECT_LE (tinted.getBlue(), before.getBlue() + 10);
    EXPECT_EQ (rowPixel (0), rowPixel (2)) << "only the playing row";
    EXPECT_EQ (tracker().getScrollOffset(), 0);
    // Playback leaves the cursor alone: it was never set and still points at no step.
    EXPECT_EQ (model().currentStepIndex(), -1);
}

//==============================================================================
TEST_F (SongTracker, SwitchingViewsKeepsPlaybackAndTheStep)
{
    addSteps (3);
    model().setCursor (song().getStep (2).stepId, 0);
    ASSERT_FALSE (p().isSongMode());
    EXPECT_EQ (view->makeStatusSnapshot().activeView, 5);

    key (juce::KeyPress::spaceKey);
    // A short render lets the engine act on the key before the transport flag is read.
    render (0.05, false);
    ASSERT_TRUE (engine().getInternalTransport().playing.load());

    click (tracker().getSwitchGraphic());
    auto& timeline = *view->getSongTimeline();
    EXPECT_TRUE (timeline.isVisible());
    EXPECT_FALSE (tracker().isVisible());
    EXPECT_EQ (view->getSongTimelineModel()->selectedStepIndex(), 2) << "the cursor's step comes along";
    EXPECT_EQ (view->makeStatusSnapshot().activeView, 4);
    render (0.05, false);
    EXPECT_TRUE (engine().getInternalTransport().playing.load());
    EXPECT_TRUE (p().isSongMode());

    timeline.close();
    // No render comes first here: closing stops the transport at once.
    EXPECT_FALSE (engine().getInternalTransport().playing.load());
    EXPECT_FALSE (p().isSongMode()) << "the mode from before the first song view returns";
}
} // namespace
