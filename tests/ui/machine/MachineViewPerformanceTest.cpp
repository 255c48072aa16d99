#include "MachineViewTestSupport.h"

#include "../face/FaceTestSupport.h"

#include "ui/face/FaceTopComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/PerformanceComponent.h"
#include "ui/face/PerformanceModeManager.h"

namespace tulo::test
{
namespace
{
    struct MachineViewPerformance : MachineViewFixture
    {
        PerformanceComponent& section() { return *view->getPerformance(); }
        PerformanceModeManager& modes() { return *view->getPerformanceModeManager(); }

        void clickModeButton()
        {
            auto& button = section().getModeCycleButton();
            const auto event = pointerEvent (button);
            button.mouseDown (event);
            button.mouseUp (event);
        }
    };
} // namespace

TEST_F (MachineViewPerformance, TheFacesMixFaderLowersThePadAndUndoPutsFaderAndLevelBack)
{
    const auto full = struckLevel();
    ASSERT_GT (full, 0.05f);

    clickModeButton();
    clickModeButton();
    ASSERT_EQ (modes().mode(), PerformanceModeManager::mix);
    EXPECT_TRUE (section().getModeLamp (PerformanceComponent::mixLamp).isLit());
    EXPECT_DOUBLE_EQ (section().getFader (0).getValue(), 127.0);

    ASSERT_TRUE (section().nudgeFader (0, -64));
    EXPECT_EQ (undoLabel(), "Mix");
    EXPECT_NEAR (struckLevel() / full, 63.0f / 127.0f, 0.05f);

    ASSERT_TRUE (history().undo());
    EXPECT_DOUBLE_EQ (section().getFader (0).getValue(), 127.0) << "the undo moved the face's fader";
    EXPECT_NEAR (struckLevel() / full, 1.0f, 0.02f);
}

TEST_F (MachineViewPerformance, ThePanFaderMovesThePadToOneSide)
{
    modes().setMode (PerformanceModeManager::pan);
    ASSERT_TRUE (section().nudgeFader (0, -64));
    EXPECT_EQ (section().getFader (0).getValueText(), "LEFT: 100");
    auto out = render (0.5, true);
    const auto left = out.getRMSLevel (0, 0, out.getNumSamples());
    const auto right = out.getRMSLevel (1, 0, out.getNumSamples());
    EXPECT_GT (left, 0.05f);
    EXPECT_LT (right, left * 0.05f);
}
} // namespace tulo::test
