/*
 * Checks the averages of an image, the tinting built on them, and an alpha fill that must match
 * JUCE's own. The tint tests take the source's average luminance as the reference and pass it to
 * tintImage, so a pixel at that level comes out as the tint itself. The fill test paints the same
 * icon both ways and compares the two images pixel by pixel.
 */
#include "ui/face/assets/ImageTint.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Builds an image one pixel high with one grey per column, so x in a test is the position in the
// list.
juce::Image greys (std::initializer_list<juce::uint8> levels, juce::uint8 alpha = 255)
{
    juce::Image image (juce::Image::ARGB, static_cast<int> (levels.size()), 1, true);
    int x = 0;
    for (const auto level : levels)
        image.setPixelAt (x++, 0, juce::Colour (level, level, level, alpha));
    return image;
}
} // namespace

TEST (ImageTint, AveragesWeighByAlpha)
{
    // A null image has no pixels to weigh, so it gives luminance 0 and opaque black rather than a
    // division by zero.
    EXPECT_FLOAT_EQ (tulo::ui::averageLuminance ({}), 0.0f);
    EXPECT_EQ (tulo::ui::averageColour ({}).getARGB(), 0xff000000u);
    EXPECT_EQ (tulo::ui::averageColour (greys ({ 200, 10 }, 0)).getARGB(), 0xff000000u) << "fully transparent";

    // The three levels add up to 384, so their mean is exactly the middle pixel's 128.
    EXPECT_NEAR (tulo::ui::averageLuminance (greys ({ 51, 128, 205 })), 128.0f / 255.0f, 1.0e-5f);

    juce::Image mixed (juce::Image::ARGB, 2, 1, true);
    mixed.setPixelAt (0, 0, juce::Colour::fromRGBA (255, 0, 0, 255));
    mixed.setPixelAt (1, 0, juce::Colour::fromRGBA (0, 0, 255, 0));
    EXPECT_EQ (tulo::ui::averageColour (mixed).getARGB(), 0xffff0000u) << "a transparent pixel does not count";
    // Only the red pixel counts, so the result is the weight of red in the luminance, 0.299.
    EXPECT_NEAR (tulo::ui::averageLuminance (mixed), 0.299f, 1.0e-4f);
}

TEST (ImageTint, AMeanBrightPixelTakesTheTintAndOthersKeepTheirOffset)
{
    const auto source = greys ({ 51, 128, 205 });
    const auto reference = tulo::ui::averageLuminance (source);
    const juce::Colour tint (0xff3c78b4);

    const auto tinted = tulo::ui::tintImage (source, tint, reference);
    ASSERT_EQ (tinted.getBounds(), source.getBounds());
    EXPECT_EQ (tinted.getFormat(), source.getFormat());
    EXPECT_EQ (tinted.getPixelAt (1, 0).getARGB(), tint.getARGB());

    // 77 grey levels darker and lighter: each channel moves by the same amount, clamped.
    EXPECT_EQ (tinted.getPixelAt (0, 0), juce::Colour::fromRGBA (0, 0x78 - 77, 0xb4 - 77, 255));
    EXPECT_EQ (tinted.getPixelAt (2, 0), juce::Colour::fromRGBA (0x3c + 77, 0x78 + 77, 255, 255));

    EXPECT_TRUE (tulo::ui::tintImage ({}, tint, 0.5f).isNull());
}

TEST (ImageTint, KeepsEachPixelsAlpha)
{
    const auto source = greys ({ 128 }, 0x80);
    const auto tinted = tulo::ui::tintImage (source, juce::Colour (0xff408020), tulo::ui::averageLuminance (source));
    const auto out = tinted.getPixelAt (0, 0);
    EXPECT_EQ (out.getAlpha(), 0x80);
    // JUCE keeps ARGB pixels multiplied by their alpha, so at half alpha a colour read back may be
    // one level off.
    EXPECT_NEAR (out.getRed(), 0x40, 1);
    EXPECT_NEAR (out.getGreen(), 0x80, 1);
    EXPECT_NEAR (out.getBlue(), 0x20, 1);
}

TEST (ImageTint, AnAlphaFillInsideItsAreaPaintsWhatJuceFillsOverTheWholeClip)
{
    // An icon with a soft edge and a hard one, larger than where it is drawn, as the skins' are.
    juce::Image icon (juce::Image::ARGB, 64, 48, true);
    {
        juce::Graphics g (icon);
        g.setColour (juce::Colours::white);
        g.fillEllipse (4.0f, 4.0f, 40.0f, 40.0f);
        g.fillRect (40, 0, 24, 48);
    }

    struct Case
    {
        juce::Rectangle<float> dest;
        juce::RectanglePlacement placement;
    };
    // The cases cover kept proportions, stretching, fractional edges and enlarging. In the first,
    // the 64 by 48 icon is scaled by 0.5625 to 36 by 27 and centred in the square.
    const Case cases[] = {
        { { 10.0f, 12.0f, 36.0f, 36.0f }, juce::RectanglePlacement::centred },
        { { 7.3f, 5.6f, 21.4f, 30.9f }, juce::RectanglePlacement::stretchToFit },
        { { 50.5f, 40.25f, 12.0f, 9.0f }, juce::RectanglePlacement::centred },
        { { 0.0f, 0.0f, 96.0f, 72.0f }, juce::RectanglePlacement::stretchToFit },
    };
    const auto channelGap = [] (juce::Colour a, juce::Colour b)
    {
        // The channels are promoted to int before the subtraction, so a negative difference does
        // not wrap. The largest of the four is the gap.
        return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()),
                           std::abs (a.getAlpha() - b.getAlpha()));
    };
    for (const auto& c : cases)
    {
        juce::Image expected (juce::Image::ARGB, 120, 90, true), actual (juce::Image::ARGB, 120, 90, true);
        for (auto* image : { &expected, &actual })
            image->clear (image->getBounds(), juce::Colour (0xff203040));
        {
            juce::Graphics g (expected);
            // A colour that is itself partly transparent shows whether its alpha is combined with
            // the icon's.
            g.setColour (juce::Colour (0xd0f08020));
            g.drawImage (icon, c.dest, c.placement, true);
            // This corner pixel lies outside all the areas and is painted in both images, so a
            // clip left narrowed or a changed colour in the other one shows up as a gap.
            g.fillRect (119, 89, 1, 1);
        }
        {
            juce::Graphics g (actual);
            g.setColour (juce::Colour (0xd0f08020));
            tulo::ui::fillImageAlpha (g, icon, c.dest, c.placement);
            g.fillRect (119, 89, 1, 1); // the caller's colour and whole clip are back
        }

        // Within the icon the mask may round a level apart; nothing outside it is touched.
        const auto around = c.dest.getSmallestIntegerContainer().expanded (1);
        int widest = 0, outside = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
            {
                const auto gap = channelGap (expected.getPixelAt (x, y), actual.getPixelAt (x, y));
                widest = juce::jmax (widest, gap);
                outside += ! around.contains (x, y) && gap != 0 ? 1 : 0;
            }
        EXPECT_LE (widest, 1) << c.dest.toString();
        EXPECT_EQ (outside, 0) << c.dest.toString();
        // Equal images would not show that the corner was painted at all, so it must also differ
        // from the background.
        EXPECT_NE (actual.getPixelAt (119, 89), juce::Colour (0xff203040));
    }
}
