/*
 * Builds a machine view straight over a fresh processor and checks where the face lands in three
 * window shapes and where header clicks, covering views and host commands end up. Each test
 * declares the processor fixture before the view, so the view, which is built on the processor, is
 * destroyed first. Button clicks travel through the message queue, so the test that uses them
 * pumps messages before it looks at the result.
 */
#include "ui/machine/MachineView.h"
#include "ui/face/HeaderComponent.h"
#include "ui/machine/MachineLayout.h"

#include "processor/ProcessorTestSupport.h"
#include "support/MessagePump.h"
#include "ui/machine/MachineViewSwitcher.h"

#include <gtest/gtest.h>

namespace
{
TEST (MachineView, KeepsTheFaceInProportionInsideTheView)
{
    struct Case
    {
        int width, height;
    };
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    // At 2234 x 420 the width alone would allow the 1117 x 839 face a scale of 2, but the height
    // allows only 420 / 839, about 0.5, so the bottom edge is what limits it.
    for (const auto& c : { Case { 1280, 800 }, Case { 2234, 420 }, Case { 560, 1678 } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        view.setSize (c.width, c.height);
        const auto area = view.getMachineArea();
        // A view narrower than it is tall stands the narrow face up to its own shape.
        const auto narrow = tulo::MachineLayout::isNarrowView (c.width, c.height);
        const auto& content = view.getContentContainer();
        EXPECT_NEAR (area.getWidth() / area.getHeight(), narrow ? static_cast<float> (content.getWidth()) / static_cast<float> (content.getHeight()) : 1117.0f / 839.0f, 1.0e-3f);
        EXPECT_GE (area.getY(), -0.01f);
        EXPECT_LE (area.getBottom(), static_cast<float> (c.height) + 0.01f);
        EXPECT_LE (area.getRight(), static_cast<float> (c.width) + 0.01f);
        // Header bounds are in the face's own units, not window pixels, so the same 1117 x 43 is
        // expected at each size that is not narrow.
        EXPECT_EQ (view.getHeader().getBounds(), juce::Rectangle<int> (0, 0, narrow ? content.getWidth() : 1117, 43));
    }
}

TEST (MachineView, TheHeaderButtonsCallTheirHandlersWithThemselves)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    juce::Component* menuFrom = nullptr;
    view.getHeader().getMenuButton().triggerClick(); // no handler: nothing
    // triggerClick only posts the click. Without this wait it could arrive after the handler below
    // is set, and the case without a handler would go untested.
    tulo::test::pumpFor (20);
    view.setHeaderMenuHandler ([&menuFrom] (juce::Component& button)
                               { menuFrom = &button; });
    view.getHeader().getMenuButton().triggerClick();
    tulo::test::pumpUntil ([&menuFrom]
                           { return menuFrom != nullptr; });
    EXPECT_EQ (menuFrom, &view.getHeader().getMenuButton());
}

TEST (MachineView, TheFaceIsCoveredWhileARegisteredViewShows)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    juce::Component desk;
    view.addChildComponent (desk);
    view.getViewSwitcher().addFaceCoveringView (desk);
    EXPECT_FALSE (view.getViewSwitcher().isEditorViewOrMixerOpen());
    desk.setVisible (true);
    EXPECT_TRUE (view.getViewSwitcher().isEditorViewOrMixerOpen());
    // The desk stays visible here, so the answer can only change because the switcher looks at
    // registered views alone.
    view.getViewSwitcher().removeFaceCoveringView (desk);
    EXPECT_FALSE (view.getViewSwitcher().isEditorViewOrMixerOpen());
}

TEST (MachineView, HostOverridesTakeTheSaveAndNewCommands)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    juce::StringArray calls;
    MachineHostFlows flows;
    flows.hostSaveOverride = [&calls] (bool saveAs)
    { calls.add (saveAs ? "save as" : "save"); };
    flows.hostNewProjectOverride = [&calls]
    { calls.add ("new"); };
    // The lambdas refer to the local list, so the commands have to run while this test's scope
    // lasts.
    view.setHostFlows (std::move (flows));
    view.handleSaveShortcut (false);
    view.handleSaveShortcut (true);
    view.handleNewShortcut();
    EXPECT_EQ (calls, juce::StringArray ({ "save", "save as", "new" }));
}

} // namespace
