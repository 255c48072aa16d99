/*
 * Checks the performance section of the machine view from both ends: what its buttons and faders
 * do to the sound that is rendered, and whether the section, the mirror below it and the control
 * surface follow the same mode. A test sets a mode by click or through the manager, moves a fader
 * by a number of steps, then measures the level or reads lamps and labels.
 */
#include "MachineViewTestSupport.h"

#include "../face/FaceTestSupport.h"

#include "midi/ControlSurfaceBinder.h"
#include "state/BankMultiMode.h"
#include "ui/face/FaceBottomComponent.h"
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

        void clickModeButton() { click (section().getModeCycleButton()); }

        // Sends the press and the release with the same pointer event, so the button sees a
        // complete click at one spot.
        static void click (juce::Component& button)
        {
            const auto event = pointerEvent (button);
            button.mouseDown (event);
            button.mouseUp (event);
        }
    };
} // namespace

TEST_F (MachineViewPerformance, TheFacesMixFaderLowersThePadAndUndoPutsFaderAndLevelBack)
{
    // The level before any move is the reference; it must be clearly audible, as the later checks
    // divide by it.
    const auto full = struckLevel();
    ASSERT_GT (full, 0.05f);

    // The first click selects tune, the second mix.
    clickModeButton();
    clickModeButton();
    ASSERT_EQ (modes().mode(), PerformanceModeManager::mix);
    EXPECT_TRUE (section().getModeLamp (PerformanceComponent::mixLamp).isLit());
    EXPECT_DOUBLE_EQ (section().getFader (0).getValue(), 127.0);

    ASSERT_TRUE (section().nudgeFader (0, -64));
    EXPECT_EQ (undoLabel(), "Mix");
    // The fader goes from 127 to 63, so the pad should sound at 63/127, about 0.496 of the
    // reference level.
    EXPECT_NEAR (struckLevel() / full, 63.0f / 127.0f, 0.05f);

    ASSERT_TRUE (history().undo());
    EXPECT_DOUBLE_EQ (section().getFader (0).getValue(), 127.0) << "the undo moved the face's fader";
    EXPECT_NEAR (struckLevel() / full, 1.0f, 0.02f);
}

TEST_F (MachineViewPerformance, ThePanFaderMovesThePadToOneSide)
{
    modes().setMode (PerformanceModeManager::pan);
    // 64 steps down bring the fader to the left end, where the right channel may keep at most a
    // twentieth of the left one's level.
    ASSERT_TRUE (section().nudgeFader (0, -64));
    EXPECT_EQ (section().getFader (0).getValueText(), "LEFT: 100");
    auto out = render (0.5, true);
    const auto left = out.getRMSLevel (0, 0, out.getNumSamples());
    const auto right = out.getRMSLevel (1, 0, out.getNumSamples());
    EXPECT_GT (left, 0.05f);
    EXPECT_LT (right, left * 0.05f);
}
TEST_F (MachineViewPerformance, TheFaceTopsOneManagerDrivesTheSectionTheMirrorAndTheSurface)
{
    auto& face = *view->getFaceplate();
    ASSERT_EQ (&modes(), &face.getTop().getPerformanceModeManager());
    auto& bottom = face.getBottom();

    click (bottom.getModeMirrorButton());
    EXPECT_EQ (modes().mode(), PerformanceModeManager::tune);
    EXPECT_TRUE (section().getModeLamp (PerformanceComponent::tuneLamp).isLit());
    EXPECT_TRUE (bottom.getMirrorLamp (0).isLit());
    EXPECT_EQ (p().getSurfaceBinder().getPerformanceMode(), PerformanceModeManager::tune);

    // One more step moves from tune to mix, so mirror lamp 0 goes out and lamp 1 lights.
    clickModeButton();
    EXPECT_FALSE (bottom.getMirrorLamp (0).isLit());
    EXPECT_TRUE (bottom.getMirrorLamp (1).isLit());

    // A bank entering multi mode lights Multi on the section and on the mirror.
    auto& bank = *p().getPadManager().getBankMultiMode (0);
    bank.applyState (BankMultiMode::makeMultiLevelState (pad (0), 0));
    // The state is applied to the bank directly, so the test calls the manager's hook itself to
    // have the lamps read it.
    ASSERT_TRUE (modes().onMultiModeChanged);
    modes().onMultiModeChanged();
    EXPECT_TRUE (section().getModeLamp (PerformanceComponent::multiLamp).isLit());
    EXPECT_TRUE (bottom.getMirrorLamp (3).isLit());
}
} // namespace tulo::test
