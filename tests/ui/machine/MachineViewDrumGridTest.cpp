/*
 * Drives the drum grid editor of a built machine view with pointer events and view changes, and
 * reads the results back from the sequencer model, the undo history and the control registry. The
 * grid exists while hidden, so a test may ask for its services or division before opening a view.
 * Clicks take their positions from tickToX and rowBounds, so the view is sized first and the grid
 * opened before them. The segment helper looks up the active segment on each call and so follows a
 * switch.
 */
#include "ui/sequencer/DrumGridEditorTestSupport.h"

#include "edit/EditHistory.h"
#include "midi/ControlRegistry.h"
#include "state/SongModel.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/sequencer/DrumGridSelection.h"
#include "ui/sequencer/EditorActionKeys.h"

#include <algorithm>

using namespace tulo;
using namespace tulo::test;

namespace
{
using ViewId = MachineView::ViewId;

struct MachineViewDrumGrid : MachineViewFixture
{
    MachineViewDrumGrid() { view->setSize (1280, 800); }

    DrumGridEditorComponent& grid() { return *view->getDrumGridEditor(); }
    SequencerModel& seq() { return p().getSequencerModel(); }
    SegmentModel& segment() { return seq().getSegment (readActiveSegment (seq())); }
    int activeView() const { return view->makeStatusSnapshot().activeView; }

    // Press and release at one point. The third argument of pointerEvent is where the press began,
    // so equal points make a click, while a drag passes two different ones.
    void click (juce::Point<float> p)
    {
        grid().mouseDown (pointerEvent (grid(), p, p));
        grid().mouseUp (pointerEvent (grid(), p, p));
    }

    // Sorted, so hits entered right to left compare with the same ascending list. Duplicates stay
    // in, so a step entered twice shows up as a longer list.
    std::vector<int> ticksOfPad (int pad)
    {
        std::vector<int> ticks;
        for (int i = 0; i < segment().getNumEvents(); ++i)
            if (segment().getEvent (i).eventPad == pad)
                ticks.push_back (segment().getEvent (i).tick);
        std::sort (ticks.begin(), ticks.end());
        return ticks;
    }
};

TEST_F (MachineViewDrumGrid, SequencerAndPianoRollOpenTheGridInTheirModes)
{
    EXPECT_TRUE (view->getViewSwitcher().canOpenView (0));
    EXPECT_TRUE (view->getViewSwitcher().canOpenView (1));
    view->openView (ViewId::sequencer);
    ASSERT_TRUE (grid().isVisible());
    EXPECT_EQ (grid().getParentComponent(), view.get());
    EXPECT_EQ (grid().getMode(), 0);
    EXPECT_EQ (activeView(), 2);
    EXPECT_FALSE (view->getContentContainer().isVisible());

    view->openView (ViewId::pianoRoll);
    EXPECT_TRUE (grid().isVisible());
    EXPECT_EQ (grid().getMode(), 1) << "a showing grid switches";
    EXPECT_EQ (activeView(), 3);
    // Asking for the sequencer while the grid shows in mode 1 does not switch it back, though the
    // opposite request above did switch it from mode 0.
    view->openView (ViewId::sequencer);
    EXPECT_EQ (grid().getMode(), 1) << "the sequencer already shows";

    view->openView (ViewId::waveformEditor);
    EXPECT_FALSE (grid().isVisible());
    view->openView (ViewId::pianoRoll);
    EXPECT_TRUE (grid().isVisible());
    EXPECT_EQ (grid().getMode(), 1);
    view->showOnly (nullptr);
    EXPECT_FALSE (grid().isVisible());
    EXPECT_TRUE (view->getContentContainer().isVisible());
}

TEST_F (MachineViewDrumGrid, SixteenClicksAlongARowGiveTheSameSixteenHitsEitherWay)
{
    struct Case
    {
        int bars;
        int division; // index into the grid's divisions: 1 "1/8", 3 "1/16", 5 "1/32"
        int stride; // steps from one click to the next: 2 on the 1/16 grid enters eighth notes
        float where; // across the step the click lands, 0 its left edge and 1 its right
    };
    constexpr int row = 2;
    view->openView (ViewId::sequencer);
    ASSERT_TRUE (grid().isVisible());
    for (const auto& c : { Case { 1, 3, 1, 0.5f }, Case { 2, 3, 1, 0.1f }, Case { 2, 3, 2, 0.5f }, Case { 2, 1, 1, 0.9f }, Case { 4, 3, 1, 0.2f },
                           Case { 4, 5, 2, 0.5f }, Case { 1, 5, 1, 0.95f } })
    {
        SCOPED_TRACE ("bars " + juce::String (c.bars) + ", division " + juce::String (c.division) + ", stride " + juce::String (c.stride)
                      + ", at " + juce::String (c.where));
        segment().clearEvents();
        segment().setLengthBars (c.bars);
        // Menu results start at 1, as a popup menu returns 0 when dismissed, so division index 3
        // is sent as 4.
        grid().handleDivisionMenuResult (c.division + 1);
        const auto step = grid().divisionTicks();
        // The whole run must fit in the segment: with stride 2 the last click is on step 30, and
        // the run takes 32 steps.
        ASSERT_LE (16 * c.stride * step, grid().segmentTicks());

        std::vector<int> expected;
        for (int k = 0; k < 16; ++k)
            expected.push_back (k * c.stride * step);
        std::vector<int> entered[2];
        for (const auto rightToLeft : { false, true })
        {
            segment().clearEvents();
            for (int k = 0; k < 16; ++k)
            {
                const auto tick = expected[static_cast<size_t> (rightToLeft ? 15 - k : k)];
                const auto left = grid().tickToX (tick);
                // A click belongs to the step it lands in, not to the nearest step line: at 0.9
                // the nearest line is the next step's, and rounding to it would enter each hit one
                // step late.
                const auto x = left + c.where * (grid().tickToX (tick + step) - left);
                click ({ x, static_cast<float> (grid().rowBounds (row).getCentreY()) });
            }
            entered[rightToLeft ? 1 : 0] = ticksOfPad (row);
            EXPECT_EQ (entered[rightToLeft ? 1 : 0], expected) << (rightToLeft ? "right to left" : "left to right");
        }
        EXPECT_EQ (entered[0], entered[1]);

        // The last hit entered carries the badge, inside its own step and row; a click there
        // deletes that hit and no other.
        const auto primary = grid().getSelection().getPrimaryHitId();
        ASSERT_GE (primary, 0);
        const auto badge = grid().deleteBadgeBounds();
        ASSERT_FALSE (badge.isEmpty());
        // The right to left pass ran second and ended on expected[0], tick 0, so the hit with the
        // badge sits in the first step column.
        const auto columns = grid().getGeometry().stepColumns (0);
        EXPECT_GE (badge.getX(), columns.getStart());
        EXPECT_LE (badge.getRight(), columns.getEnd()) << "the badge covers no step a click would add to";
        EXPECT_TRUE (grid().rowBounds (row).contains (badge));
        click (badge.toFloat().getCentre());
        auto left = expected;
        left.erase (left.begin());
        EXPECT_EQ (ticksOfPad (row), left);
        EXPECT_EQ (undoLabel(), "Delete Hit");
    }
}

TEST_F (MachineViewDrumGrid, AnotherViewClosingTheGridMidDragPutsTheHitBack)
{
    view->openView (ViewId::sequencer);
    seq().getSegment (readActiveSegment (seq()));
    const auto row = grid().rowBounds (2);
    // One pixel right of the line at tick 960, so the press lands inside that step and not on its
    // edge.
    const juce::Point<float> from (grid().tickToX (960) + 1.0f, static_cast<float> (row.getCentreY()));
    grid().mouseDown (pointerEvent (grid(), from, from));
    grid().mouseUp (pointerEvent (grid(), from, from));
    auto& segment = seq().getSegment (readActiveSegment (seq()));
    ASSERT_EQ (segment.getNumEvents(), 1);
    const auto before = segment.getEvent (0);
    const auto steps = history().getUndoManager().getUndoDescriptions().size();

    const juce::Point<float> to (from.x + 200.0f, from.y);
    grid().mouseDown (pointerEvent (grid(), from, from));
    grid().mouseDrag (pointerEvent (grid(), to, from));
    ASSERT_NE (segment.getEvent (0).tick, before.tick) << "the drag moves the hit live";
    // No mouseUp is sent: changing the view is what ends the drag, and it has to restore the hit
    // without adding an undo step.
    view->openView (ViewId::waveformEditor);
    EXPECT_FALSE (grid().isVisible());
    EXPECT_EQ (segment.getEvent (0).tick, before.tick);
    EXPECT_EQ (history().getUndoManager().getUndoDescriptions().size(), steps);
}

TEST_F (MachineViewDrumGrid, APlayingSongStepSwitchesTheSegmentAndAddsNoSong)
{
    auto& songs = p().getSongModel();
    const auto songCount = songs.getSongsTree().getNumChildren();
    EXPECT_EQ (grid().getServices().segmentOfSongStep (0), -1);
    EXPECT_EQ (songs.getSongsTree().getNumChildren(), songCount) << "the lookup creates no song";

    SongStep step;
    step.segmentRef = 5;
    step.stepId = songs.nextStepId++;
    songs.getOrCreateSong (readActiveSong (songs)).insertStep (0, step);
    EXPECT_EQ (grid().getServices().segmentOfSongStep (0), 5);
    EXPECT_EQ (grid().getServices().segmentOfSongStep (1), -1);

    view->openView (ViewId::sequencer);
    // The services are copied, changed and set back whole, so the other callbacks stay. Only the
    // playing step is faked, as step 0, and no transport has to run.
    auto services = grid().getServices();
    services.playingSongStep = []
    { return 0; };
    grid().setServices (services);
    // Called directly in place of waiting for the timer. Step 0 refers to segment 5, so that
    // becomes the active one.
    grid().timerCallback();
    EXPECT_EQ (readActiveSegment (seq()), 5);
}

TEST_F (MachineViewDrumGrid, TheLcdsSegmentChangeSetsTheGridsDivision)
{
    // The two scales differ: quantize 7 on the segment comes out as index 5 of the grid's
    // divisions, 1/32.
    seq().getSegment (7).setQuantize (7);
    auto* panel = view->getMasterControl();
    ASSERT_NE (panel, nullptr);
    panel->segmentChanged (7);
    EXPECT_EQ (grid().getViewState().division, 5);
}

TEST_F (MachineViewDrumGrid, NothingStaysRegisteredOnceTheViewIsGone)
{
    const auto playStop = editorActionKey::targetOf (editorActionKey::Grid::playStop);
    EXPECT_EQ (p().getControlRegistry().findControl (playStop), nullptr) << "hidden, the grid registers nothing";
    view->openView (ViewId::sequencer);
    EXPECT_NE (p().getControlRegistry().findControl (playStop), nullptr);
    view->openView (ViewId::waveformEditor);
    EXPECT_EQ (p().getControlRegistry().findControl (playStop), nullptr);
    view->openView (ViewId::pianoRoll);
    EXPECT_NE (p().getControlRegistry().findControl (playStop), nullptr);
    // The processor and its registry outlive the view. Until reopenView builds a new one, view is
    // null and grid() must not be called.
    view.reset();
    EXPECT_EQ (p().getControlRegistry().findControl (playStop), nullptr);
    reopenView();
}
} // namespace
