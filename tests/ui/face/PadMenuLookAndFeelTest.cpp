/*
 * Renders popup menu backgrounds and rows into off-screen images and checks single pixels, so no
 * window or open menu is needed. The two helpers start from a fully transparent image, which lets
 * an alpha of 0 prove that nothing was drawn at a point. Text is checked differently: a derived
 * look overrides the text drawing and keeps the font height, area and justification it was handed.
 */
#include "ui/face/PadMenuLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
constexpr juce::uint32 panel = 0xff333333;
constexpr juce::uint32 band = 0xff185e88;

juce::Image background (PadMenuLookAndFeel& look, int targetWidth, int width = 200, int height = 120)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // The target's width is what the tests vary here: 1 stands for a menu opened at a point, while
    // 2 or 80 stands for one attached to something wider.
    const auto options = juce::PopupMenu::Options().withTargetScreenArea ({ 300, 300, targetWidth, 1 });
    look.drawPopupMenuBackgroundWithOptions (g, width, height, options);
    return image;
}

juce::Image item (PadMenuLookAndFeel& look, bool active, const juce::Drawable* icon, const juce::Colour* colour = nullptr,
                  bool highlighted = false, bool separator = false, int width = 200, int height = 34)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    look.drawPopupMenuItem (g, { 0, 0, width, height }, separator, active, highlighted, false, false, "Item", {}, icon, colour);
    return image;
}
} // namespace

TEST (PadMenuLookAndFeel, AMenuAtAPointDrawsTheHeaderBandWithTheBorder)
{
    PadMenuLookAndFeel look (true);
    look.headerHeight = 32;

    const auto image = background (look, 1);
    // The band starts at the top edge and covers the border as well as the header: 10 + 32 = 42
    // rows, 0 to 41. Row 42 is therefore the first in the panel colour.
    EXPECT_EQ (image.getPixelAt (100, 2).getARGB(), band);
    EXPECT_EQ (image.getPixelAt (100, 41).getARGB(), band) << "32 plus the border of 10";
    EXPECT_EQ (image.getPixelAt (100, 42).getARGB(), panel);
}

TEST (PadMenuLookAndFeel, OtherMenusDrawNeitherPointerNorBand)
{
    PadMenuLookAndFeel look (true);
    look.headerHeight = 32;

    // The header height is 32 here as well, so the wider target alone must suppress the band.
    const auto image = background (look, 80);
    EXPECT_EQ (image.getPixelAt (100, 2).getARGB(), panel) << "no band";
    EXPECT_EQ (image.getPixelAt (60, 117).getARGB(), panel) << "the panel reaches the bottom: no pointer";
}

TEST (PadMenuLookAndFeel, ThePointerIsDrawnOnlyForATargetAtMostOnePixelWide)
{
    PadMenuLookAndFeel withPointer (true), withoutPointer (false);

    // The image is 200 by 120, so x = 100 lies on the pointer's axis and y = 117 is near the
    // bottom edge. At x = 60 the panel still covers row 108 but no longer row 117, which leaves
    // that strip to the pointer.
    const auto pointed = background (withPointer, 1);
    EXPECT_EQ (pointed.getPixelAt (100, 117).getARGB(), panel) << "the pointer's tip region";
    EXPECT_EQ (pointed.getPixelAt (60, 117).getAlpha(), 0) << "beside the pointer, below the panel";
    EXPECT_EQ (pointed.getPixelAt (60, 108).getARGB(), panel);

    // Both conditions are needed: a look built with false draws no pointer even at width 1, and a
    // look built with true draws none at width 2. In both cases the panel takes the strip back.
    EXPECT_EQ (background (withoutPointer, 1).getPixelAt (60, 117).getARGB(), panel);
    EXPECT_EQ (background (withPointer, 2).getPixelAt (60, 117).getARGB(), panel);
}

TEST (PadMenuLookAndFeel, AnInactiveIconShowsAtHalfOpacityInTheTextColour)
{
    PadMenuLookAndFeel look (false);
    juce::Image white (juce::Image::ARGB, 16, 16, true);
    // A white source makes the tint visible: the active icon must stay pure white, so any darker
    // red value in the inactive one comes from the text colour.
    white.clear (white.getBounds(), juce::Colours::white);
    juce::DrawableImage icon (white);

    const auto active = item (look, true, &icon);
    const auto inactive = item (look, false, &icon);
    // The icon box starts at (inset + 4, 4); the 16-pixel icon is centred in it.
    const auto pickIconPixel = [] (const juce::Image& image)
    {
        // Scans row 17, the middle of a 34-pixel item, for the first drawn pixel and then steps 4
        // pixels further in, away from the icon's edge. This relies on a row that is not
        // highlighted leaving its background transparent. If nothing is found, the transparent
        // colour returned fails the checks below.
        for (int x = 0; x < 40; ++x)
            if (image.getPixelAt (x, 17).getAlpha() > 0)
                return image.getPixelAt (x + 4, 17);
        return juce::Colour();
    };

    const auto on = pickIconPixel (active);
    const auto off = pickIconPixel (inactive);
    EXPECT_EQ (on.getARGB(), 0xffffffffu);
    // The tolerances allow for rounding: the image stores premultiplied colour, so reading red
    // back at half alpha loses some precision.
    EXPECT_NEAR (off.getAlpha(), 0x80, 2);
    EXPECT_NEAR (off.getRed(), 0xcc, 3) << "tinted in the text colour";
}

TEST (PadMenuLookAndFeel, ItemSizesFontsAndSeparators)
{
    PadMenuLookAndFeel look (false);
    int width = 0, height = 0;
    // The standard height passed in is 20, so a result of at least 34 shows that the look sets its
    // own minimum.
    look.getIdealPopupMenuItemSize ("Load", false, 20, width, height);
    EXPECT_GE (height, 34);
    EXPECT_EQ (look.getPopupMenuBorderSize(), 10);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 18.0f);

    // At a height of 9, row 4 is the middle, where the line runs. With 8 pixels left free at each
    // end, a 16-pixel item has 16 - 16 = 0 pixels left for it.
    const auto separator = item (look, true, nullptr, nullptr, false, true, 200, 9);
    EXPECT_GT (separator.getPixelAt (100, 4).getAlpha(), 0);
    EXPECT_EQ (separator.getPixelAt (4, 4).getAlpha(), 0) << "8 pixels in from the ends";
    EXPECT_EQ (separator.getPixelAt (100, 2).getAlpha(), 0);
    EXPECT_EQ (item (look, true, nullptr, nullptr, false, true, 16, 9).getPixelAt (8, 4).getAlpha(), 0) << "too narrow for a line";

    const juce::Colour own (0x80ff9f43);
    const auto coloured = item (look, true, nullptr, &own, true);
    // The row is filled over a transparent image, so the pixel keeps exactly the alpha of the
    // colour passed in.
    EXPECT_EQ (coloured.getPixelAt (2, 2).getAlpha(), 0x80) << "an own-coloured highlighted row fills with its colour";
}

namespace
{
/** Records what the look hands its text drawing. */
struct RecordingLook : PadMenuLookAndFeel
{
    RecordingLook() : PadMenuLookAndFeel (false) {}

    float fontHeight = 0.0f;
    juce::Rectangle<int> area;
    juce::Justification justification { 0 };

    // Draws nothing and keeps just the latest call, so a test must read the fields before it draws
    // the next item.
    void drawMenuItemText (juce::Graphics&, const juce::String&, juce::Rectangle<int> textArea, const juce::Font& font,
                           juce::Justification how) override
    {
        fontHeight = font.getHeight();
        area = textArea;
        justification = how;
    }
};
} // namespace

TEST (PadMenuLookAndFeel, TheFontShrinksToShortItemsAndLeftAlignedTextClearsTheIconColumn)
{
    RecordingLook look;
    const struct
    {
        // The font is the item height less 2 pixels, divided by 1.3, and at most 18: a height of
        // 16 gives 14 / 1.3 = 10.77, while 26 gives 24 / 1.3 = 18.46 and is capped.
        int height;
        float expectedFont;
    } cases[] = { { 16, 14.0f / 1.3f }, { 26, 18.0f }, { 34, 18.0f } };
    for (const auto& c : cases)
    {
        item (look, true, nullptr, nullptr, false, false, 200, c.height);
        EXPECT_NEAR (look.fontHeight, c.expectedFont, 0.01f) << c.height;
        EXPECT_EQ (look.justification, juce::Justification::centred);
    }

    // 200 wide: inset 5 after the 1-pixel border, so the text area starts at 6; m = 32 / 1.3.
    look.leftAlignText = true;
    item (look, true, nullptr, nullptr, false, false, 200, 34);
    EXPECT_EQ (look.justification, juce::Justification::centredLeft);
    // 32 / 1.3 = 24.6 rounds to 25, so the text starts at 6 + 25 + 4 = 35 even though this item
    // has no icon. The right end stays 6 pixels inside the 200.
    EXPECT_EQ (look.area.getX(), 6 + juce::roundToInt (32.0f / 1.3f) + 4);
    EXPECT_EQ (look.area.getRight(), 194);
}
