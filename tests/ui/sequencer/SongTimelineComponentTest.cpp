/*
 * Exercises the song timeline as a component inside the machine view, with a real processor and
 * engine behind it. Pointer and key events are handed straight to the component at places taken
 * from its own layout, and the outcome is read from the song, the undo history, the transport or
 * the painted pixels. Tests that follow playback render some audio before they read the
 * scheduler's position, and the playhead test runs the message loop until the timer has caught up.
 * The last test does the same for the tracker view, to show that merely displaying a song never
 * creates one.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "engine/AudioEngine.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "state/MixesModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/sequencer/SongTimelineComponent.h"
#include "ui/sequencer/SongTimelineViewModel.h"
#include "ui/sequencer/SongTrackerComponent.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** The machine view as the product builds it, its song timeline open with a block area
    790 pixels wide; segments 3 (one bar), 9 (one bar) and 12 (two bars) hold a hit. */
struct SongTimeline : MachineViewFixture
{
    // This width gives the block area its 790 pixels, on which the expected block widths depend;
    // the first layout test checks it.
    static constexpr int width = 842;
    static constexpr int height = 600;

    SongTimeline()
    {
        for (int segment : { 3, 9, 12 })
        {
            SequencerEvent hit;
            hit.eventId = seq().nextEventId++;
            seq().getSegment (segment).addEvent (hit);
        }
        seq().getSegment (3).setLengthBars (1);
        seq().getSegment (9).setLengthBars (1);
        seq().getSegment (12).setLengthBars (2);
        // The timeline must be opened before the helpers below are used, since they dereference
        // the pointers the view hands out.
        view->openSongTimeline();
        timeline().setBounds (0, 0, width, height);
    }

    SongTimelineComponent& timeline() { return *view->getSongTimeline(); }
    SongTimelineViewModel& model() { return *view->getSongTimelineModel(); }
    SequencerModel& seq() { return p().getSequencerModel(); }
    SongModel& songs() { return p().getSongModel(); }
    // Creates the active song if there is none, so the last test, which counts songs, stays away
    // from it.
    SongStepList& song() { return songs().getOrCreateSong (readActiveSong (songs())); }

    void addSteps (std::initializer_list<int> segments)
    {
        for (int segment : segments)
        {
            SongStep step;
            step.segmentRef = segment;
            step.stepId = songs().nextStepId++;
            song().insertStep (song().stepCount(), step);
        }
        timeline().repaint();
    }

    // Worked out from the model's present blocks on each call; a copy kept from before an edit no
    // longer fits the song.
    SongTimelineComponent::Geometry geometry() { return timeline().blockGeometry (model().buildBlocks()); }
    // Despite its name this is a point 20 pixels in from the block's left edge and from the top of
    // the area, not its middle.
    juce::Point<float> blockCentre (int index)
    {
        const auto g = geometry();
        return { g.left[static_cast<size_t> (index)] + 20.0f, static_cast<float> (timeline().getBlockArea().getY() + 20) };
    }

    void press (juce::Point<float> at) { timeline().mouseDown (pointerEvent (timeline(), at, at)); }
    // The event takes the present position first and the place of the press second; the distance
    // between them is what decides whether a drag has begun.
    void drag (juce::Point<float> from, juce::Point<float> to) { timeline().mouseDrag (pointerEvent (timeline(), to, from)); }
    void release (juce::Point<float> from, juce::Point<float> to) { timeline().mouseUp (pointerEvent (timeline(), to, from)); }
    // Presses and releases on the same pixel with no drag between, at the centre of the given
    // area.
    void click (juce::Rectangle<int> r)
    {
        const auto at = r.getCentre().toFloat();
        press (at);
        release (at, at);
    }
    void key (int code) { timeline().keyPressed (juce::KeyPress (code)); }

    juce::Image paint() { return snapshotOf (timeline()); }
    // Only exact matches count, so pixels blended at the edge of a shape are left out.
    int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y) == colour ? 1 : 0;
        return n;
    }
};

TEST_F (SongTimeline, BlocksAreAsWideAsTheyPlayAndTheAddBlockFollows)
{
    ASSERT_EQ (timeline().getBlockArea().getWidth(), 790);
    addSteps ({ 3, 9, 12 });
    const auto g = geometry();
    ASSERT_EQ (g.advance.size(), 3u);
    // One bar is 175 pixels wide here, so the two-bar segment 12 takes 350 and the three blocks
    // together 700.
    EXPECT_FLOAT_EQ (g.advance[0], 175.0f);
    EXPECT_FLOAT_EQ (g.advance[1], 175.0f);
    EXPECT_FLOAT_EQ (g.advance[2], 350.0f);
    // The add block begins where the last block ends: 38 pixels of margin and 700 of blocks from
    // the left of the area.
    EXPECT_FLOAT_EQ (g.addLeft, static_cast<float> (timeline().getBlockArea().getX() + 38 + 700));

    // A one-pixel area makes the click land exactly there, ten pixels inside the add block. It
    // appends a step and selects it.
    click ({ static_cast<int> (g.addLeft) + 10, timeline().getBlockArea().getY() + 10, 1, 1 });
    EXPECT_EQ (song().stepCount(), 4);
    EXPECT_EQ (model().selectedStepIndex(), 3);
}

TEST_F (SongTimeline, ADragReordersOnlyPastSixPixels)
{
    addSteps ({ 3, 9, 12 });
    const auto first = song().getStep (0).stepId;
    const auto from = blockCentre (0);

    press (from);
    // Five pixels stay below the threshold, so the gesture counts as a click: the order holds and
    // the step is selected.
    drag (from, from + juce::Point<float> (5.0f, 0.0f));
    release (from, from + juce::Point<float> (5.0f, 0.0f));
    EXPECT_EQ (song().getStep (0).stepId, first);
    EXPECT_EQ (model().getSelectedStepId(), first);

    const auto onThird = blockCentre (2);
    press (from);
    // Seven pixels start the drag, and the second movement carries the block to the third place.
    // The step moves from index 0 to 2 as one undoable edit.
    drag (from, from + juce::Point<float> (7.0f, 0.0f));
    drag (from, onThird);
    release (from, onThird);
    EXPECT_EQ (song().getStep (2).stepId, first);
    EXPECT_EQ (history().getUndoManager().getUndoDescription(), "Reorder Step");
}

TEST_F (SongTimeline, OnlyBlocksLargeEnoughOfferAPlayButton)
{
    addSteps ({ 3 });
    const auto g = geometry();
    const auto play = timeline().blockPlayButton (g, 0);
    ASSERT_FALSE (play.isEmpty());

    // The button lies inside the block, so this click must reach the button and not select the
    // block beneath it.
    click (juce::Rectangle<int> (1, 1).withPosition (play.getCentre().toInt()));
    EXPECT_TRUE (engine().getInternalTransport().playing.load());
    EXPECT_EQ (model().getSelectedStepId(), 0) << "playing from a step does not select it";

    timeline().setBounds (0, 0, width, 250); // a block area lower than 96 px
    ASSERT_LT (timeline().getBlockArea().getHeight(), 96);
    EXPECT_TRUE (timeline().blockPlayButton (geometry(), 0).isEmpty());
}

TEST_F (SongTimeline, TypedTempoAppliesOnlyAWellFormedChange)
{
    addSteps ({ 3 });
    // The test processor does not run as a standalone program, so tempo editing is off until it is
    // switched on here.
    model().setTempoEditable (true);
    model().selectStep (song().getStep (0).stepId);

    struct Typed
    {
        const char* text;
        std::optional<double> tempo;
    };
    // The order matters: the malformed 1.2.3 must leave the 120.5 of the entry before it, and the
    // empty text then removes that override.
    for (const auto& typed : { Typed { "120.5", 120.5 }, Typed { "1.2.3", 120.5 }, Typed { "", std::nullopt } })
    {
        SCOPED_TRACE (typed.text);
        click (timeline().tempoStepper.value);
        ASSERT_TRUE (timeline().getTempoEditor().isVisible());
        // The text is set without a change message; the commit that follows is what applies it.
        timeline().getTempoEditor().setText (typed.text, false);
        timeline().commitTempoEditor();
        EXPECT_FALSE (timeline().getTempoEditor().isVisible());
        EXPECT_EQ (song().getStep (0).bpmOverride, typed.tempo);
    }
}

TEST_F (SongTimeline, SwingNextStepsBySettingInSp1200Mode)
{
    addSteps ({ 3 });
    auto step = song().getStep (0);
    step.swingOverride = 54.0;
    song().updateStep (step.stepId, step);
    model().selectStep (step.stepId);
    // Replaces the mode provider for this model only, so that swing moves between settings: from
    // 54 up to 58 and back, not by single percents.
    model().setSp1200ModeProvider ([]
                                   { return 1; });

    click (timeline().swingStepper.right);
    EXPECT_EQ (song().getStep (0).swingOverride, 58.0);
    click (timeline().swingStepper.left);
    EXPECT_EQ (song().getStep (0).swingOverride, 54.0);
}

TEST_F (SongTimeline, TextsOfBlocksLanesAndValueBoxes)
{
    // The label functions are static and read only the block passed in, so no song is needed.
    TimelineBlock shown;
    shown.hasSegment = true;
    shown.segment = 12;
    shown.repeat = 3;
    EXPECT_EQ (SongTimelineComponent::blockLabel (shown), "Seg 12  x3");
    // A repeat of one adds no suffix.
    shown.repeat = 1;
    EXPECT_EQ (SongTimelineComponent::blockLabel (shown), "Seg 12");
    // The number 12 is still stored, but without a segment the label must not show it.
    shown.hasSegment = false;
    EXPECT_EQ (SongTimelineComponent::blockLabel (shown), "--");
    EXPECT_EQ (SongTimelineComponent::swingValueText (shown), "Off");
    shown.hasSwing = true;
    shown.swing = 57.6;
    // Swing is rounded to a whole percent, 57.6 to 58. The lane's tempo shows two decimals only
    // when it is not a whole number.
    EXPECT_EQ (SongTimelineComponent::swingValueText (shown), "58%");
    EXPECT_EQ (SongTimelineComponent::laneTempoText (98.5), "98.50");
    EXPECT_EQ (SongTimelineComponent::laneTempoText (120.0), "120");
}

TEST_F (SongTimeline, TempoArrowsAreGreyedInThePlugIn)
{
    addSteps ({ 3 });
    model().selectStep (song().getStep (0).stepId);
    ASSERT_FALSE (model().isTempoEditable()) << "the test processor is no standalone program";

    // The arrows share one face: a greyed one is the enabled one under the overlay.
    const auto image = paint();
    // Reads near the corner, three pixels in, to get the button's face and not its arrow.
    const auto at = [&image] (juce::Rectangle<int> r)
    { return image.getPixelAt (r.getX() + 3, r.getY() + 3); };
    const auto enabled = at (timeline().repeatStepper.left);
    const auto greyed = enabled.overlaidWith (juce::Colour (0x8cbdc3c7));
    // Allows a difference of two per colour channel, because blending the overlay may round
    // differently from the painting.
    const auto near = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 && std::abs (a.getBlue() - b.getBlue()) <= 2; };
    // Shows first that the two shades can be told apart; if they were too close, the checks below
    // would pass for either.
    EXPECT_FALSE (near (enabled, greyed));
    EXPECT_TRUE (near (at (timeline().tempoStepper.left), greyed)) << at (timeline().tempoStepper.left).toDisplayString (true);
    EXPECT_TRUE (near (at (timeline().tempoStepper.right), greyed));
    EXPECT_TRUE (near (at (timeline().swingStepper.right), enabled));
    EXPECT_GT (countColour (image, timeline().tempoStepper.value, juce::Colour (0xff459a90)), 0) << "the value box is not greyed";
}

TEST_F (SongTimeline, ThePlayheadFollowsTheSongAndStopsAfterTheLastPlayableStep)
{
    // The middle step has no segment, so the song plays for two bars although it shows three
    // blocks.
    addSteps ({ 3, -1, 9 });
    const juce::Colour red (0xffe53935);
    const std::int64_t bar = seq().getSegment (3).ticksPerBar (seq().getPpqResolution());
    const auto g = geometry();
    // Five pixels wide and one high, around the expected place: this leaves two pixels to either
    // side for rounding.
    const auto column = [&] (float x)
    { return juce::Rectangle<int> (static_cast<int> (x) - 2, timeline().getBlockArea().getCentreY(), 5, 1); };

    std::int64_t tick = bar / 2;
    // The position is captured by reference, so assigning to the tick below moves the playhead
    // without a new provider.
    timeline().songTickProvider = [&tick]
    { return tick; };
    timeline().open();
    timeline().setBounds (0, 0, width, height);
    // The timer reads the position: wait for its tick rather than for a fixed time.
    const auto redIn = [&] (juce::Rectangle<int> area)
    { return countColour (paint(), area, red); };
    const auto firstHalf = column (g.left[0] + g.advance[0] * 0.5f);
    EXPECT_TRUE (pumpUntil ([&]
                            { return redIn (firstHalf) > 0; }))
        << "half way through the first step";

    // One and a half bars: the first step uses up one, and the remaining half falls in the middle
    // of the third block.
    tick = bar + bar / 2; // the third step: the step without a segment adds no ticks
    const auto thirdHalf = column (g.left[2] + g.advance[2] * 0.5f);
    EXPECT_TRUE (pumpUntil ([&]
                            { return redIn (thirdHalf) > 0; }));

    // Beyond the two bars that can play, the playhead has to vanish. Waiting for it to leave its
    // old place comes first, then a whole row of the area is searched.
    tick = 3 * bar;
    EXPECT_TRUE (pumpUntil ([&]
                            { return redIn (thirdHalf) == 0; }));
    EXPECT_EQ (redIn (timeline().getBlockArea().withY (timeline().getBlockArea().getCentreY()).withHeight (1)), 0) << "none past the last playable step";
}

//==============================================================================
TEST_F (SongTimeline, PlaybackFromTheTimelineForcesSongModeUntilItCloses)
{
    addSteps ({ 3, 9, 12 });
    ASSERT_FALSE (p().isSongMode());

    key (juce::KeyPress::spaceKey);
    // The scheduler moves on only as audio is rendered, so a little is rendered before its
    // position is read.
    render (0.1, false);
    EXPECT_TRUE (engine().getInternalTransport().playing.load());
    EXPECT_TRUE (p().isSongMode());
    EXPECT_GE (engine().getScheduler().getSongTickPosition(), 0);

    // Closing stops the playback that the timeline itself started and gives back the earlier mode,
    // here not song mode.
    key (juce::KeyPress::escapeKey);
    EXPECT_FALSE (timeline().isVisible());
    EXPECT_FALSE (engine().getInternalTransport().playing.load());
    EXPECT_FALSE (p().isSongMode());
}

TEST_F (SongTimeline, PlaybackStartedElsewhereKeepsRunningWhenTheTimelineCloses)
{
    addSteps ({ 3 });
    // The processor starts playback here, not the timeline, so closing the timeline has no claim
    // on it.
    p().toggleRunStop();
    ASSERT_TRUE (engine().getInternalTransport().playing.load());
    timeline().close();
    EXPECT_TRUE (engine().getInternalTransport().playing.load());
}

TEST_F (SongTimeline, PlayFromStepStartsAtItsTickAndAMissingStepAtZero)
{
    addSteps ({ 3, 9, 12 });
    view->playFromStep (2);
    render (0.05, false);
    // Step index 2 begins after the two blocks before it, so its start has to lie above zero for
    // the test to mean anything.
    const auto start = engine().getScheduler().stepStartTick (2);
    ASSERT_GT (start, 0);
    const auto at = engine().getScheduler().getSongTickPosition();
    EXPECT_GE (at, start);
    // The audio already rendered has moved the position on, so it is checked against a span of 960
    // ticks and not an exact tick.
    EXPECT_LT (at, start + 960);

    engine().getInternalTransport().playing.store (false);
    // Renders once while stopped, so that the engine sees the stop before the next start.
    render (0.05, false);
    // The song has three steps and none at index 7, so playback starts from the beginning.
    view->playFromStep (7);
    render (0.05, false);
    EXPECT_LT (engine().getScheduler().getSongTickPosition(), 960);
}
} // namespace

namespace
{
TEST_F (SongTimeline, PaintingAndTimerTicksOfBothViewsCreateNoSong)
{
    const auto before = songs().getSongsTree().getNumChildren();
    // Makes song 42 active without creating it. Any paint or timer code that created the active
    // song on reading would raise the count.
    writeActiveSong (songs(), 42);
    paint();
    // Gives the timers time to run, since they too read the song; the tracker gets the same
    // treatment below.
    pumpFor (40);
    view->openSongTracker();
    view->getSongTracker()->setBounds (0, 0, width, height);
    snapshotOf (*view->getSongTracker());
    pumpFor (40);
    EXPECT_EQ (songs().getSongsTree().getNumChildren(), before);
    // Displaying the song must not leave anything to undo either.
    EXPECT_FALSE (history().getUndoManager().canUndo());
}
} // namespace
