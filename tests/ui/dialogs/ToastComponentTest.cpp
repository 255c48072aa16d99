/*
 * Checks the toast, a short message strip that places itself near its parent's bottom, counts down
 * in timer ticks, fades and hides. The tests call the timer callback by hand, so the life of a
 * message is measured in ticks and no test waits for real time. Opacity is read from the toast
 * painted alone on a clear image. Each show starts the countdown again, and the strip lets clicks
 * through to what lies below it.
 */
#include "ui/dialogs/ToastComponent.h"

#include "ui/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** The toast painted alone over transparency. */
    juce::Image paintToast (ToastComponent& toast)
    {
        // The last argument clears the image, so any alpha read from it was put there by the
        // toast.
        juce::Image image (juce::Image::ARGB, toast.getWidth(), toast.getHeight(), true);
        juce::Graphics g (image);
        toast.paint (g);
        return image;
    }

    // Stands in for the running timer and moves the countdown an exact number of steps.
    void tick (ToastComponent& toast, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            toast.timerCallback();
    }
} // namespace

TEST (ToastComponent, PlacesItselfAgainstItsParentsBottomWithinItsWidthLimits)
{
    juce::Component parent;
    ToastComponent toast;
    parent.addChildComponent (toast);
    struct Case
    {
        int parentWidth;
        juce::Rectangle<int> bounds;
    };
    // The width is the parent's less 40, held between 160 and 360, and centred: 300 gives 260 at x
    // 20, 1000 is cut to 360 at x 320, and 150 is raised to 160, which starts at -5. The top is
    // 600 - 34 - 28 = 538 in each case.
    for (const auto& c : { Case { 150, { -5, 538, 160, 34 } }, Case { 1000, { 320, 538, 360, 34 } }, Case { 300, { 20, 538, 260, 34 } } })
    {
        parent.setSize (c.parentWidth, 600);
        toast.show ("Recovered Beat");
        EXPECT_EQ (toast.getBounds(), c.bounds) << c.parentWidth;
    }

    // These are still the bounds from the last row, worked out for a parent of 300 by 600.
    parent.setSize (800, 700);
    EXPECT_EQ (toast.getBounds(), (juce::Rectangle<int> { 20, 538, 260, 34 })) << "a resized parent moves it only at the next show";

    ToastComponent alone;
    // With no parent to measure against, show leaves the bounds as they were set.
    alone.setBounds (5, 6, 70, 34);
    alone.show ("No parent");
    EXPECT_TRUE (alone.isVisible()) << "without a parent it still shows";
    EXPECT_EQ (alone.getBounds(), (juce::Rectangle<int> { 5, 6, 70, 34 }));
}

TEST (ToastComponent, FadesOverItsLastEighteenTicksThenHidesAndStops)
{
    juce::Component parent;
    parent.setSize (800, 600);
    ToastComponent toast;
    parent.addChildComponent (toast);
    toast.show ("Saved");
    EXPECT_TRUE (toast.isVisible());
    EXPECT_TRUE (toast.isTimerRunning());

    const auto inside = juce::Point<int> (4, 10); // clear of the text in the middle
    const auto full = paintToast (toast);
    // 0.55 of 255 is 140.25, which is stored as 140.
    EXPECT_EQ (full.getPixelAt (inside.x, inside.y).getAlpha(), 140) << "black at 0.55";
    // Row 33 is the last of the toast's 34.
    const auto line = full.getPixelAt (inside.x, 33);
    EXPECT_GT (line.getAlpha(), 240);
    EXPECT_GT (line.getBlue(), line.getRed() + 120) << "the accent line along the bottom";

    // 90 ticks leave 18, the last moment at full strength.
    tick (toast, 108 - 18);
    EXPECT_EQ (toast.getTicksLeft(), 18);
    EXPECT_EQ (paintToast (toast).getPixelAt (inside.x, inside.y).getAlpha(), 140) << "the fade has not begun";
    // With 9 of the 18 fading ticks left the strength is one half, so 140 falls to 70.
    tick (toast, 9);
    EXPECT_EQ (paintToast (toast).getPixelAt (inside.x, inside.y).getAlpha(), 70) << "half way through the fade";
    EXPECT_TRUE (toast.isVisible());

    // 90 + 9 + 8 = 107 ticks so far, one short of the end.
    tick (toast, 8);
    EXPECT_TRUE (toast.isVisible());
    tick (toast, 1);
    EXPECT_FALSE (toast.isVisible()) << "hidden after 108 ticks";
    EXPECT_FALSE (toast.isTimerRunning());
}

TEST (ToastComponent, ASecondShowReplacesTheFirstAndRunsItsOwnTime)
{
    juce::Component parent;
    parent.setSize (800, 600);
    ToastComponent toast;
    parent.addChildComponent (toast);
    toast.show ("First");
    // The first message has 8 ticks left here, so the full 108 below proves that the count starts
    // over instead of carrying on.
    tick (toast, 100);
    toast.show ("Second");
    EXPECT_EQ (toast.getText(), "Second");
    EXPECT_EQ (toast.getTicksLeft(), 108);
    EXPECT_EQ (parent.getNumChildComponents(), 1) << "one strip";
    tick (toast, 107);
    EXPECT_TRUE (toast.isVisible());

    toast.show ({});
    // The countdown runs whatever the text is; only the painting depends on there being some.
    EXPECT_TRUE (toast.isVisible()) << "an empty message runs its ticks";
    EXPECT_EQ (paintToast (toast).getPixelAt (4, 10).getAlpha(), 0) << "and draws nothing";
}

TEST (ToastComponent, ClicksOnItReachTheControlBeneath)
{
    juce::Component parent;
    parent.setSize (800, 600);
    // The lookup by point skips hidden components, so the parent has to be visible as well.
    parent.setVisible (true);
    juce::TextButton beneath ("Beneath");
    parent.addAndMakeVisible (beneath);
    beneath.setBounds (0, 500, 800, 100);
    ToastComponent toast;
    parent.addChildComponent (toast);
    toast.show ("Over the button");
    // Without an overlap the lookup below would find the button even if the toast did catch
    // clicks.
    ASSERT_TRUE (toast.getBounds().intersects (beneath.getBounds()));
    EXPECT_EQ (parent.getComponentAt (toast.getBounds().getCentre()), &beneath);
}
} // namespace tulo::test
