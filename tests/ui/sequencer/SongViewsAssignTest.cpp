/*
 * Checks how the two song views plug into the services around them: the control registry, MIDI
 * assign mode and the help system. A view registers its actions when it opens and withdraws them
 * when it closes, and opening one view closes the other, so an action can be run only while its
 * own view is open. Tests fire actions by setting a registered control's value, press hotspots
 * with pointer events and ask for help regions by position. The registry and the assign controller
 * belong to the processor and outlive the view, which lets a test look for leftovers after the
 * view is gone.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "edit/MidiAssignController.h"
#include "midi/ControlRegistry.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/help/HelpModeViewModel.h"
#include "ui/face/help/HelpTopicEntry.h"
#include "ui/sequencer/EditorActionKeys.h"
#include "ui/sequencer/SongTimelineComponent.h"
#include "ui/sequencer/SongTimelineViewModel.h"
#include "ui/sequencer/SongTrackerComponent.h"
#include "ui/sequencer/SongTrackerViewModel.h"

#include <gtest/gtest.h>

using namespace tulo;
using namespace tulo::test;

namespace
{
using TimelineKey = editorActionKey::SongTimeline;
using TrackerKey = editorActionKey::SongTracker;

// Looks in both topic tables, and a match in either counts. The help tests use it to prove that
// the ids they list have a catalogue entry behind them.
bool catalogueHas (const juce::String& id)
{
    for (const auto& table : { help::sequenceEditorTopics(), help::headerTopics() })
        for (const auto& entry : table)
            if (id == entry.id)
                return true;
    return false;
}

/** The machine view as the product builds it (a plug-in: the host owns the tempo), with
    segments 3 and 9 holding a hit and both song views 900 x 600. */
struct SongViewsAssign : MachineViewFixture
{
    SongViewsAssign()
    {
        // No view is opened here, so a test can first see the registry without any song view
        // actions.
        for (int segment : { 3, 9 })
        {
            SequencerEvent hit;
            hit.eventId = seq().nextEventId++;
            seq().getSegment (segment).addEvent (hit);
        }
    }

    void openTimeline()
    {
        view->openSongTimeline();
        // Set after opening, so that this size replaces whatever the machine view's layout chose.
        timeline().setBounds (0, 0, 900, 600);
    }
    void openTracker()
    {
        view->openSongTracker();
        tracker().setBounds (0, 0, 900, 600);
    }

    SongTimelineComponent& timeline() { return *view->getSongTimeline(); }
    SongTimelineViewModel& timelineModel() { return *view->getSongTimelineModel(); }
    SongTrackerComponent& tracker() { return *view->getSongTracker(); }
    SongTrackerViewModel& trackerModel() { return *view->getSongTrackerModel(); }
    SequencerModel& seq() { return p().getSequencerModel(); }
    SongModel& songs() { return p().getSongModel(); }
    SongStepList& song() { return songs().getOrCreateSong (readActiveSong (songs())); }
    ControlRegistry& registry() { return p().getControlRegistry(); }
    MidiAssignController& assign() { return p().getMidiAssign(); }

    // Appends a step and returns its id, which is what selection and cursor calls take. The open
    // component isn't told, so a test that depends on the new row count calls resized() itself.
    int addStep (int segment)
    {
        SongStep step;
        step.segmentRef = segment;
        step.stepId = songs().nextStepId++;
        song().insertStep (song().stepCount(), step);
        return step.stepId;
    }

    // Counts how many of the keys 0 to count - 1 have a control in the registry at this moment. It
    // relies on the enumerators running from 0 without gaps.
    template <typename Key>
    int registered (int count)
    {
        int n = 0;
        for (int key = 0; key < count; ++key)
            n += registry().findControl (editorActionKey::targetOf (static_cast<Key> (key))) != nullptr ? 1 : 0;
        return n;
    }

    // A value of 1 fires the trigger. The lookup result is used unchecked, so the view that owns
    // the action must be open.
    void run (TimelineKey key) { registry().findControl (editorActionKey::targetOf (key))->setValue (1.0f); }
    void run (TrackerKey key) { registry().findControl (editorActionKey::targetOf (key))->setValue (1.0f); }

    // Presses and releases at the centre of the rectangle. Being a template, it serves both views,
    // and the left button is the default because assign hotspots are tried with a plain click.
    template <typename Component>
    void press (Component& c, juce::Rectangle<int> r, juce::ModifierKeys mods = leftButton)
    {
        const auto at = r.getCentre().toFloat();
        c.mouseDown (pointerEvent (c, at, at, mods));
        c.mouseUp (pointerEvent (c, at, at, mods));
    }
};

TEST_F (SongViewsAssign, EachViewRegistersItsActionsOnlyWhileOpen)
{
    const auto timelineKeys = [this]
    { return registered<TimelineKey> (editorActionKey::songTimelineActionCount); };
    const auto trackerKeys = [this]
    { return registered<TrackerKey> (editorActionKey::songTrackerActionCount); };
    EXPECT_EQ (timelineKeys(), 0);
    EXPECT_EQ (trackerKeys(), 0);

    openTimeline();
    EXPECT_EQ (timelineKeys(), 18);
    // One hotspot per action: a count below 18 would mean an action that can't be reached by
    // clicking in assign mode.
    EXPECT_EQ (timeline().getAssignHotspots().getHotspots().size(), 18u);
    // Opening a view that is already open must not add its addresses a second time.
    openTimeline();
    EXPECT_EQ (timeline().getControlRegistration().registeredAddresses().size(), 18u) << "a reopen registers once";

    openTracker();
    EXPECT_EQ (timelineKeys(), 0) << "the switch closed the timeline";
    EXPECT_EQ (trackerKeys(), 13);
    EXPECT_EQ (tracker().getAssignHotspots().getHotspots().size(), 13u);
    tracker().close();
    EXPECT_EQ (trackerKeys(), 0);

    // The timeline is closed by now, yet its descriptors can still be built, as they don't depend
    // on being registered.
    const auto keys = timeline().buildAssignDescriptors();
    ASSERT_EQ (keys.size(), 18u);
    // Spot checks at the start, middle and end of the list pin its order, so an entry added or
    // moved in between shows up here.
    EXPECT_EQ (keys[0].address.paramKey, "songTlPlayStop");
    EXPECT_EQ (keys[0].address.instanceId, "app");
    EXPECT_EQ (keys[17].address.paramKey, "songTlClose");
    EXPECT_EQ (keys[13].name, "Transpose Prev");
    for (const auto& d : keys)
    {
        // Triggers have no range of their own to cover, so all of them end at 1.
        EXPECT_EQ (d.kind, ControlKind::trigger);
        EXPECT_FLOAT_EQ (d.maxValue, 1.0f);
    }
    const auto trackerDescriptors = tracker().buildAssignDescriptors();
    ASSERT_EQ (trackerDescriptors.size(), 13u);
    EXPECT_EQ (trackerDescriptors[7].address.paramKey, "songTkNavLeft");
    EXPECT_EQ (trackerDescriptors[12].address.paramKey, "songTkClose");
}

TEST_F (SongViewsAssign, TimelineActionsEditTheSelectedStepAsItsButtonsDo)
{
    openTimeline();
    // A swing that differs from the default, so that stepping on from the segment's value would
    // give 59 and be noticed.
    seq().getSegment (3).setSwing (58.0);
    const auto id = addStep (3);
    timelineModel().selectStep (id);

    registry().findControl (editorActionKey::targetOf (TimelineKey::repeatNext))->setValue (0.0f);
    EXPECT_EQ (song().getStep (0).repeatCount, 1) << "a value of 0 does nothing";
    // A new step repeats once, so one press gives 2.
    run (TimelineKey::repeatNext);
    EXPECT_EQ (song().getStep (0).repeatCount, 2);
    run (TimelineKey::swingNext);
    EXPECT_EQ (song().getStep (0).swingOverride, 51.0) << "from 50, not from the segment's 58";
    // An unset transpose counts as 0, so one step down stores -1.
    run (TimelineKey::transposePrev);
    EXPECT_EQ (song().getStep (0).transposeOverride, -1);
    // Keeps the optional itself, so the later comparison also catches an override appearing where
    // there was none.
    const auto before = song().getStep (0).bpmOverride;
    run (TimelineKey::tempoNext);
    EXPECT_EQ (song().getStep (0).bpmOverride, before) << "the host owns the tempo";
    // Undo takes back the transpose, which was the last real edit. Had the refused tempo press
    // left an undo entry, that would be undone instead and the transpose would remain.
    run (TimelineKey::undo);
    EXPECT_FALSE (song().getStep (0).transposeOverride.has_value());

    timelineModel().clearSelection();
    run (TimelineKey::repeatNext);
    run (TimelineKey::remove);
    EXPECT_EQ (song().stepCount(), 1);
    EXPECT_EQ (song().getStep (0).repeatCount, 2) << "nothing selected: nothing changes";
    // Insert needs no selection, unlike the two actions before it.
    run (TimelineKey::insert);
    EXPECT_EQ (song().stepCount(), 2);
}

TEST_F (SongViewsAssign, TrackerNavigationFollowsTheEditMode)
{
    openTracker();
    const auto first = addStep (3);
    addStep (9);
    // Starts on the repeats column, where the value edited below is a plain count that begins at
    // 1.
    trackerModel().setCursor (first, SongTrackerViewModel::repeatsColumn);

    run (TrackerKey::navDown);
    EXPECT_NE (trackerModel().getCursorStepId(), first);
    run (TrackerKey::navUp);
    EXPECT_EQ (trackerModel().getCursorStepId(), first);
    // The tempo column is directly right of repeats, and navLeft then returns to repeats for the
    // edit.
    run (TrackerKey::navRight);
    EXPECT_EQ (trackerModel().getCursorColumn(), SongTrackerViewModel::tempoColumn);
    run (TrackerKey::navLeft);

    run (TrackerKey::enter);
    ASSERT_TRUE (trackerModel().isEditing());
    // During an entry, right raises the value by one, from 1 to 2, instead of changing the column,
    // and down is ignored.
    run (TrackerKey::navRight);
    run (TrackerKey::navDown);
    EXPECT_EQ (trackerModel().getCursorStepId(), first) << "rows stay put while editing";
    // The second enter commits the entry. The 2 shows that the raised value was written.
    run (TrackerKey::enter);
    EXPECT_EQ (song().getStep (0).repeatCount, 2);
}

TEST_F (SongViewsAssign, ThePostedCloseRunsLaterAndOnlyOnALiveView)
{
    openTimeline();
    // Closing unregisters the view's actions, including the control that is still inside
    // setValue(), so the close goes through the message queue.
    run (TimelineKey::close);
    EXPECT_TRUE (timeline().isVisible()) << "posted, not run at once";
    // The message loop has to run for the posted close to be delivered.
    EXPECT_TRUE (pumpUntil ([this]
                            { return ! timeline().isVisible(); }));
    EXPECT_EQ (registered<TimelineKey> (editorActionKey::songTimelineActionCount), 0);

    openTracker();
    run (TrackerKey::close);
    EXPECT_TRUE (tracker().isVisible());
    EXPECT_TRUE (pumpUntil ([this]
                            { return ! tracker().isVisible(); }));

    openTimeline();
    // Leaves one close pending while the switch to the tracker closes the timeline directly. A
    // second is posted for the tracker, so both are outstanding when the view is destroyed.
    timeline().postClose();
    openTracker();
    tracker().postClose();
    view.reset();
    pumpFor (30); // the sanitizer build catches a close run on a deleted view
    // Destroying an open view must withdraw its actions as well, since the registry lives on in
    // the processor.
    EXPECT_EQ (registered<TrackerKey> (editorActionKey::songTrackerActionCount), 0);
}

TEST_F (SongViewsAssign, InAssignModeTempoArrowsAreOfferedOnlyWhereTheTempoIsEditable)
{
    openTimeline();
    timelineModel().selectStep (addStep (3));
    assign().setAssignMode (true);

    // The stepper still has bounds while the tempo is locked, so the press lands on it, but no
    // learning may start.
    press (timeline(), timeline().tempoStepper.right);
    EXPECT_FALSE (assign().isLearningTarget (editorActionKey::targetOf (TimelineKey::tempoNext))) << "hidden in the plug-in";
    press (timeline(), timeline().repeatStepper.right);
    EXPECT_TRUE (assign().isLearningTarget (editorActionKey::targetOf (TimelineKey::repeatNext)));
    // In assign mode the press picks a target and doesn't reach the button, so the repeat count
    // keeps its first value.
    EXPECT_EQ (song().getStep (0).repeatCount, 1) << "the press was the hotspot's";
    // Ends the learning, so that the next check can't pass on a target left from this one.
    assign().cancel();

    timelineModel().setTempoEditable (true);
    // The same press as before, now accepted: only the editable flag has changed.
    press (timeline(), timeline().tempoStepper.right);
    EXPECT_TRUE (assign().isLearningTarget (editorActionKey::targetOf (TimelineKey::tempoNext)));
    assign().cancel();

    openTracker();
    press (tracker(), tracker().getPlayButton());
    EXPECT_TRUE (assign().isLearningTarget (editorActionKey::targetOf (TrackerKey::playStop)));
    assign().cancel();
    assign().setAssignMode (false);
}

//==============================================================================
TEST_F (SongViewsAssign, TimelineHelpRegions)
{
    openTimeline();
    addStep (3);
    addStep (9);
    auto& t = timeline();
    const auto lanes = t.getLaneArea();
    // Lanes are 24 pixels high, so an offset of 30 falls in the second one, which spans 24 to 47.
    const auto swing = t.helpTargetAt ({ lanes.getX() + 40, lanes.getY() + 30 });
    EXPECT_EQ (swing.id, "timeline.lane.swing");
    EXPECT_EQ (swing.bounds, juce::Rectangle<int> (lanes.getX(), lanes.getY() + 24, lanes.getWidth(), 24));
    // The last pixel row inside the area belongs to the last lane.
    EXPECT_EQ (t.helpTargetAt ({ lanes.getX() + 40, lanes.getBottom() - 1 }).id, "timeline.lane.mix");

    const auto layout = t.getSwitchLayout();
    // The near caption and the graphic count as one target, so pointing at either outlines both.
    EXPECT_EQ (t.helpTargetAt (layout.timelineLabel.getCentre()).bounds, layout.graphic.getUnion (layout.timelineLabel));
    EXPECT_EQ (t.helpTargetAt (layout.trackerLabel.getCentre()).id, "") << "the far caption is not the switch";
    // The two arrows of a stepper share one region that reaches from the left arrow to the right
    // one.
    EXPECT_EQ (t.helpTargetAt (t.tempoStepper.left.getCentre()).bounds, t.tempoStepper.left.getUnion (t.tempoStepper.right));

    // The geometry comes from the same blocks the view-model supplies, so the points below follow
    // the layout and not fixed coordinates.
    const auto geometry = t.blockGeometry (timelineModel().buildBlocks());
    const auto play = t.blockPlayButton (geometry, 0).toNearestInt();
    ASSERT_FALSE (play.isEmpty());
    EXPECT_EQ (t.helpTargetAt (play.getCentre()).id, "timeline.block-play");
    // Five pixels in from the corner of the second block, away from the play button, so the block
    // itself answers.
    const auto blockTop = juce::Point<int> (juce::roundToInt (geometry.left[1]) + 5, t.getBlockArea().getY() + 5);
    EXPECT_EQ (t.helpTargetAt (blockTop).id, "timeline.block");
    // The slot for adding a step is 50 pixels wide, so an offset of 25 points at its middle.
    const auto add = t.helpTargetAt ({ juce::roundToInt (geometry.addLeft) + 25, t.getBlockArea().getY() + 5 });
    EXPECT_EQ (add.id, "timeline.add-step");
    EXPECT_EQ (add.bounds.getWidth(), 50);
    // Two steps don't fill the strip, so its right end is empty and has no topic.
    EXPECT_EQ (t.helpTargetAt ({ t.getBlockArea().getRight() - 2, t.getBlockArea().getY() + 5 }).id, "");

    for (const auto& id : { "view.close", "timeline.view-switch", "timeline.play", "timeline.undo", "timeline.redo", "timeline.insert",
                            "timeline.delete", "timeline.segment", "timeline.repeat", "timeline.tempo", "timeline.swing", "timeline.transpose",
                            "timeline.mix", "timeline.lane.tempo", "timeline.lane.swing", "timeline.lane.transpose", "timeline.lane.mix",
                            "timeline.block", "timeline.block-play", "timeline.add-step" })
        EXPECT_TRUE (catalogueHas (id)) << id;

    // Without a view-model the strip answers nothing; buttons and lanes still answer.
    SongTimelineComponent bare;
    bare.setBounds (0, 0, 900, 600);
    EXPECT_EQ (bare.helpTargetAt (bare.getBlockArea().getCentre()).id, "");
    EXPECT_EQ (bare.helpTargetAt (bare.undoButton.getCentre()).id, "timeline.undo");
    EXPECT_EQ (bare.helpTargetAt (bare.getLaneArea().getTopLeft().translated (40, 30)).id, "timeline.lane.swing");
}

TEST_F (SongViewsAssign, TrackerHelpRegions)
{
    openTracker();
    auto& t = tracker();
    const auto rows = t.getRowsArea();
    // A line one pixel high, five pixels above the first row, which puts it inside the column
    // header.
    const auto header = rows.withHeight (1).translated (0, -5);
    EXPECT_EQ (t.helpTargetAt ({ t.cellBounds (3, 0).getCentreX(), header.getY() }).id, "tracker.col.tempo") << "even with no steps";

    // With no steps, row 0 is the end row. The point is in column 4, but the region has to run
    // from column 0 to column 6.
    const auto end = t.helpTargetAt (t.cellBounds (4, 0).getCentre());
    EXPECT_EQ (end.id, "tracker.add-step");
    EXPECT_EQ (end.bounds.getX(), t.cellBounds (0, 0).getX());
    EXPECT_EQ (end.bounds.getRight(), t.cellBounds (6, 0).getRight()) << "the whole width of the seven columns";

    for (int i = 0; i < 40; ++i)
        addStep (3);
    // The 40 steps went into the model directly, and the scroll range depends on the row count.
    t.resized();
    // A fifth of the delta used for a full notch, so the list stops part of the way through a row.
    t.mouseWheelMove (pointerEvent (t, rows.getCentre().toFloat(), rows.getCentre().toFloat()), { 0.0f, -0.2f, false, false, false });
    ASSERT_GT (t.getScrollOffset() % SongTrackerComponent::rowHeight, 0);
    // Only the x comes from the cell. The y is one pixel below the top of the rows area, which is
    // where the partly hidden row shows.
    const auto first = t.helpTargetAt ({ t.cellBounds (1, 0).getCentreX(), rows.getY() + 1 });
    EXPECT_EQ (first.id, "tracker.col.segment");
    // Without clipping, the region would begin above the rows area and cover the column header.
    EXPECT_EQ (first.bounds.getY(), rows.getY()) << "only the visible part";
    EXPECT_LT (first.bounds.getHeight(), SongTrackerComponent::rowHeight);

    EXPECT_EQ (t.helpTargetAt (t.getPlayButton().getCentre()).id, "tracker.play");
    EXPECT_EQ (t.helpTargetAt (t.getCloseButton().getCentre()).id, "view.close");
    EXPECT_EQ (t.helpTargetAt (t.getSwitchGraphic().getCentre()).id, "tracker.view-switch");

    for (const auto& id : { "tracker.view-switch", "tracker.play", "tracker.song", "tracker.undo", "tracker.redo", "tracker.insert",
                            "tracker.delete", "tracker.enter", "tracker.arrows", "tracker.col.step", "tracker.col.segment",
                            "tracker.col.repeats", "tracker.col.tempo", "tracker.col.swing", "tracker.col.transpose", "tracker.col.mix",
                            "tracker.add-step" })
        EXPECT_TRUE (catalogueHas (id)) << id;
}

TEST_F (SongViewsAssign, EscapeInHelpModeOnlyEndsHelpMode)
{
    // The machine view holds one help mode, shared by both song views, so it has to be switched on
    // again for the second half.
    auto& help = *view->getHelpModeViewModel();
    openTimeline();
    help.setEnabled (true);
    timeline().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (help.isEnabled());
    EXPECT_TRUE (timeline().isVisible());

    openTracker();
    help.setEnabled (true);
    tracker().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (help.isEnabled());
    EXPECT_TRUE (tracker().isVisible());
    // With help mode off, the same key now closes the view.
    tracker().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (tracker().isVisible());
}
} // namespace
