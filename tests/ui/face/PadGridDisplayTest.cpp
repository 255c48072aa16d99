/*
 * Puts the grid in a real window and checks that its activity timer runs only with a source set
 * and the grid showing. Window, panel and grid are nested so that hiding the panel alone tests the
 * reaction to an ancestor.
 */
#include "engine/interfaces/IPadActivitySource.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "support/MessagePump.h"
#include "ui/face/PadGridComponent.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    struct SilentActivity : IPadActivitySource
    {
        int padStartCount (int) const override { return 0; }
        int padHitCount (int) const override { return 0; }
        int padHoldLevel (int) const override { return 0; }
    };
} // namespace

TEST (PadGridDisplay, TheActivityTimerRunsOnlyWhileTheGridIsShowing)
{
    // The window needs a display server; without DISPLAY the test is skipped, not failed.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
    ScopedMachineAssets assets;
    juce::ValueTree project (ids::projectState);
    PadManager pads (project);
    SilentActivity activity;
    PadGridComponent grid (&pads, nullptr, nullptr);
    juce::Component panel, window;
    panel.addAndMakeVisible (grid);
    window.addAndMakeVisible (panel);
    grid.setBounds (0, 0, 672, 110);
    panel.setBounds (0, 0, 700, 150);
    window.setSize (700, 150);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    // Gives the message loop time to handle the window's appearance before the first check.
    pumpFor (100);

    EXPECT_FALSE (grid.isActivityTimerRunning()); // no source
    grid.setActivitySource (&activity);
    EXPECT_TRUE (grid.isActivityTimerRunning());
    panel.setVisible (false); // an ancestor hidden: the grid is not showing
    EXPECT_FALSE (grid.isActivityTimerRunning());
    panel.setVisible (true);
    // The timer restarts when the ancestor returns; the source needn't be set again.
    EXPECT_TRUE (grid.isActivityTimerRunning());
    grid.setActivitySource (nullptr);
    EXPECT_FALSE (grid.isActivityTimerRunning());
    window.removeFromDesktop();
}
} // namespace tulo::test
