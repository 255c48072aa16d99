/*
 * Runs the help overlay inside a shown desktop window, so the whole path from window peer to
 * overlay and control is exercised. A pointer move over a control with help text makes its entry
 * pending and starts a 300 ms timer; the timer's callback turns the pending entry into the shown
 * one and publishes its id to the model. The tests call that callback themselves instead of
 * waiting. Hiding is then checked for clicks, wheel, resize, leaving the window, and a pointer
 * over another window.
 */
#include "HelpBubbleTestSupport.h"

#include "support/MessagePump.h"

#include <cstdlib>

namespace tulo::test
{
namespace
{
    // JUCE 7 makes no touch sources on Linux: touches are covered where the overlay follows the
    // pointer (HelpBubbleOverlayTest).
    using Source = juce::MouseInputSource::InputSourceType;

    // Counts the presses that really arrive at a control. The overlay closes its bubble on a click
    // but must not swallow it, so the tests read this count next to the bubble state.
    struct ClickCounter : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { ++downs; }
        int downs = 0;
    };

    /** The editor as a real window: pointer events enter through its peer as the windowing
        system's do, reach the controls under the pointer and the overlay only as a
        desktop-wide listener. The window stays clear of the display's own pointer. */
    struct HelpOverlayOnScreen : HelpOverlayFixture
    {
        void SetUp() override
        {
            // Skipping in SetUp keeps the test body from running, but GoogleTest still calls
            // TearDown. TearDown therefore touches only the model, as both control pointers are
            // still null then.
            if (std::getenv ("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs a display (runs under Xvfb)";
            editor.setBounds (0, 0, 800, 360);
            overlay.setBounds (editor.getLocalBounds());
            editor.addToDesktop (0);
            ASSERT_TRUE (pumpUntil ([this]
                                    { return editor.isShowing(); }));
            pumpFor (100);
            knob = &addControl<ClickCounter> ("knob-mix-volume", { 300, 200, 60, 60 });
            run = &addControl<ClickCounter> ("button-run-stop", { 500, 200, 60, 40 });
            model.setEnabled (true);
        }

        void TearDown() override { model.setEnabled (false); }

        static void send (juce::Component& window, juce::Point<int> p, juce::ModifierKeys mods, Source type = Source::mouse)
        {
            // The peer takes positions relative to its own window. For the editor these equal the
            // coordinates of its controls, so { 310, 210 } lies 10 pixels inside the knob at {
            // 300, 200 }.
            window.getPeer()->handleMouseEvent (type, p.toFloat(), mods, juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        }

        void pointerTo (juce::Point<int> p, Source type = Source::mouse) { send (editor, p, {}, type); }

        void clickAt (juce::Point<int> p, Source type = Source::mouse)
        {
            // JUCE derives press and release from the change in button state between events: the
            // first has no button, the second holds the left one, the third lets go. Without the
            // last, the source would stay in a drag and later moves would not count as hovering.
            send (editor, p, {}, type);
            send (editor, p, juce::ModifierKeys::leftButtonModifier, type);
            send (editor, p, {}, type);
        }

        void wheelAt (juce::Point<int> p)
        {
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = 0.5f;
            editor.getPeer()->handleMouseWheel (Source::mouse, p.toFloat(), juce::Time::currentTimeMillis(), wheel);
        }

        void restOn (juce::Component& c)
        {
            // Two points, so that the pointer moves even when it already rests there.
            pointerTo (c.getBounds().getCentre().translated (-1, 0));
            pointerTo (c.getBounds().getCentre());
            overlay.timerCallback();
        }

        // Set at the end of SetUp and never deleted here.
        ClickCounter* knob = nullptr;
        ClickCounter* run = nullptr;
    };
} // namespace

TEST_F (HelpOverlayOnScreen, ARestShowsTheBubbleAndAnotherControlHidesItAndWaitsAgain)
{
    pointerTo ({ 310, 210 });
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getTimerInterval(), 300);
    ASSERT_TRUE (overlay.getPendingEntry().has_value());
    EXPECT_EQ (overlay.getPendingEntry()->id, "knob-mix-volume");
    EXPECT_FALSE (overlay.getShownEntry().has_value());

    // Stopping the timer by hand makes a restart visible: if the next move started a new wait, the
    // timer would be running again.
    overlay.stopTimer();
    pointerTo ({ 340, 240 }); // inside the same target: the wait is not restarted
    EXPECT_FALSE (overlay.isTimerRunning());

    overlay.timerCallback();
    ASSERT_TRUE (overlay.getShownEntry().has_value());
    EXPECT_EQ (overlay.getShownEntry()->bounds, knob->getBounds());
    EXPECT_EQ (model.currentTargetId(), "knob-mix-volume");

    pointerTo ({ 320, 230 });
    EXPECT_TRUE (overlay.getShownEntry().has_value());
    EXPECT_FALSE (overlay.isTimerRunning());

    pointerTo ({ 520, 210 });
    EXPECT_FALSE (overlay.getShownEntry().has_value());
    EXPECT_TRUE (overlay.isTimerRunning());
    overlay.timerCallback();
    EXPECT_EQ (overlay.getShownEntry()->id, "button-run-stop");
    EXPECT_EQ (knob->downs + run->downs, 0);
}

TEST_F (HelpOverlayOnScreen, AClickClosesTheBubbleAndStillReachesTheControl)
{
    restOn (*knob);
    ASSERT_TRUE (overlay.getShownEntry().has_value());
    clickAt ({ 320, 220 });
    EXPECT_EQ (knob->downs, 1);
    EXPECT_FALSE (overlay.getShownEntry().has_value());
    // The release after the press also reaches the overlay at the same spot, and it must not queue
    // the closed bubble again.
    EXPECT_FALSE (overlay.getPendingEntry().has_value());
    EXPECT_TRUE (model.isEnabled());

    // A click on another control closes the bubble too.
    restOn (*knob);
    clickAt ({ 520, 210 });
    EXPECT_EQ (run->downs, 1);
    EXPECT_FALSE (overlay.getShownEntry().has_value());
}

TEST_F (HelpOverlayOnScreen, WheelResizeAndLeavingTheWindowHideTheBubble)
{
    const std::vector<std::pair<const char*, std::function<void()>>> closers {
        { "wheel", [this]
          { wheelAt ({ 320, 220 }); } },
        { "resize", [this]
          { overlay.setSize (790, 360); } },
        { "leaving the window", [this]
          { pointerTo ({ -40, -40 }); } },
    };
    for (const auto& [what, close] : closers)
    {
        // Undoes the resize closer, which leaves the overlay 790 wide. Each round has to start
        // from the same size and a shown bubble, or the hidden state checked below would prove
        // nothing.
        overlay.setBounds (editor.getLocalBounds());
        restOn (*knob);
        ASSERT_TRUE (overlay.getShownEntry().has_value()) << what;
        close();
        EXPECT_FALSE (overlay.getShownEntry().has_value()) << what;
        EXPECT_FALSE (overlay.isTimerRunning()) << what;
    }
}

TEST_F (HelpOverlayOnScreen, OnlyHelpModeAndThisWindowsPointerDriveTheBubble)
{
    model.setEnabled (false);
    pointerTo ({ 310, 210 });
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_FALSE (overlay.getPendingEntry().has_value());

    model.setEnabled (true);
    restOn (*knob);
    ASSERT_TRUE (overlay.getShownEntry().has_value());

    // The pointer in another window of the program hides the bubble.
    juce::Component other;
    // Placed below the editor, which ends at y 360, so the two windows do not overlap and the
    // pointer belongs clearly to one of them.
    other.setBounds (0, 380, 200, 100);
    other.addToDesktop (0);
    other.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&other]
                            { return other.isShowing(); }));
    send (other, { 50, 50 }, {});
    EXPECT_FALSE (overlay.getShownEntry().has_value());

    // Back in the editor the overlay follows again.
    restOn (*run);
    EXPECT_EQ (overlay.getShownEntry()->id, "button-run-stop");
}
} // namespace tulo::test
