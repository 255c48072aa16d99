/*
 * Paints SectionTitle components into images and measures where ink and bar colour land, to check
 * shrinking, layout and the empty title. A separate test counts repaints as the scale is set.
 */
#include "ui/face/SectionTitle.h"

#include "ui/face/FacePixelTestSupport.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    constexpr juce::uint32 barColour = 0xff2796dd;

    // The height of the lettering painted in the text band, which is what a shrink changes.
    int letterHeight (const juce::String& text, int width, float scale)
    {
        // The component stays 40 high at any scale, and only its top 29 rows are measured, so the
        // bar below cannot add to the height.
        SectionTitle title (text);
        title.setSize (width, 40);
        title.setScale (scale);
        const auto image = snapshotOf (title);
        return inkBounds (image, { 0, 0, width, 29 }).getHeight();
    }
} // namespace

TEST (SectionTitle, ShrinksATitleTooWideOnlyWhenTheFaceIsScaled)
{
    const ScopedMachineAssets assets;
    const juce::String text ("Master Control");

    const auto designWide = letterHeight (text, 400, 1.0f);
    // Shows that letters were painted at all; with a height of 0 the checks that follow would mean
    // little.
    ASSERT_GT (designWide, 8);
    EXPECT_GE (letterHeight (text, 60, 1.0f), designWide - 1) << "at scale 1 a long title runs as it is, cut at the edge";

    const auto scaledWide = letterHeight (text, 400, 0.8f);
    EXPECT_LT (scaledWide, designWide);
    // Two thirds in whole numbers: a height of 12 gives a limit of 8.
    EXPECT_LT (letterHeight (text, 60, 0.8f), scaledWide * 2 / 3) << "at scale 0.8 it shrinks to the width";
}

TEST (SectionTitle, DrawsTheLettersAboveAnAccentBarAndNothingWithoutText)
{
    const ScopedMachineAssets assets;
    SectionTitle title ("M");
    title.setSize (120, 40);
    EXPECT_EQ (title.getComponentID(), "sectionTitle");

    auto image = snapshotOf (title);
    // The bar fills the full width of the bottom three rows: 120 x 3 = 360 pixels.
    EXPECT_EQ (countColour (image, { 0, 37, 120, 3 }, barColour), 360);
    EXPECT_EQ (inkBounds (image, { 0, 29, 120, 8 }), juce::Rectangle<int>()) << "the band between text and bar stays clear";
    const auto letter = inkBounds (image, { 0, 0, 120, 29 });
    EXPECT_FALSE (letter.isEmpty());
    EXPECT_LT (letter.getRight(), 30) << "one character draws the bold letter alone";

    title.setText ({});
    image = snapshotOf (title);
    // The whole image is searched, so the bar must vanish along with the letters.
    EXPECT_TRUE (inkBounds (image, image.getBounds(), 0).isEmpty());
}

TEST (SectionTitle, RepaintsOnlyWhenTheScaleChanges)
{
    SectionTitle title ("Pads");
    title.setSize (100, 40);
    title.setVisible (true);
    // Installed after the size and visibility are set, so repaints from those calls are not
    // counted.
    auto& recorder = RepaintRecorder::installIn (title);
    title.setScale (1.0f);
    EXPECT_TRUE (recorder.areas.empty());
    title.setScale (0.8f);
    title.setScale (0.8f);
    EXPECT_EQ (recorder.areas.size(), 1u);
    EXPECT_FLOAT_EQ (title.getScale(), 0.8f);
}
} // namespace tulo::test
