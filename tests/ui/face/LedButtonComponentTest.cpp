/*
 * Checks a key with a lamp above it: where the two land for a given size, and that a press reaches
 * onClick while setLit reaches the lamp. Pointer events go straight to the inner key.
 */
#include "ui/face/LedButtonComponent.h"

#include "ui/face/FaceTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
TEST (LedButtonComponent, LaysTheLampOverAGapOverTheLargestSquareKey)
{
    // The lamp is centred at the top and the key area starts at y 24. At 40 by 100 that area is 76
    // high, so the 40 square is centred at 24 + (76 - 40) / 2 = 42. At a height of 20 nothing is
    // left, and the key is empty at the bottom edge.
    const struct
    {
        int width, height;
        juce::Rectangle<int> led, key;
    } cases[] = {
        { 40, 100, { 14, 0, 12, 12 }, { 0, 42, 40, 40 } },
        { 30, 40, { 9, 0, 12, 12 }, { 7, 24, 16, 16 } },
        { 30, 20, { 9, 0, 12, 12 }, { 15, 20, 0, 0 } },
    };
    LedButtonComponent ledButton (ButtonType::button);
    for (const auto& c : cases)
    {
        ledButton.setSize (c.width, c.height);
        EXPECT_EQ (ledButton.getLed().getBounds(), c.led) << c.width << " x " << c.height;
        EXPECT_EQ (ledButton.getButton().getBounds(), c.key) << c.width << " x " << c.height;
    }
}

TEST (LedButtonComponent, PressingTheKeyClicksAndTheLampFollowsSetLit)
{
    LedButtonComponent ledButton (ButtonType::redButton);
    ledButton.setSize (40, 100);
    EXPECT_TRUE (ledButton.isPaintingUnclipped());
    ASSERT_EQ (ledButton.getNumChildComponents(), 2);
    EXPECT_EQ (ledButton.getChildComponent (0), &ledButton.getButton()) << "the key first, the lamp over it";
    EXPECT_TRUE (ledButton.getButton().isVisible());
    EXPECT_TRUE (ledButton.getLed().isVisible());
    EXPECT_EQ (ledButton.getButton().getType(), ButtonType::redButton);

    auto& key = ledButton.getButton();
    // This first press comes before onClick is set, so an empty callback must be tolerated.
    key.mouseDown (pointerEvent (key));
    key.mouseUp (pointerEvent (key));
    int clicks = 0;
    ledButton.onClick = [&clicks]
    { ++clicks; };
    key.mouseDown (pointerEvent (key));
    EXPECT_EQ (clicks, 1) << "the press clicks, not the release";
    key.mouseUp (pointerEvent (key));
    EXPECT_EQ (clicks, 1);

    ledButton.setLit (true);
    EXPECT_TRUE (ledButton.getLed().isLit());
    ledButton.setLit (false);
    EXPECT_FALSE (ledButton.getLed().isLit());
}
} // namespace tulo::test
