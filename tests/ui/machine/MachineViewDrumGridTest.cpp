#include "ui/sequencer/DrumGridEditorTestSupport.h"

#include "edit/EditHistory.h"
#include "midi/ControlRegistry.h"
#include "state/SongModel.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/sequencer/EditorActionKeys.h"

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
    int activeView() const { return view->makeStatusSnapshot().activeView; }
};

TEST_F (MachineViewDrumGrid, SequencerAndPianoRollOpenTheGridInTheirModes)
{
    EXPECT_TRUE (view->canOpenView (0));
    EXPECT_TRUE (view->canOpenView (1));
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

TEST_F (MachineViewDrumGrid, AnotherViewClosingTheGridMidDragPutsTheHitBack)
{
    view->openView (ViewId::sequencer);
    seq().getSegment (readActiveSegment (seq()));
    const auto row = grid().rowBounds (2);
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
    view->openView (ViewId::waveformEditor);
    EXPECT_FALSE (grid().isVisible());
    EXPECT_EQ (segment.getEvent (0).tick, before.tick);
    EXPECT_EQ (history().getUndoManager().getUndoDescriptions().size(), steps);
}

TEST_F (MachineViewDrumGrid, APlayingSongStepSwitchesTheSegmentAndAddsNoSong)
{
    auto& songs = p().getSongModel();
    const auto songCount = songs.getSongsTree().getNumChildren();
    EXPECT_EQ (grid().segmentOfSongStep (0), -1);
    EXPECT_EQ (songs.getSongsTree().getNumChildren(), songCount) << "the lookup creates no song";

    SongStep step;
    step.segmentRef = 5;
    step.stepId = songs.nextStepId++;
    songs.getOrCreateSong (readActiveSong (songs)).insertStep (0, step);
    EXPECT_EQ (grid().segmentOfSongStep (0), 5);
    EXPECT_EQ (grid().segmentOfSongStep (1), -1);

    view->openView (ViewId::sequencer);
    grid().playingSongStep = []
    { return 0; };
    grid().timerCallback();
    EXPECT_EQ (readActiveSegment (seq()), 5);
}

TEST_F (MachineViewDrumGrid, TheLcdsSegmentChangeSetsTheGridsDivision)
{
    seq().getSegment (7).setQuantize (7);
    auto* panel = view->getMasterControl();
    ASSERT_NE (panel, nullptr);
    panel->segmentChanged (7);
    EXPECT_EQ (grid().getDivision(), 5);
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
    view.reset();
    EXPECT_EQ (p().getControlRegistry().findControl (playStop), nullptr);
    reopenView();
}
} // namespace
