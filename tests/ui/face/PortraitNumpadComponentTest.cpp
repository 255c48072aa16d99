#include "ui/face/PortraitNumpadComponent.h"

#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tulo::PortraitNumpadComponent;
using namespace tulo::test;

/** The overlay at 264 × 396 with ten stand-in keys that the test owns, as the master control
    panel owns its keypad. */
struct NumpadFixture
{
    NumpadFixture()
    {
        numpad.setBounds (0, 0, 264, 396);
        for (int digit = 0; digit < 10; ++digit)
        {
            keys[(size_t) digit].setVisible (false);
            numpad.setKeyButton (digit, &keys[(size_t) digit]);
        }
        numpad.onClose = [this]
        { ++closes; };
    }

    void releaseAt (int x, int y)
    {
        const juce::Point<float> at ((float) x, (float) y);
        numpad.mouseUp (pointerEvent (numpad, at, at));
    }

    // Declared first: the overlay goes before the keys it shows.
    std::array<juce::Component, 10> keys;
    PortraitNumpadComponent numpad;
    int closes = 0;
};
} // namespace

TEST (PortraitNumpadComponent, KeysSitInAThreeByFourGridWithZeroInTheMiddleOfTheBottomRow)
{
    NumpadFixture f;
    const std::array<int, 3> xs { 36, 112, 188 };
    const std::array<int, 4> ys { 82, 160, 238, 316 };
    for (int digit = 1; digit <= 9; ++digit)
    {
        const auto& key = f.keys[(size_t) digit];
        EXPECT_EQ (key.getBounds(), juce::Rectangle<int> (xs[(size_t) (digit - 1) % 3], ys[(size_t) (digit - 1) / 3], 48, 48)) << digit;
        EXPECT_TRUE (key.isVisible());
        EXPECT_EQ (key.getParentComponent(), &f.numpad);
    }
    EXPECT_EQ (f.keys[0].getBounds(), juce::Rectangle<int> (112, 316, 48, 48));

    EXPECT_EQ (PortraitNumpadComponent::labelStrip (264, 9), juce::Rectangle<int> (22, 294, 76, 22)) << "No";
    EXPECT_EQ (PortraitNumpadComponent::labelStrip (264, 11), juce::Rectangle<int> (174, 294, 76, 22)) << "Yes";
    EXPECT_EQ (f.numpad.getTitle().getBounds(), juce::Rectangle<int> (22, 12, 186, 40));
    EXPECT_EQ (f.numpad.getTitle().getText(), "Numpad");
    EXPECT_EQ (f.numpad.getComponentID(), "portrait-numpad");
}

TEST (PortraitNumpadComponent, NullKeysAndOtherDigitsAreIgnored)
{
    PortraitNumpadComponent numpad;
    juce::Component stray;
    numpad.setKeyButton (10, &stray);
    numpad.setKeyButton (-1, &stray);
    numpad.setKeyButton (4, nullptr);
    EXPECT_EQ (stray.getParentComponent(), nullptr);
    EXPECT_EQ (numpad.getKeyButton (4), nullptr);
    EXPECT_EQ (numpad.getNumChildComponents(), 1) << "only the title";
}

TEST (PortraitNumpadComponent, OnlyAReleaseInsideTheCloseAreaCloses)
{
    NumpadFixture f;
    struct Case
    {
        int x, y, closes;
    };
    for (const auto c : { Case { 258, 20, 0 }, Case { 214, 8, 1 }, Case { 257, 51, 1 }, Case { 230, 52, 0 }, Case { 100, 100, 0 } })
    {
        f.closes = 0;
        f.releaseAt (c.x, c.y);
        EXPECT_EQ (f.closes, c.closes) << c.x << ", " << c.y;
    }

    EXPECT_EQ (f.numpad.helpTargetAt ({ 220, 30 }), (tulo::help::HelpTarget { "view.close", { 214, 8, 44, 44 } }));
    EXPECT_TRUE (f.numpad.helpTargetAt ({ 100, 100 }).isEmpty());
}

TEST (PortraitNumpadComponent, PaintsATexturedPanelWithABlackRimAndAWhiteCross)
{
    ScopedMachineAssets assets;
    NumpadFixture f;
    const auto image = snapshotOf (f.numpad);

    const auto rim = image.getPixelAt (1, 200);
    EXPECT_LT (rim.getBrightness(), 0.1f);
    EXPECT_GT (rim.getAlpha(), 200);

    const auto inside = image.getPixelAt (130, 30);
    EXPECT_GT (inside.getAlpha(), 250) << "the panel is filled";

    const auto cross = image.getPixelAt (236, 32); // where the two strokes meet
    EXPECT_GT (cross.getBrightness(), 0.7f);
    EXPECT_TRUE (image.getPixelAt (0, 0).isTransparent()) << "rounded corner";
}
