/*
 * Checks how a picture from a custom image library is cropped or tiled, blurred, dimmed, cached
 * and drawn. The helpers paint pictures with known colours at known places, so a test can work out
 * which colour a rendered pixel should have. Renderings are compared with a tolerance where
 * resampling may shift a level, and exactly where two paths must agree. The cache tests read its
 * public render counter to tell a kept rendering from a fresh one. The drawing test goes through a
 * real library on disk, made by a fixture that writes its files before opening it.
 */
#include "ui/dialogs/LibraryImage.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tulo::test
{
namespace
{
    // The image starts with uninitialised memory, which is fine because the clear that follows
    // overwrites every pixel.
    juce::Image filled (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
        image.clear (image.getBounds(), colour);
        return image;
    }

    /** Three bands across: red, green over the middle half, blue. */
    juce::Image bands (int w, int h)
    {
        // For a width of 300, red keeps 0 to 74, green covers 75 to 224 and blue 225 to 299. Blue
        // takes whatever is left after 3 * w / 4, so no red column remains at the right when the
        // width does not divide by four: at width 10 it starts at 7 and is 3 wide.
        auto image = filled (w, h, juce::Colours::red);
        image.clear ({ w / 4, 0, w / 2, h }, juce::Colours::lime);
        image.clear ({ 3 * w / 4, 0, w - 3 * w / 4, h }, juce::Colours::blue);
        return image;
    }

    /** A picture with detail everywhere, so blurs show. */
    juce::Image checker (int w, int h)
    {
        // The cells are 7 by 5 pixels, so a blur of even a pixel or two changes the picture along
        // both axes.
        auto image = filled (w, h, juce::Colours::black);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (((x / 7) + (y / 5)) % 2 == 0)
                    image.setPixelAt (x, y, juce::Colour (230, 200, 40));
        return image;
    }

    // Sizes are compared first, so the loops read inside both pictures. The match is exact and
    // includes alpha.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    /** Resampling may round a flat colour by a step or two. */
    ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected)
    {
        // The channels are bytes but subtract as int, so a difference may be negative before
        // std::abs. The largest of the three decides, and alpha is not compared.
        const auto off = std::max ({ std::abs (actual.getRed() - expected.getRed()), std::abs (actual.getGreen() - expected.getGreen()),
                                     std::abs (actual.getBlue() - expected.getBlue()) });
        if (off <= 3)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
    }

    // The parameters run blur then brightness, the reverse of the order in the braces, so
    // plainStyle (0.2f) means a blur of 0.2 at full brightness. The leading 0 is the cover fit;
    // the tiling test sets 1 instead.
    LibraryImageStyle plainStyle (float blur = 0.0f, float brightness = 1.0f)
    {
        return { 0, false, brightness, blur };
    }

    // Puts a picture into software memory with four bytes a pixel, so two renderings can be
    // compared whatever format each came in.
    juce::Image asArgb (const juce::Image& image) { return juce::SoftwareImageType().convert (image.convertedToFormat (juce::Image::ARGB)); }

    /** A texture library with one custom image of its own in a temporary folder. */
    struct LibraryFixture
    {
        LibraryFixture()
        {
            // Both files must be in place before the library is made from the folder. The picture
            // is written as PNG, which is lossless, so the bands keep their exact colours under
            // the .jpg name.
            folder = createUniqueTemporaryFolder ("tulo-textures");
            juce::FileOutputStream out (folder.getChildFile ("custom-1.jpg"));
            juce::PNGImageFormat().writeImageToStream (bands (300, 150), out);
            // The stream is still open when the library is made below, so buffered bytes have to
            // reach the disk here.
            out.flush();
            folder.getChildFile ("textures.json")
                .replaceWithText (R"([{"id":"custom-1","name":"Bands","file":"custom-1.jpg","fit":"cover","textured":false,"brightness":1,"blur":0}])");
            library = CustomImageLibrary::makeTextureLibrary (folder);
        }
        ~LibraryFixture() { folder.deleteRecursively(); }

        // The folder is removed in the destructor body, before the members themselves are
        // destroyed.
        juce::File folder;
        std::unique_ptr<CustomImageLibrary> library;
    };
} // namespace

TEST (LibraryImage, CoverCropsTheMiddleOfTheSourceAndTileRepeatsIt)
{
    // A square target takes a 500 by 500 crop of the 1000 by 500 source. The green band spans 250
    // to 750, exactly that crop, so samples near both edges would show red or blue if the crop
    // were off centre.
    const auto cover = renderLibraryImage (bands (1000, 500), 200, 200, 1.0f, plainStyle());
    ASSERT_EQ (cover.getBounds(), (juce::Rectangle<int> (0, 0, 200, 200)));
    // The 500-wide crop from x 250 is the green band alone.
    for (const auto x : { 3, 100, 196 })
        EXPECT_TRUE (near (cover.getPixelAt (x, 100), juce::Colours::lime)) << x;

    LibraryImageStyle tile = plainStyle();
    tile.fit = 1;
    const auto tiled = renderLibraryImage (bands (40, 20), 200, 50, 2.0f, tile);
    // Tiles of 80 pixels at scale 2: each begins red and has its green band at 20..60.
    for (const auto x : { 5, 85, 165 })
        EXPECT_TRUE (near (tiled.getPixelAt (x, 10), juce::Colours::red)) << x;
    // 120 is 40 pixels into the second tile, inside its green band, and 45 is 5 pixels into the
    // second row of 40-pixel-high tiles. The point therefore proves repetition both across and
    // down.
    EXPECT_TRUE (near (tiled.getPixelAt (120, 45), juce::Colours::lime));

    // The crop is again pure green, so the blur has nothing to mix and only brightness shows: 255
    // * 0.5 is about 127.
    const auto opaque = renderLibraryImage (bands (100, 50).convertedToFormat (juce::Image::RGB), 40, 40, 1.0f, plainStyle (0.5f, 0.5f));
    EXPECT_FALSE (opaque.hasAlphaChannel()) << "an opaque picture is drawn by copying, not blending";
    EXPECT_TRUE (near (opaque.getPixelAt (20, 20), juce::Colour (0, 127, 0)));
    // An invalid source or a zero width gives back an invalid image, which callers can test with
    // isValid.
    EXPECT_FALSE (renderLibraryImage ({}, 10, 10, 1.0f, plainStyle()).isValid());
    EXPECT_FALSE (renderLibraryImage (bands (10, 10), 0, 10, 1.0f, plainStyle()).isValid());
}

TEST (LibraryImage, LargeBlursRunDownscaledAndSmallOnesDirect)
{
    struct Case
    {
        float blur;
        // Read in the order radius, width, height, halfWidth: the radius at full size, the size
        // the blur runs at, and the reach of the box there.
        LibraryBlurPlan plan;
    };
    // A blur of 0.5 plans a radius of 10 and 0.1 a radius of 2, so 3.0 would reach 60 if it were
    // not held at 20. The larger the radius, the smaller the working picture: radius 10 runs at
    // 320 of 800 pixels, radius 20 at 160. NaN plans the same as no blur.
    const Case cases[] = {
        { 0.5f, { 10, 320, 240, 2 } },
        { 0.1f, { 2, 800, 600, 1 } },
        { 0.0f, { 0, 800, 600, 0 } },
        { std::nanf (""), { 0, 800, 600, 0 } },
        { 3.0f, { 20, 160, 120, 2 } },
    };
    for (const auto& c : cases)
    {
        const auto plan = planLibraryBlur (800, 600, c.blur);
        EXPECT_EQ (plan.radius, c.plan.radius) << c.blur;
        EXPECT_EQ (plan.width, c.plan.width) << c.blur;
        EXPECT_EQ (plan.height, c.plan.height) << c.blur;
        EXPECT_EQ (plan.halfWidth, c.plan.halfWidth) << c.blur;
    }

    // The rendering is that plan: the sharp picture blurred at 320 x 240 and scaled back, or
    // blurred in place.
    const auto source = checker (800, 600);
    const auto sharp = asArgb (renderLibraryImage (source, 800, 600, 1.0f, plainStyle()));
    // These steps repeat by hand what the 0.5 row plans. Ten pixels at a width of 800 are four at
    // 320, hence the 4 given to boxBlurImage, twice the planned halfWidth of 2. The comparison is
    // exact, so the order and the resampling quality must match the renderer's.
    auto small = asArgb (sharp.rescaled (320, 240, juce::Graphics::highResamplingQuality));
    boxBlurImage (small, 4);
    const auto expectedLarge = asArgb (small.rescaled (800, 600, juce::Graphics::highResamplingQuality));
    EXPECT_TRUE (samePixels (asArgb (renderLibraryImage (source, 800, 600, 1.0f, plainStyle (0.5f))), expectedLarge));

    // Copying a juce::Image shares its pixels, so without createCopy the blur would also change
    // sharp and the last check would compare a picture with itself.
    auto direct = sharp.createCopy();
    boxBlurImage (direct, 2);
    EXPECT_TRUE (samePixels (asArgb (renderLibraryImage (source, 800, 600, 1.0f, plainStyle (0.1f))), direct));
    // Guards the check above: a blur that did nothing would otherwise pass on both sides.
    EXPECT_FALSE (samePixels (direct, sharp));
}

TEST (LibraryImage, ALargeBlurScaledUpMatchesTheFrameworksResamplerByRegion)
{
    // The window sizes and blurs a user meets, each against the framework's own high-quality
    // scaling of the same small blurred picture. The sources share the window's shape, so
    // the crop is the whole picture, scaled straight to the size the blur runs at. Each
    // rendering must give the same pixels: the framework's own scaled copy of an opaque
    // picture lays its last column over memory it never cleared.
    struct Case
    {
        int w, h;
        float blur;
        bool opaque;
    };
    const Case cases[] = {
        { 1920, 1080, 1.0f, true },
        { 1280, 800, 0.5f, false },
        { 801, 457, 0.3f, true },
        { 300, 200, 1.0f, false },
    };
    for (const auto& c : cases)
    {
        auto source = checker (c.w / 2, c.h / 2);
        if (c.opaque)
            source = source.convertedToFormat (juce::Image::RGB);
        const auto plan = planLibraryBlur (c.w, c.h, c.blur);
        // Keeps each case among the large blurs, since the reference below is built by blurring a
        // reduced picture. A blur of 0.3 gives a radius of 6.
        ASSERT_GE (plan.radius, 5) << c.w;

        // Starts transparent because the drawing blends onto it. The inner scope ends the Graphics
        // before the blur touches the pixels.
        juce::Image small (juce::Image::ARGB, plan.width, plan.height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (small);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            // Each axis has its own factor, so the picture fills the planned size even when
            // rounding makes the two differ slightly.
            g.drawImageTransformed (source, juce::AffineTransform::scale (static_cast<float> (plan.width) / static_cast<float> (source.getWidth()),
                                                                          static_cast<float> (plan.height) / static_cast<float> (source.getHeight())));
        }
        boxBlurImage (small, 4);
        // An opaque case is turned to RGB before scaling, so the framework resamples the same kind
        // of picture as the renderer was given.
        const auto expected = asArgb ((c.opaque ? small.convertedToFormat (juce::Image::RGB) : small).rescaled (c.w, c.h, juce::Graphics::highResamplingQuality));
        const auto rendered = renderLibraryImage (source, c.w, c.h, 1.0f, plainStyle (c.blur));
        {
            // Memory handed back full of other pixels, then the same rendering again.
            juce::Image litter (juce::Image::RGB, c.w, c.h, false, juce::SoftwareImageType());
            litter.clear (litter.getBounds(), juce::Colours::white);
        }
        EXPECT_TRUE (samePixels (renderLibraryImage (source, c.w, c.h, 1.0f, plainStyle (c.blur)), rendered)) << c.w;
        EXPECT_EQ (rendered.hasAlphaChannel(), ! c.opaque) << c.w;
        const auto actual = asArgb (rendered);
        ASSERT_EQ (actual.getBounds(), expected.getBounds()) << c.w;

        // Eight by eight regions: each region's mean level and its largest step per channel.
        const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);
        // The two measures catch different errors. Signed differences cancel in the mean, so it
        // shows a region that is lighter or darker overall, while the largest single step shows a
        // misplaced pixel that a mean would hide.
        double worstMean = 0.0;
        int worstPixel = 0;
        for (int ry = 0; ry < 8; ++ry)
            for (int rx = 0; rx < 8; ++rx)
            {
                long long sum = 0, count = 0;
                // Multiplying before dividing makes neighbouring regions share a boundary, so odd
                // sizes are covered without gaps or overlaps. At a height of 457 the first region
                // has rows 0 to 56 and the last 399 to 456.
                for (int y = ry * c.h / 8; y < (ry + 1) * c.h / 8; ++y)
                    for (int x = rx * c.w / 8; x < (rx + 1) * c.w / 8; ++x)
                        for (int byte = 0; byte < 4; ++byte)
                        {
                            const auto d = a.getPixelPointer (x, y)[byte] - e.getPixelPointer (x, y)[byte];
                            sum += d;
                            ++count;
                            worstPixel = std::max (worstPixel, std::abs (d));
                        }
                worstMean = std::max (worstMean, std::abs (static_cast<double> (sum) / static_cast<double> (count)));
            }
        // In the 1920 by 1080 case a region holds 240 * 135 * 4 = 129600 bytes, so the signed
        // differences may add up to 6480 at most.
        EXPECT_LE (worstMean, 0.05) << c.w << " x " << c.h;
        // The framework lays an opaque picture's last column over pixels it never cleared.
        EXPECT_LE (worstPixel, 2) << c.w << " x " << c.h;
    }
}

TEST (LibraryImage, TheBoxBlurIsARoundedMeanWithTheEndsRepeated)
{
    // One byte of interest per 4-byte pixel; the other three stay zero.
    const auto blurred = [] (std::vector<int> values, int n)
    {
        std::vector<juce::uint8> pixels (values.size() * 4, 0);
        for (size_t i = 0; i < values.size(); ++i)
            pixels[4 * i + 1] = static_cast<juce::uint8> (values[i]);
        // The 4 is the distance in bytes from one pixel to the next, and n is how far the box
        // reaches to each side, so the mean is over 2 * n + 1 pixels.
        boxBlurLine (pixels.data(), static_cast<int> (values.size()), 4, n);
        std::vector<int> out;
        // Adding the three other bytes makes any value that leaked into a neighbouring channel
        // show up in the result.
        for (size_t i = 0; i < values.size(); ++i)
            out.push_back (pixels[4 * i + 1] + pixels[4 * i] + pixels[4 * i + 2] + pixels[4 * i + 3]);
        return out;
    };
    EXPECT_EQ (blurred ({ 0, 0, 90, 0, 0 }, 1), (std::vector<int> { 0, 30, 30, 30, 0 }));
    EXPECT_EQ (blurred ({ 90, 0, 0 }, 1), (std::vector<int> { 60, 30, 0 })) << "the first pixel counts twice at the start";
    // With n added to the sum before dividing, the first pixel is (1 + 1 + 0 + 1) / 3 = 1 and the
    // second (1 + 0 + 0 + 1) / 3 = 0.
    EXPECT_EQ (blurred ({ 1, 0 }, 1), (std::vector<int> { 1, 0 })) << "(2 + 1) / 3 rounds to 1";
    // The last pixel repeats beyond the end: its box of five holds 250 three times, 750 / 5 = 150.
    // One step left it counts twice, giving 100, and two steps left once, giving 50.
    EXPECT_EQ (blurred ({ 0, 0, 0, 0, 250 }, 2), (std::vector<int> { 0, 0, 50, 100, 150 }));

    auto untouched = checker (20, 20);
    const auto before = untouched.createCopy();
    boxBlurImage (untouched, 0);
    EXPECT_TRUE (samePixels (untouched, before));
}

TEST (LibraryImage, BrightnessScalesTheColourChannelsAndKeepsAlpha)
{
    // Source and target have the same size and the colour is flat, so exact equality can be asked
    // for. Brightness is held to the range 0 to 1: 1.2 leaves 200 as it is instead of making it
    // 240, and -1 gives black that is still opaque.
    const auto source = filled (50, 50, juce::Colour (200, 100, 50));
    const auto half = renderLibraryImage (source, 50, 50, 1.0f, plainStyle (0.0f, 0.5f));
    EXPECT_EQ (half.getPixelAt (25, 25), juce::Colour (100, 50, 25));
    EXPECT_EQ (renderLibraryImage (source, 50, 50, 1.0f, plainStyle (0.0f, 1.2f)).getPixelAt (25, 25), juce::Colour (200, 100, 50));
    EXPECT_EQ (renderLibraryImage (source, 50, 50, 1.0f, plainStyle (0.0f, -1.0f)).getPixelAt (25, 25), juce::Colour (0, 0, 0));
}

TEST (LibraryImage, TheCacheRendersOnlyWhenItsKeyChanges)
{
    LibraryImageCache cache;
    const auto source = bands (100, 50);
    const auto first = cache.get ("custom-1", source, 40, 20, 1.0f, plainStyle());
    EXPECT_EQ (cache.renders, 1);
    // Equality of juce::Image compares the shared pixel data and not its contents, so this holds
    // only if the kept rendering itself comes back.
    EXPECT_EQ (cache.get ("custom-1", source, 40, 20, 1.0f, plainStyle()), first) << "a hit hands back the same rendering";
    EXPECT_EQ (cache.renders, 1);

    cache.get ("custom-1", source, 40, 20, 2.0f, plainStyle());
    EXPECT_EQ (cache.renders, 2) << "another display scale";
    cache.get ("custom-1", source, 40, 20, 2.0f, plainStyle (0.2f));
    EXPECT_EQ (cache.renders, 3) << "another style";
    // The copy has identical pixels but is another image object, so the source is matched by
    // identity.
    cache.get ("custom-1", source.createCopy(), 40, 20, 2.0f, plainStyle (0.2f));
    EXPECT_EQ (cache.renders, 4) << "another source image";
    // NaN is unequal even to itself, so both calls render and the count goes from 4 to 6.
    cache.get ("custom-1", source, 40, 20, 2.0f, plainStyle (std::nanf ("")));
    cache.get ("custom-1", source, 40, 20, 2.0f, plainStyle (std::nanf ("")));
    EXPECT_EQ (cache.renders, 6) << "a NaN never matches";
}

TEST (LibraryImage, DrawingFollowsTheSelectionAndTheDisplayScale)
{
    LibraryFixture f;
    LibraryImageCache cache;
    juce::Image target (juce::Image::ARGB, 400, 200, true, juce::SoftwareImageType());
    {
        juce::Graphics g (target);
        EXPECT_TRUE (drawLibraryImage (g, { 0, 0, 400, 200 }, *f.library, cache, "custom-1"));
        EXPECT_TRUE (drawLibraryImage (g, { 0, 0, 400, 200 }, *f.library, cache, "custom-1"));
    }
    EXPECT_EQ (cache.renders, 1) << "an unchanged layer draws its kept rendering";
    EXPECT_EQ (cache.pixelWidth, 400);
    // The 300 by 150 picture has the target's shape, so nothing is cropped: red covers 0 to 99 and
    // green 100 to 299.
    EXPECT_TRUE (near (target.getPixelAt (200, 100), juce::Colours::lime));
    EXPECT_TRUE (near (target.getPixelAt (20, 100), juce::Colours::red));

    {
        // Twice the pixels per unit, as on a high-density display.
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        // 200 units at scale 2 are the same 400 pixels as before, yet it renders again because the
        // scale is part of the key.
        EXPECT_TRUE (drawLibraryImage (g, { 0, 0, 200, 100 }, *f.library, cache, "custom-1"));
    }
    EXPECT_EQ (cache.renders, 2);
    EXPECT_EQ (cache.pixelWidth, 400);
    EXPECT_FLOAT_EQ (cache.scale, 2.0f);

    juce::Graphics g (target);
    // Besides returning false, this empties the cache, so the rendering of the earlier choice is
    // not kept.
    EXPECT_FALSE (drawLibraryImage (g, { 0, 0, 400, 200 }, *f.library, cache, "stock")) << "the default entry is the caller's to draw";
    EXPECT_TRUE (cache.id.isEmpty());
    EXPECT_FALSE (cache.rendered.isValid());
    // An unknown id and an area without width are refused in the same way, leaving the drawing to
    // the caller.
    EXPECT_FALSE (drawLibraryImage (g, { 0, 0, 400, 200 }, *f.library, cache, "custom-gone"));
    EXPECT_FALSE (drawLibraryImage (g, { 0, 0, 0, 200 }, *f.library, cache, "custom-1"));
}
} // namespace tulo::test
