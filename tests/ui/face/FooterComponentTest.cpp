/*
 * Paints the footer into images at several sizes and samples them, to check its corner shape and
 * flat fill without artwork, and the position of its text line with artwork loaded.
 */
#include "ui/face/FooterComponent.h"

#include "ui/face/FacePixelTestSupport.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    constexpr juce::uint32 fallbackFill = 0xff2a2a2a;
    constexpr juce::uint32 textColour = 0xff444444;
} // namespace

TEST (FooterComponent, SquareTopCornersRoundedBottomCornersAndTheFlatFillWithoutArtwork)
{
    FooterComponent footer;
    footer.setSize (300, 60);
    EXPECT_EQ (footer.getComponentID(), "footer");
    const auto image = snapshotOf (footer);

    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), fallbackFill);
    EXPECT_EQ (image.getPixelAt (298, 1).getARGB(), fallbackFill);
    EXPECT_EQ (image.getPixelAt (0, 59).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (299, 59).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (150, 59).getARGB(), fallbackFill);
    // At height 60 the curve begins at row 44, so row 40 is still filled out to the left edge,
    // while both corners of row 59 are clear.
    EXPECT_EQ (image.getPixelAt (0, 40).getARGB(), fallbackFill) << "the curve starts 16 pixels above the bottom";
}

TEST (FooterComponent, WritesTheMakersLineFrom32PixelsInAndNoneWhenNarrower)
{
    const ScopedMachineAssets assets;
    FooterComponent footer;
    footer.setSize (400, 50);
    auto image = snapshotOf (footer);
    EXPECT_EQ (countColour (image, { 0, 0, 32, 50 }, textColour), 0);
    EXPECT_GT (countColour (image, { 32, 0, 368, 50 }, textColour), 20);

    // At 30 pixels the component ends before the text's starting column, 32, so no pixel of the
    // text colour may appear anywhere.
    footer.setSize (30, 50);
    image = snapshotOf (footer);
    EXPECT_EQ (countColour (image, image.getBounds(), textColour), 0);
}
} // namespace tulo::test
