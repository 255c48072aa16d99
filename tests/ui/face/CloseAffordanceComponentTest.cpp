/*
 * Checks the close affordance by painting it into an image and by sending it made-up mouse events,
 * so no window or real pointer is needed. The paint tests read single pixels on either side of
 * each expected edge, first at 44 by 44 and then below the size at which the disc stops shrinking.
 * The press test counts calls to onClick. The last test leaves the component alone and walks a
 * small parent chain to see which corner inset a nested component gets.
 */
#include "ui/face/CloseAffordanceComponent.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    // The event and its mouse-down point both sit at 22, 22, the middle of a 44 by 44 component,
    // with one click and no drag. Passing empty buttons makes it serve as a hover event.
    juce::MouseEvent pressWith (juce::Component& component, juce::ModifierKeys buttons)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 22.0f, 22.0f }, buttons,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now,
                                 { 22.0f, 22.0f }, now, 1, false);
    }

    // Clips to the component's bounds at scale 1, so image pixels and component coordinates match
    // one to one.
    juce::Image paintOf (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }
} // namespace

TEST (CloseAffordanceComponent, DrawsAFaintDiscWithACrossThatDarkensWhileHovered)
{
    CloseAffordanceComponent close;
    close.setSize (44, 44);
    EXPECT_FALSE (close.isOpaque());

    struct Look
    {
        bool hovered;
        int discAlpha;
        int crossAlpha;
    };
    // The plain look runs first and the hovered look second on the same component, so the second
    // row also proves that mouseEnter changes what is painted. Alphas are out of 255.
    for (const auto& look : { Look { false, 89, 0xd9 }, Look { true, 140, 0xff } })
    {
        const auto event = pressWith (close, {});
        if (look.hovered)
            close.mouseEnter (event);
        else
            close.mouseExit (event);
        const auto image = paintOf (close);

        // The disc alone, away from the cross, then its edges at 5 and 39 on both axes.
        EXPECT_NEAR (image.getPixelAt (22, 7).getAlpha(), look.discAlpha, 2) << look.hovered;
        EXPECT_NEAR (image.getPixelAt (7, 22).getAlpha(), look.discAlpha, 2);
        // The disc covers 5 up to but not including 39, which is 34 across: 5 and 38 are its
        // outermost pixels, 4 and 39 the first ones clear of it. Edge pixels may be only partly
        // covered, hence half the disc's alpha.
        EXPECT_GT (image.getPixelAt (5, 22).getAlpha(), look.discAlpha / 2);
        EXPECT_GT (image.getPixelAt (38, 22).getAlpha(), look.discAlpha / 2);
        EXPECT_GT (image.getPixelAt (22, 38).getAlpha(), look.discAlpha / 2);
        for (const auto outside : { juce::Point<int> { 4, 22 }, { 39, 22 }, { 22, 4 }, { 22, 39 }, { 1, 1 }, { 42, 42 } })
            EXPECT_LT (image.getPixelAt (outside.x, outside.y).getAlpha(), 8) << outside.toString();

        // The cross runs 12..32 on both diagonals; past its ends only the disc shows.
        for (const auto on : { juce::Point<int> { 13, 13 }, { 22, 22 }, { 30, 30 }, { 14, 30 }, { 30, 14 } })
        {
            const auto pixel = image.getPixelAt (on.x, on.y);
            // Brightness is read apart from alpha, so white stays bright even where the cross is
            // partly see-through.
            EXPECT_GT (pixel.getBrightness(), 0.85f) << on.toString();
            EXPECT_GE (pixel.getAlpha(), look.crossAlpha - 25) << on.toString(); // edge coverage on the diagonals
        }
        // Off its centre one line lies over the disc: 0xd9 white over it gives about 230.
        EXPECT_NEAR (image.getPixelAt (16, 16).getAlpha(), look.hovered ? 255 : 230, 4);
        for (const auto beyond : { juce::Point<int> { 34, 34 }, { 9, 9 } })
            EXPECT_LT (image.getPixelAt (beyond.x, beyond.y).getBrightness(), 0.2f) << beyond.toString();
    }
}

TEST (CloseAffordanceComponent, BelowTwentyFourPixelsTheDiscStaysFourteenAcross)
{
    CloseAffordanceComponent close;
    close.setSize (22, 22);
    const auto image = paintOf (close);
    // An inset of 5 on each side would leave 12 of 22 pixels. Held at 14, the disc runs from 5 to
    // 19, so its middle is 12 rather than 11 and pixel 18 is still inside.
    EXPECT_NEAR (image.getPixelAt (12, 7).getAlpha(), 89, 2);
    EXPECT_GT (image.getPixelAt (18, 12).getAlpha(), 40);
    EXPECT_LT (image.getPixelAt (20, 12).getAlpha(), 8);
    EXPECT_LT (image.getPixelAt (12, 20).getAlpha(), 8);
}

TEST (CloseAffordanceComponent, ThePressActsForAnyButtonAndTheReleaseDoesNothing)
{
    CloseAffordanceComponent close;
    close.setSize (44, 44);
    close.mouseDown (pressWith (close, juce::ModifierKeys::leftButtonModifier)); // no onClick: nothing

    int clicks = 0;
    close.onClick = [&clicks]
    { ++clicks; };
    for (const auto button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::middleButtonModifier })
    {
        // Counting from the value before each press shows that every button adds exactly one, and
        // that the release leaves the count alone.
        const auto before = clicks;
        close.mouseDown (pressWith (close, button));
        EXPECT_EQ (clicks, before + 1) << button;
        close.mouseUp (pressWith (close, button));
        EXPECT_EQ (clicks, before + 1) << button;
    }
}

TEST (CloseAffordanceComponent, TheCornerInsetIsTheNearestValueUpTheParentChain)
{
    juce::Component view, panel, button;
    // addChildComponent doesn't make the child visible, so the lookup has to work on hidden
    // components too.
    view.addChildComponent (panel);
    panel.addChildComponent (button);
    EXPECT_EQ (closeCornerInset (button), 0);

    view.getProperties().set (closeCornerInsetProperty(), 40);
    EXPECT_EQ (closeCornerInset (view), 40);
    EXPECT_EQ (closeCornerInset (button), 40);

    // The panel is nearer to the button than the view, so its value wins. The fraction is dropped,
    // not rounded: 12.6 gives 12.
    panel.getProperties().set (closeCornerInsetProperty(), 12.6);
    EXPECT_EQ (closeCornerInset (button), 12);
    EXPECT_EQ (closeCornerInset (view), 40);

    // With both properties gone the answer falls back to 0, so an earlier inset must not be
    // remembered.
    view.getProperties().remove (closeCornerInsetProperty());
    panel.getProperties().remove (closeCornerInsetProperty());
    EXPECT_EQ (closeCornerInset (button), 0);
}
} // namespace tulo::test
