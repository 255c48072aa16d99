/*
 * Checks how the machine view looks by painting it into images and reading pixels: its background,
 * the faceplate's texture and the snapshot handed to the settings view. Tests choose pictures by
 * writing ids to the settings store, then paint directly and compare. Counters on the face art's
 * caches show that painting again with nothing changed does no new scaling or rendering. The
 * counters are read after a first paint, since that one may still have work to do.
 */
#include "ui/machine/MachineFaceArt.h"
#include "ui/machine/MachineLayout.h"
#include "ui/machine/MachineView.h"

#include "ui/dialogs/LibraryImage.h"
#include "ui/face/FacePixelTestSupport.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/face/assets/ScaledImageCache.h"
#include "ui/machine/MachineViewTestSupport.h"
#include "ui/settings/CustomImageLibrary.h"
#include "ui/settings/ImagePickerSection.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SettingsViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
namespace id = tulo::ids;

// Loads the machine's pictures and gives the view a size before a test body runs, as both are
// needed for a paint to show anything. At 1280 x 800 the view has margins around the face where
// the background can be sampled.
struct MachineViewAppearance : tulo::test::MachineViewFixture
{
    MachineViewAppearance()
    {
        MachineAssets::loadAll();
        view->setSize (1280, 800);
    }

    /** The view's own layer, below the face and the launcher strip over it. */
    juce::Image paintView()
    {
        juce::Image image (juce::Image::RGB, view->getWidth(), view->getHeight(), true);
        juce::Graphics g (image);
        // Calling paint directly leaves out the child components, so the pixels are the background
        // layer alone.
        view->paint (g);
        return image;
    }

    // Paints the faceplate's own layer without its child controls, so a probe reads the texture
    // and not a knob or button.
    juce::Image paintFaceplate()
    {
        auto& faceplate = *view->getFaceplate();
        juce::Image image (juce::Image::RGB, faceplate.getWidth(), faceplate.getHeight(), true);
        juce::Graphics g (image);
        faceplate.paint (g);
        return image;
    }

    // Imports a plain picture as a user's file would be, encoded to PNG in memory and read back,
    // and returns the id the library gave it.
    juce::String importTexture (juce::Colour colour)
    {
        juce::Image picture (juce::Image::RGB, 64, 64, true);
        picture.clear (picture.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (picture, out);
        // The stream reads the bytes in place without a copy, so out has to outlive it.
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        const auto result = view->getTextureLibrary()->importImage (in, "Plain");
        EXPECT_TRUE (result.ok) << result.error;
        return result.id;
    }

    void setBoth (const juce::Identifier& key, const juce::String& value) { p().getSettingsStore().set (key, value); }
};
} // namespace

TEST_F (MachineViewAppearance, TheChosenBackgroundFillsTheViewBehindTheFace)
{
    ASSERT_NE (view->getBackgroundLibrary(), nullptr);
    ASSERT_EQ (view->getSettingsView()->getBackgroundPicker().getLibrary(), view->getBackgroundLibrary());
    const juce::Point<int> corner (3, 3); // outside the face at 1280 x 800
    // Guards the probe: if the layout grew to cover this corner, the pixel would no longer stand
    // for the visible margin.
    ASSERT_FALSE (view->getContentContainer().getBoundsInParent().contains (corner));

    setBoth (id::machineBackground, "wood");
    const auto wood = paintView().getPixelAt (corner.x, corner.y);
    EXPECT_NE (wood.getARGB(), tulo::MachineLayout::backgroundFill) << "the table is drawn";
    // The settings view's "Stone" row chooses it for the machine behind.
    auto& settings = *view->getSettingsView();
    view->showSettings();
    settings.selectTab (tulo::SettingsView::Tab::appearance);
    // Rows are picked by position. The check of the stored id below proves that index 1 is the
    // stone row.
    auto* stoneRow = settings.getBackgroundPicker().getRows()[1];
    ASSERT_NE (stoneRow, nullptr);
    tulo::test::clickOn (*stoneRow);
    EXPECT_EQ (p().getSettingsStore().get (id::machineBackground).toString(), "stone");
    const auto stone = paintView();
    const auto stonePixel = stone.getPixelAt (corner.x, corner.y);
    EXPECT_NE (stonePixel.getARGB(), wood.getARGB());
    // The opposite corner is read too, so a picture drawn at its own size from the top left would
    // not pass.
    EXPECT_NE (stone.getPixelAt (view->getWidth() - 3, view->getHeight() - 3).getARGB(), tulo::MachineLayout::backgroundFill) << "covering the whole view";
    setBoth (id::machineBackground, "no-such-picture");
    EXPECT_EQ (paintView().getPixelAt (corner.x, corner.y).getARGB(), wood.getARGB()) << "an unknown id shows the table";

    // Repainting an unchanged background rescales nothing again.
    setBoth (id::machineBackground, "stone");
    paintView();
    const auto rebuilds = view->getFaceArt().getBackgroundImageCache().rebuildCount();
    paintView();
    EXPECT_EQ (view->getFaceArt().getBackgroundImageCache().rebuildCount(), rebuilds);
}

TEST_F (MachineViewAppearance, TheStockTableShowsAsItsPictureScaledAtEachSizeAndIsMadeOnlyAsTheSizeChanges)
{
    // The stock picture is not kept whole: each size still shows it scaled to cover the view,
    // compared at the view's margins around the face, and an unchanged size rescales nothing.
    setBoth (id::machineBackground, "wood");
    const auto& table = MachineAssets::machineviewbackground();
    ASSERT_TRUE (table.isValid());
    for (const auto& size : { juce::Point<int> (1280, 800), juce::Point<int> (1000, 900), juce::Point<int> (1600, 600) })
    {
        view->setSize (size.x, size.y);
        const auto shown = paintView();
        // Read after the first paint at this size, which may scale the picture; the second paint
        // must then leave the count as it is.
        const auto rebuilds = view->getFaceArt().getBackgroundImageCache().rebuildCount();
        paintView();
        EXPECT_EQ (view->getFaceArt().getBackgroundImageCache().rebuildCount(), rebuilds) << size.x;

        const auto w = static_cast<float> (size.x), h = static_cast<float> (size.y);
        // The larger ratio makes the picture cover the view with no gap. A 2000 x 1000 picture in
        // a 1000 x 900 view would get max (0.5, 0.9) = 0.9, so 1800 x 900, centred with 400 pixels
        // cut off at either side.
        const auto k = juce::jmax (w / static_cast<float> (table.getWidth()), h / static_cast<float> (table.getHeight()));
        // A cache of its own, so the expected image owes nothing to what the view has already
        // scaled.
        tulo::ui::ScaledImageCache reference;
        juce::Image expected (juce::Image::RGB, size.x, size.y, true);
        {
            juce::Graphics g (expected);
            reference.drawVisiblePart (g, table, juce::Rectangle<float> (table.getWidth() * k, table.getHeight() * k).withCentre ({ w / 2.0f, h / 2.0f }),
                                       { size.x, size.y }, 1.0f);
        }
        // Grown by 4 pixels to keep the comparison clear of the face's edge.
        const auto face = view->getContentContainer().getBoundsInParent().expanded (4);
        auto largest = 0, compared = 0;
        // Every third pixel in both directions is enough to catch a shift or a wrong scale and
        // keeps the loop short.
        for (int y = 0; y < size.y; y += 3)
            for (int x = 0; x < size.x; x += 3)
            {
                if (face.contains (x, y))
                    continue;
                const auto a = shown.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
                ++compared;
            }
        // Without this, a face covering the whole view would leave nothing compared and a largest
        // gap of 0 would pass.
        EXPECT_GT (compared, 100) << size.x;
        EXPECT_LE (largest, 1) << size.x << " x " << size.y;
    }
}

TEST_F (MachineViewAppearance, ACustomTextureCoversTheFaceplateAndStockLeavesItsOwn)
{
    setBoth (id::machineTexture, "stock");
    const auto stock = paintFaceplate();
    const auto id = importTexture (juce::Colour (0xff2040c0));
    // The texture's settings are stored before it is chosen, so the first paint already uses them.
    view->getTextureLibrary()->setTextureSettings (id, { 0, false, 1.0f, 0.0f }, true);
    setBoth (id::machineTexture, id);
    const auto custom = paintFaceplate();
    // Halfway across and 4 pixels below the top edge of the faceplate.
    const auto probe = juce::Point<int> (custom.getWidth() / 2, 4);
    const auto colour = custom.getPixelAt (probe.x, probe.y);
    // The imported colour has blue 192 and red 32. The bounds of 150 and 60 leave room for shading
    // on the face while still telling it from a neutral surface.
    EXPECT_GT (colour.getBlue(), 150) << "the plain blue picture shows on the face";
    EXPECT_LT (colour.getRed(), 60);
    EXPECT_NE (stock.getPixelAt (probe.x, probe.y).getARGB(), colour.getARGB());
    const auto renders = view->getFaceArt().getChromeImageCache().renders;
    paintFaceplate();
    EXPECT_EQ (view->getFaceArt().getChromeImageCache().renders, renders) << "an unchanged texture is not rendered again";
}

TEST_F (MachineViewAppearance, TheSnapshotIsTakenAtTheAskedWidthWithoutTheFaceplatesBackground)
{
    auto& settings = *view->getSettingsView();
    ASSERT_TRUE (static_cast<bool> (settings.getHooks().machineSnapshotProvider));
    // The argument is the wanted width in pixels. The height follows from the machine's 1117 x 839
    // bounds: 839 x 640 / 1117 is about 480.7, so 481.
    const auto shot = settings.getHooks().machineSnapshotProvider (640);
    ASSERT_TRUE (shot.image.isValid());
    EXPECT_EQ (shot.machineBounds, juce::Rectangle<int> (0, 0, 1117, 839));
    EXPECT_EQ (shot.faceBounds, view->getFaceplate()->getBounds());
    EXPECT_EQ (shot.image.getWidth(), 640);
    EXPECT_EQ (shot.image.getHeight(), juce::roundToInt (839 * 640.0 / 1117.0));
    EXPECT_FALSE (view->getFaceplate()->isBackgroundSuppressed()) << "cleared once the picture is taken";

    // The faceplate's texture is left out: where no control covers the face the picture is
    // clear, while a picture of the same face with its background has no clear spot there.
    const auto face = (shot.faceBounds.toFloat() * (640.0f / 1117.0f)).getSmallestIntegerContainer().getIntersection (shot.image.getBounds());
    const auto clearSpots = [&face] (const juce::Image& image)
    {
        auto count = 0;
        for (int y = face.getY(); y < face.getBottom(); y += 4)
            for (int x = face.getX(); x < face.getRight(); x += 4)
                if (image.getPixelAt (x, y).getAlpha() < 0x80)
                    ++count;
        return count;
    };
    // The same area at the same scale through the ordinary component snapshot, so the suppressed
    // background is what sets the two pictures apart.
    const auto whole = view->getContentContainer().createComponentSnapshot ({ 0, 0, 1117, 839 }, true, 640.0f / 1117.0f);
    EXPECT_GT (clearSpots (shot.image), 0);
    EXPECT_EQ (clearSpots (whole), 0);
    // A width of 0 gives an invalid image, which callers have to check for.
    EXPECT_EQ (settings.getHooks().machineSnapshotProvider (0).image.isValid(), false);
}

// Checks that the background reaches every pixel of the view on the first paint and on a repeated
// one, for a newly chosen picture and for a new size.
TEST_F (MachineViewAppearance, AnUnchangedBackgroundHidesTheFillAndAnotherPictureOrSizeShowsWholeAtOnce)
{
    const auto import = [this] (juce::Colour colour)
    {
        // Larger than the view at both sizes used here, and of one colour, so whichever part is
        // shown must have that colour.
        juce::Image picture (juce::Image::RGB, 1600, 1000, true);
        picture.clear (picture.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (picture, out);
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        const auto result = view->getBackgroundLibrary()->importImage (in, "Mine");
        EXPECT_TRUE (result.ok) << result.error;
        return result.id;
    };
    // Painted over whatever the window held before, as a window's backing store is: no pixel
    // of the view may keep it.
    juce::Image frame;
    // Returns how many magenta pixels are left after painting. The frame is kept outside the
    // lambda so that the caller can then sample what was painted.
    const auto paintOverOld = [&]
    {
        frame = juce::Image (juce::Image::RGB, view->getWidth(), view->getHeight(), true);
        frame.clear (frame.getBounds(), juce::Colours::magenta);
        juce::Graphics g (frame);
        view->paint (g);
        return tulo::test::countColour (frame, frame.getBounds(), juce::Colours::magenta.getARGB());
    };
    // The picture resampled to the view: to within rounding.
    const auto near = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 && std::abs (a.getBlue() - b.getBlue()) <= 2; };
    // In the left margin, halfway down the 800 pixel high view.
    const juce::Point<int> left (3, 400);
    for (const auto colour : { juce::Colour (0xff2a6040), juce::Colour (0xff603a2a) })
    {
        setBoth (id::machineBackground, import (colour));
        // Both passes start from a fresh magenta frame, so the second cannot lean on pixels left
        // by the first.
        for (int paint = 0; paint < 2; ++paint) // prepared, then copied unfilled
        {
            EXPECT_EQ (paintOverOld(), 0) << paint;
            EXPECT_TRUE (near (frame.getPixelAt (left.x, left.y), colour)) << paint;
        }
    }
    view->setSize (1000, 700);
    EXPECT_EQ (paintOverOld(), 0) << "a new size";
    // Close to the bottom right corner of the 1000 x 700 view, the part a picture still laid out
    // for another size could miss. The colour is that of the second import, which is still chosen.
    EXPECT_TRUE (near (frame.getPixelAt (996, 696), juce::Colour (0xff603a2a)));
}
