/*
 * Checks the wiring between the machine view and its master control panel and header: prompts
 * dropped when another view opens, the segment/song lamps, and undo and redo. The tests fire the
 * components' own callbacks and read the result from the panel or the sequencer model. Effects
 * that arrive through the message loop are awaited by pumping, the others are checked at once.
 */
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"

#include "edit/EditHistory.h"
#include "processor/ProcessorTestSupport.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/MachineViewTable.h"

#include <gtest/gtest.h>

using namespace tulo;

namespace
{
/** The master control as the machine view builds and wires it. */
struct MasterInView : test::ProcessorFixture
{
    MasterInView() { view = std::make_unique<MachineView> (p()); }
    ~MasterInView() { view.reset(); }

    MasterControlComponent& master() { return *view->getMasterControl(); }

    std::unique_ptr<MachineView> view;
};
} // namespace

TEST (MachineViewMasterControl, OpeningAViewDropsThePanelsPendingPrompt)
{
    test::ProcessorFixture f;
    juce::Component editor; // made first, so it outlives the view as a view's component must
    MachineView view (f.p());
    view.setSize (1280, 800);
    ViewRow row;
    row.id = static_cast<ViewId> (42);
    row.component = [&editor]
    { return &editor; };
    view.getViewSwitcher().addViewRow (std::move (row));

    auto& master = *view.getMasterControl();
    auto& prompts = master.editPendingPrompts();
    // The prompt is set by hand, which spares the key presses that would lead to it.
    prompts.resamplePending = true;
    prompts.resamplePad = 5;
    ASSERT_TRUE (master.hasActiveLcdPrompt());
    ASSERT_TRUE (view.openView (42, 0, nullptr));
    EXPECT_TRUE (editor.isVisible());
    EXPECT_FALSE (master.getPendingPrompts().resamplePending);
    // The pad goes back to -1, so no old target is left for the next prompt.
    EXPECT_EQ (master.getPendingPrompts().resamplePad, -1);
    EXPECT_FALSE (master.hasActiveLcdPrompt());
}

TEST (MachineViewMasterControl, TheHeadersSegSongSwitchLightsOneLampAtATime)
{
    MasterInView f;
    auto& header = f.view->getHeader();
    EXPECT_TRUE (header.getSegmentLamp().isLit());
    EXPECT_FALSE (header.getSongLamp().isLit());
    // Calling an empty std::function throws, so the wiring is asserted first.
    ASSERT_TRUE (header.onSegSong);
    header.onSegSong();
    EXPECT_TRUE (header.getSongLamp().isLit());
    EXPECT_FALSE (header.getSegmentLamp().isLit());
    header.onSegSong();
    EXPECT_TRUE (header.getSegmentLamp().isLit());
    EXPECT_FALSE (header.getSongLamp().isLit());
}

TEST (MachineViewMasterControl, ThePanelsUndoAndRedoRunTheHistoryAndFollowIt)
{
    MasterInView f;
    auto& master = f.master();
    EXPECT_FALSE (master.getUndoButton().isEnabled());
    // Muting through the panel makes an undoable step, which gives the buttons something to
    // follow.
    master.toggleMute (3);
    ASSERT_TRUE (f.p().getSequencerModel().isPadMuted (3));
    EXPECT_TRUE (test::pumpUntil ([&master]
                                  { return master.getUndoButton().isEnabled(); }))
        << "the buttons follow the history";

    // triggerClick posts the click as a message, so its effect has to be pumped for. The redo
    // below calls onClick directly and can be checked straight away.
    master.getUndoButton().triggerClick();
    EXPECT_TRUE (test::pumpUntil ([&f]
                                  { return ! f.p().getSequencerModel().isPadMuted (3); }));
    EXPECT_TRUE (test::pumpUntil ([&master]
                                  { return master.getRedoButton().isEnabled(); }));

    ASSERT_TRUE (master.getRedoButton().onClick);
    master.getRedoButton().onClick();
    EXPECT_TRUE (f.p().getSequencerModel().isPadMuted (3));
}
