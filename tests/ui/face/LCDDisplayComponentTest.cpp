/*
 * Checks a character display of 20 columns and 4 lines, partly by reading cells back and partly by
 * painting it and measuring pixels. The cell tests write through the setters and compare cells or
 * the repaint counter, so they need no painting. The pixel tests paint into an image of the
 * component's size and use TextArea, which repeats the display's own margins, to find where a line
 * or column lands; a change to those margins has to be made in both places. Glare, invert and hue
 * come from provider callbacks, so those tests set a provider, paint again and look at the result.
 */
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr juce::juce_wchar space = 32;

// Joins the cells of one line from left to right. Blanks stay in the text, so callers cut or trim
// it unless they expect a full line.
juce::String lineText (const LCDDisplayComponent& lcd, int line)
{
    juce::String text;
    for (int column = 0; column < LCDDisplayComponent::columnCount; ++column)
        text += juce::String::charToString (lcd.cell (column, line));
    return text;
}

// The image starts transparent and has one pixel per component pixel, so component coordinates can
// index it directly.
juce::Image paintOf (LCDDisplayComponent& lcd)
{
    juce::Image image (juce::Image::ARGB, lcd.getWidth(), lcd.getHeight(), true);
    juce::Graphics g (image);
    lcd.paintEntireComponent (g, false);
    return image;
}

/** The text area and line height of an LCD of this size, as the display lays itself out. */
struct TextArea
{
    float x, y, width, height, line;

    explicit TextArea (const LCDDisplayComponent& lcd)
    {
        const auto glass = lcd.glassBounds();
        x = glass.getX() + 9.0f;
        y = glass.getY() + 6.0f;
        // Only the left margin comes off the width, while the height loses 6 at the top and 6 at
        // the bottom. A glass 200 high gives a text height of 188 and lines of 47.
        width = glass.getWidth() - 9.0f;
        height = glass.getHeight() - 12.0f;
        line = height / 4.0f;
    }
};

struct LCDDisplayTest : ::testing::Test
{
    LCDDisplayComponent lcd;

    // Layout and painting depend on the size, so it is set before a test body runs. The click test
    // also relies on these numbers for its points outside.
    LCDDisplayTest() { lcd.setSize (574, 242); }
};
} // namespace

TEST_F (LCDDisplayTest, StartsWithTheTunePicture)
{
    EXPECT_EQ (lcd.getComponentID(), "lcd-display");
    EXPECT_EQ (lineText (lcd, 0).substring (0, 4), "TUNE");
    EXPECT_EQ (lineText (lcd, 1).substring (0, 4), "<  >");

    const struct
    {
        int line, column;
        juce::juce_wchar expected;
    } cells[] = {
        { 0, 9, 0x2583 },
        { 0, 11, 0x2582 },
        { 0, 13, 0x2586 },
        { 0, 15, 0x2581 },
        { 0, 17, 0x2587 },
        { 0, 19, 0x2585 },
        { 0, 10, space },
        { 1, 7, 0x2584 },
        { 1, 9, 0x2588 },
        { 1, 19, 0x2588 },
        { 1, 8, space },
        { 2, 5, 0x2581 },
        { 2, 7, 0x2588 },
        { 2, 19, 0x2588 },
        { 2, 6, space },
        { 2, 3, space },
        { 3, 5, 0x2588 },
        { 3, 19, 0x2588 },
        { 3, 4, space },
        { 3, 18, space },
    };
    for (const auto& c : cells)
        EXPECT_EQ (lcd.cell (c.column, c.line), c.expected) << c.line << "," << c.column;
}

TEST_F (LCDDisplayTest, SetLineKeepsTwentyCharactersAndAligns)
{
    // The text has 25 letters, so U to Y are dropped.
    lcd.setLine (0, "ABCDEFGHIJKLMNOPQRSTUVWXY", 0);
    EXPECT_EQ (lineText (lcd, 0), "ABCDEFGHIJKLMNOPQRST");

    // Alignment 1 centres: two characters leave 18 blanks, 9 on either side, so the text takes
    // columns 9 and 10. Alignment 2 below puts it against the right edge, at 20 - 2 = 18.
    lcd.setLine (1, "AB", 1);
    EXPECT_EQ (lcd.cell (9, 1), 'A');
    EXPECT_EQ (lcd.cell (10, 1), 'B');
    EXPECT_EQ (lineText (lcd, 1).trim(), "AB");

    lcd.setLine (2, "AB", 2);
    EXPECT_EQ (lcd.cell (18, 2), 'A');
    EXPECT_EQ (lcd.cell (19, 2), 'B');

    const auto before = lineText (lcd, 3);
    lcd.setLine (4, "ignored", 0);
    lcd.setLine (-1, "ignored", 0);
    EXPECT_EQ (lineText (lcd, 3), before);
}

TEST_F (LCDDisplayTest, WritersRepaintOnlyOnChange)
{
    auto repaints = lcd.repaintCount();
    lcd.setLine (0, "HELLO", 0);
    lcd.setLine (0, "HELLO", 0);
    EXPECT_EQ (lcd.repaintCount(), repaints + 1);

    // Neither of the next two calls changes anything: cell (0, 0) already holds the H of HELLO,
    // and the cursor starts hidden.
    repaints = lcd.repaintCount();
    lcd.setCharacter (0, 0, 'H');
    EXPECT_EQ (lcd.repaintCount(), repaints);
    lcd.setCursorVisible (false);
    EXPECT_EQ (lcd.repaintCount(), repaints);
    lcd.setCursorPosition (3, 3);
    EXPECT_EQ (lcd.repaintCount(), repaints + 1) << "the cursor position always repaints";
}

TEST_F (LCDDisplayTest, BarCharactersByLevel)
{
    // Levels 1 to 8 map to 0x2580 plus the level, so 3 gives 0x2583. Anything below 1 becomes a
    // blank and anything above 8 stays a full block.
    const std::pair<int, juce::juce_wchar> cases[] = { { 0, space }, { -4, space }, { 1, 0x2581 }, { 3, 0x2583 }, { 8, 0x2588 }, { 9, 0x2588 }, { 12, 0x2588 } };
    for (const auto& [level, expected] : cases)
    {
        lcd.setBarCharacter (4, 2, level);
        EXPECT_EQ (lcd.cell (4, 2), expected) << level;
    }
}

TEST_F (LCDDisplayTest, PixelStripRules)
{
    // A character cell is 8 strip pixels wide, so 80 bytes from column 10 fill columns 10 to 19.
    // Column 5 keeps the full block of the starting picture.
    lcd.setPixelStrip (10, std::vector<std::uint8_t> (80, 2));
    ASSERT_TRUE (lcd.hasPixelStrip());
    EXPECT_EQ (lcd.cell (15, 3), space) << "the strip clears the cells it covers";
    EXPECT_EQ (lcd.cell (5, 3), 0x2588) << "and only those";

    lcd.setCharacter (9, 3, 'x');
    EXPECT_TRUE (lcd.hasPixelStrip()) << "left of the strip";
    lcd.setCharacter (10, 3, 'y');
    EXPECT_FALSE (lcd.hasPixelStrip()) << "at the strip's start column";

    // Eight bytes cover column 10 alone, yet writing column 19 still removes the strip. What
    // counts is whether the column is at or past the start, not whether the strip reaches it.
    lcd.setPixelStrip (10, std::vector<std::uint8_t> (8, 1));
    lcd.setCharacter (19, 3, 'z');
    EXPECT_FALSE (lcd.hasPixelStrip()) << "right of its start";

    // A valid strip goes in first, so that the refused call is seen to remove it and not merely to
    // add nothing.
    lcd.setPixelStrip (0, std::vector<std::uint8_t> (8, 1));
    lcd.setPixelStrip (20, std::vector<std::uint8_t> (8, 1));
    EXPECT_FALSE (lcd.hasPixelStrip()) << "start column 20";

    lcd.setPixelStrip (0, std::vector<std::uint8_t> (8, 1));
    lcd.setPixelStrip (0, {});
    EXPECT_FALSE (lcd.hasPixelStrip()) << "no bytes";

    lcd.setPixelStrip (0, std::vector<std::uint8_t> (8, 1));
    lcd.setLine (3, "X", 0);
    EXPECT_FALSE (lcd.hasPixelStrip()) << "a new line 3";

    lcd.setPixelStrip (2, std::vector<std::uint8_t> (8, 1));
    // The count is taken after the strip is in place, so only the identical second call is
    // measured.
    const auto repaints = lcd.repaintCount();
    lcd.setPixelStrip (2, std::vector<std::uint8_t> (8, 1));
    EXPECT_EQ (lcd.repaintCount(), repaints) << "the same strip again";
}

TEST_F (LCDDisplayTest, PixelStripDrawsBarsAndBaselines)
{
    lcd.clear();
    // Three groups of eight pixel columns: value 2 in 0 to 7, value 0 in 8 to 15 and value 1 in 16
    // to 23. The samples at 4, 12 and 20 fall in the middle of their groups.
    lcd.setPixelStrip (0, { 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1 });
    const auto image = paintOf (lcd);
    const TextArea area (lcd);
    const auto bandTop = static_cast<int> (area.y + 3.0f * area.line);
    const auto bandBottom = static_cast<int> (area.y + 4.0f * area.line);

    const auto inkedRows = [&] (float columnFraction)
    {
        // The width of one strip pixel is the smaller of two: the glass width less 18 shared among
        // 160 pixels (20 cells of 8), or an eighth of the font's W. A glass 498 wide allows at
        // most 480 / 160 = 3.
        const auto cellWidth = juce::jmin ((lcd.glassBounds().getWidth() - 18.0f) / 160.0f,
                                           MachineAssets::lcdFont (0.8f * area.line).getStringWidthFloat ("W") / 8.0f);
        const auto x = juce::roundToInt (area.x + columnFraction * cellWidth);
        int rows = 0;
        for (int y = bandTop; y < bandBottom; ++y)
            rows += image.getPixelAt (x, y).getGreen() < 0x60 ? 1 : 0;
        return rows;
    };

    EXPECT_GT (inkedRows (4.0f), 2 * inkedRows (20.0f)) << "a full bar is taller than a baseline";
    EXPECT_GT (inkedRows (20.0f), 0);
    EXPECT_EQ (inkedRows (12.0f), 0) << "value 0 draws nothing";
}

TEST_F (LCDDisplayTest, TheDefaultLookDrawsTheGlassUncopiedAndNegativeModeOneReusedCopy)
{
    const tulo::test::ScopedMachineAssets assets;
    paintOf (lcd);
    // Comparing pixel data compares the shared storage behind the images, not their colours, so
    // equality proves that no copy was made.
    EXPECT_EQ (lcd.lastBackground().getPixelData(), MachineAssets::realisticLcd().getPixelData());
    EXPECT_EQ (lcd.backgroundTintCount(), 0);

    lcd.setGlareProvider ([]
                          { return false; });
    paintOf (lcd);
    EXPECT_EQ (lcd.lastBackground().getPixelData(), MachineAssets::realisticLcdNoReflection().getPixelData());

    lcd.setGlareProvider (nullptr);
    lcd.setInvertProvider ([]
                           { return true; });
    paintOf (lcd);
    // Holding the image keeps its pixel data alive, so a later match means the same copy was
    // reused and not that new storage got the same address.
    const auto negative = lcd.lastBackground();
    ASSERT_TRUE (negative.isValid());
    EXPECT_NE (negative.getPixelData(), MachineAssets::realisticLcdInverted().getPixelData());
    paintOf (lcd);
    paintOf (lcd);
    EXPECT_EQ (lcd.backgroundTintCount(), 1);
    EXPECT_EQ (lcd.lastBackground().getPixelData(), negative.getPixelData());

    // The negative source's frame comes back to its own colours; the copy is its inverse.
    const auto source = MachineAssets::realisticLcdInverted().getPixelAt (100, 100);
    const auto shown = negative.getPixelAt (100, 100);
    // A source red of 40 must show as 215.
    EXPECT_EQ (shown.getRed(), 255 - source.getRed());
    EXPECT_EQ (shown.getGreen(), 255 - source.getGreen());

    lcd.setHueProvider ([]
                        { return 0.6f; });
    paintOf (lcd);
    EXPECT_EQ (lcd.backgroundTintCount(), 2) << "a new hue makes a new copy";
}

TEST_F (LCDDisplayTest, GlareLightensTextOneFifthAlongTheDiagonal)
{
    ASSERT_FALSE (MachineAssets::loaded()) << "drawn over the flat backlight";
    // Wide letters in all 80 cells put ink in both measured zones, so the darkest pixel of a zone
    // is text and not backlight.
    for (int line = 0; line < 4; ++line)
        lcd.setLine (line, "MMMMMMMMMMMMMMMMMMMM", 0);

    // Paints with the glare on or off and returns the darkest green near the two ends of the
    // diagonal, then the darkest one fifth along it.
    const auto darkestGreen = [this] (bool glare)
    {
        lcd.setGlareProvider ([glare]
                              { return glare; });
        const auto image = paintOf (lcd);
        const TextArea area (lcd);
        const auto lengthSquared = area.width * area.width + area.height * area.height;
        int corner = 255, fifth = 255;
        for (int y = static_cast<int> (area.y); y < static_cast<int> (area.y + area.height); ++y)
        {
            for (int x = static_cast<int> (area.x); x < static_cast<int> (area.x + area.width); ++x)
            {
                // Projects the pixel onto the diagonal from top left (0) to bottom right (1). In
                // an area of 400 by 200, the offset (80, 40) gives (32000 + 8000) / 200000 = 0.2.
                const auto t = ((static_cast<float> (x) - area.x) * area.width + (static_cast<float> (y) - area.y) * area.height) / lengthSquared;
                const auto green = image.getPixelAt (x, y).getGreen();
                if (t < 0.06f || t > 0.94f)
                    corner = juce::jmin (corner, static_cast<int> (green));
                else if (std::abs (t - 0.2f) < 0.02f)
                    fifth = juce::jmin (fifth, static_cast<int> (green));
            }
        }
        return std::make_pair (corner, fifth);
    };

    const auto [cornerGlare, fifthGlare] = darkestGreen (true);
    EXPECT_GT (fifthGlare, cornerGlare + 25) << "sheen";
    EXPECT_LT (fifthGlare, 0x9a) << "still text, not backlight";

    const auto [cornerFlat, fifthFlat] = darkestGreen (false);
    EXPECT_NEAR (fifthFlat, cornerFlat, 8) << "flat without glare";
}

TEST_F (LCDDisplayTest, TheCursorSitsAtTheBottomOfItsLineAndBlinksEvery500Ms)
{
    lcd.clear();
    lcd.setCursorPosition (2, 3);
    lcd.setCursorVisible (true);
    EXPECT_TRUE (lcd.cursorShown());
    EXPECT_EQ (lcd.cursorBlinkInterval(), 500);

    const auto image = paintOf (lcd);
    const TextArea area (lcd);
    // The bar is 15 percent of the line height but at least 2 pixels: a line of 47 gives about 7,
    // a line of 10 gives 2 and not 1.5.
    const auto barHeight = juce::jmax (0.15f * area.line, 2.0f);
    const auto cellWidth = MachineAssets::lcdFont (0.8f * area.line).getStringWidthFloat ("W");
    // The middle of column 2, away from the edges of the bar.
    const auto x = juce::roundToInt (area.x + 2.5f * cellWidth);
    const auto bottom = area.y + 4.0f * area.line;

    EXPECT_LT (image.getPixelAt (x, static_cast<int> (bottom - barHeight / 2.0f)).getGreen(), 0x40) << "bar on line 3's bottom";
    EXPECT_GT (image.getPixelAt (x, static_cast<int> (bottom - barHeight - 3.0f)).getGreen(), 0x80) << "nothing above it";
    EXPECT_GT (image.getPixelAt (juce::roundToInt (area.x + 5.5f * cellWidth), static_cast<int> (bottom - barHeight / 2.0f)).getGreen(), 0x80)
        << "only in the cursor's column";

    lcd.setCursorVisible (false);
    EXPECT_FALSE (lcd.cursorShown());
    EXPECT_EQ (lcd.cursorBlinkInterval(), 0);
    const auto hidden = paintOf (lcd);
    EXPECT_GT (hidden.getPixelAt (x, static_cast<int> (bottom - barHeight / 2.0f)).getGreen(), 0x80);
}

TEST_F (LCDDisplayTest, ClickFiresOnlyInsideTheComponent)
{
    int clicks = 0;
    lcd.onClick = [&clicks]
    { ++clicks; };
    const auto release = [this] (float x, float y)
    {
        // The event is built by hand and passed straight to mouseUp, so no press comes before it.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &lcd, &lcd, juce::Time::getCurrentTime(), { x, y }, juce::Time::getCurrentTime(), 1, false);
        lcd.mouseUp (event);
    };
    // The component is 574 by 242, so x 600 is past the right edge and y 242 is the first row
    // below the last one, 241. Only the first release counts.
    release (10.0f, 10.0f);
    release (600.0f, 10.0f);
    release (10.0f, 242.0f);
    EXPECT_EQ (clicks, 1);
}
