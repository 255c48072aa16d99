#include "ui/machine/MachineView.h"

#include "processor/ProcessorTestSupport.h"
#include "state/BankMultiMode.h"
#include "state/PadManager.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/TurntableComponent.h"
#include "ui/face/WaveformEditorComponent.h"

#include <gtest/gtest.h>

namespace
{
using ViewId = MachineView::ViewId;

TEST (MachineViewSwitching, LauncherEntriesOpenTheirViews)
{
    struct Case
    {
        int entry;
        ViewId view;
    };
    for (const auto& c : { Case { 0, ViewId::sequencer }, Case { 1, ViewId::pianoRoll }, Case { 2, ViewId::waveformEditor },
                           Case { 3, ViewId::songTimeline }, Case { 4, ViewId::songTracker }, Case { 5, ViewId::turntable },
                           Case { 6, ViewId::effects }, Case { 7, ViewId::plugins }, Case { 8, ViewId::library },
                           Case { 9, ViewId::mixer }, Case { -1, ViewId::sequencer }, Case { 10, ViewId::sequencer },
                           Case { 99, ViewId::sequencer } })
        EXPECT_EQ (MachineView::viewIdForLauncherEntry (c.entry), c.view) << c.entry;
    EXPECT_EQ (static_cast<int> (ViewId::waveformEditor), 9);
    EXPECT_EQ (static_cast<int> (ViewId::mixer), 6);
}

TEST (MachineViewSwitching, TheStatusSnapshotHoldsItsFieldsInOrder)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());

    // A structured binding fixes the number and order of the fields.
    const auto [menu, performanceMode, songMode, multiMode, openView, available, songEdit, recording] = view.makeStatusSnapshot();
    EXPECT_EQ (menu, 0);
    EXPECT_EQ (performanceMode, view.getPerformanceModeManager()->getMode());
    EXPECT_EQ (songMode, 0);
    EXPECT_EQ (multiMode, 0);
    EXPECT_EQ (openView, 0);
    EXPECT_TRUE (available);
    EXPECT_FALSE (songEdit);
    EXPECT_FALSE (recording);
}

TEST (MachineViewSwitching, TheStatusSnapshotFollowsTheFaceAndTheOpenView)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1280, 800);
    view.getPerformanceModeManager()->setMode (3);
    f.p().getPadManager().selectPad (9);
    auto& bank = *f.p().getPadManager().getBankPads (1);
    bank.getMultiMode()->applyState (tulo::BankMultiMode::makeMultiLevelState (*bank.pad (1), 1));
    ASSERT_TRUE (view.openView (7, 4, nullptr));

    const auto status = view.makeStatusSnapshot();
    EXPECT_EQ (status.performanceMode, 3);
    EXPECT_EQ (status.multiMode, 2);
    EXPECT_EQ (status.activeView, 7);
}
} // namespace

namespace
{
TEST (MachineViewSwitching, OpeningAViewClosesTheOneThatShows)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1280, 800);
    juce::Component* waveform = view.getWaveformEditor();
    juce::Component* deck = view.getTurntable();
    ASSERT_NE (waveform, nullptr);
    ASSERT_NE (deck, nullptr);

    view.openView (ViewId::waveformEditor);
    EXPECT_TRUE (waveform->isVisible());
    EXPECT_TRUE (view.isAnyEditorShowing());
    view.openView (ViewId::turntable);
    EXPECT_TRUE (deck->isVisible());
    EXPECT_FALSE (waveform->isVisible());
    EXPECT_EQ (view.makeStatusSnapshot().activeView, 7);

    view.showOnly (nullptr);
    EXPECT_FALSE (deck->isVisible());
    EXPECT_FALSE (view.isAnyEditorShowing());
    EXPECT_EQ (view.makeStatusSnapshot().activeView, 0);
}

TEST (MachineViewSwitching, ViewsThatDoNotExistOpenNothing)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1280, 800);
    for (const auto id : { 1, 2, 3, 4, 8 })
    {
        EXPECT_FALSE (view.openView (id, 4, nullptr)) << id;
        EXPECT_FALSE (view.isAnyEditorShowing()) << id;
    }
    EXPECT_TRUE (view.openView (9, 4, nullptr));
    EXPECT_TRUE (view.isAnyEditorShowing());
}
} // namespace
