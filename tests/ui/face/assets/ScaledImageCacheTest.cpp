/*
 * Checks the drawing of large pictures through copies prepared at the pixels they will occupy. A
 * size is calculated from bounds, scale and source, the cache builds one copy for it and reuses
 * that copy until size, scale or source changes, and the rebuild counter shows which happened. The
 * prepared-draw tests render the same scene in two ways and compare the frames, allowing small
 * differences where resampling is involved. The test on component scale replaces a global display
 * lookup, which a scoped helper resets afterwards.
 */
#include "ui/face/assets/ScaledImageCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Each call allocates a new pixel block, so two images of equal size and colour still count as
// different sources for the cache.
juce::Image filled (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

/** The display lookup replaced for one test and put back after it. */
struct ScopedDisplayScale
{
    // The rectangle passed to the lookup is ignored, so any area reports the same scale. An empty
    // optional stands for an area without a display.
    explicit ScopedDisplayScale (std::optional<float> scale)
    {
        tulo::ui::setDisplayScaleLookup ([scale] (juce::Rectangle<int>)
                                         { return scale; });
    }
    // Resets to the default and not to an earlier replacement, so these objects must not be
    // nested: the end of the inner one would also undo the outer.
    ~ScopedDisplayScale() { tulo::ui::setDisplayScaleLookup (nullptr); }
};
} // namespace

// The wanted size is the bounds times the scale. If the image has fewer pixels in either
// direction, both sides shrink by one common factor, which keeps the shape of the bounds and not
// that of the image.
TEST (ScaledImageSize, KeepsTheBoundsShapeAndNeverExceedsTheImage)
{
    // In the second case 100 × 100 at scale 2 wants 200 × 200. The image allows 150 / 200 = 0.75
    // across and 80 / 200 = 0.4 down; the smaller factor gives 80 × 80. In the last, 0.2 is raised
    // to 1.
    const struct
    {
        int imageWidth, imageHeight;
        float width, height, scale;
        int expectedWidth, expectedHeight;
    } cases[] = {
        { 4832, 864, 100.0f, 50.0f, 2.0f, 200, 100 }, // plenty of pixels: physical size
        { 150, 80, 100.0f, 100.0f, 2.0f, 80, 80 }, // f = 0.4: shrunk as a whole to the image's height
        { 316, 316, 40.0f, 40.0f, 1.5f, 60, 60 },
        { 10, 10, 0.2f, 0.2f, 1.0f, 1, 1 }, // at least one pixel
    };

    for (const auto& c : cases)
    {
        const auto [w, h] = tulo::ui::fitImageSize (filled (c.imageWidth, c.imageHeight, juce::Colours::red), c.width, c.height, c.scale);
        EXPECT_EQ (w, c.expectedWidth) << c.imageWidth << "x" << c.imageHeight;
        EXPECT_EQ (h, c.expectedHeight) << c.imageWidth << "x" << c.imageHeight;
    }

    // A null image gives the smallest size, 1 × 1, and not zero.
    EXPECT_EQ (tulo::ui::fitImageSize ({}, 100.0f, 50.0f, 2.0f), std::make_pair (1, 1));
}

// The cache holds a single copy, identified by its pixel size and the source's pixel block. The
// counter climbs 1, 2, 3, 4 and then stays, as the last calls either match the copy or draw
// nothing.
TEST (ScaledImageCache, RebuildsOnlyForANewSizeScaleOrPixelData)
{
    const auto image = filled (4832, 864, juce::Colours::green);
    // Larger than the bounds drawn into, so that a spill to the right or below would be seen.
    juce::Image target (juce::Image::ARGB, 120, 60, true);
    juce::Graphics g (target);
    tulo::ui::ScaledImageCache cache;

    // The scale decides the pixels of the copy, 100 × 50 times 2, and not where it lands: the
    // target has no transform, so the copy is drawn back into 100 × 50.
    cache.draw (g, image, { 0.0f, 0.0f, 100.0f, 50.0f }, 2.0f);
    EXPECT_EQ (cache.rebuildCount(), 1);
    EXPECT_EQ (cache.scaledImage().getWidth(), 200);
    EXPECT_EQ (cache.scaledImage().getHeight(), 100);
    EXPECT_EQ (target.getPixelAt (50, 25), juce::Colours::green);
    EXPECT_EQ (target.getPixelAt (110, 55).getAlpha(), 0) << "drawn into the bounds only";

    const juce::Image sharing = image;
    cache.draw (g, sharing, { 0.0f, 0.0f, 100.0f, 50.0f }, 2.0f);
    EXPECT_EQ (cache.rebuildCount(), 1) << "a copy sharing the pixels is the same source";

    // Same size and same colour, but a pixel block of its own: the source is told apart by
    // identity, not by content.
    cache.draw (g, filled (4832, 864, juce::Colours::green), { 0.0f, 0.0f, 100.0f, 50.0f }, 2.0f);
    EXPECT_EQ (cache.rebuildCount(), 2) << "another image of equal size";

    // Going back to the first image rebuilds, since its copy was replaced, and the change to scale
    // 1 rebuilds once more: 2 + 2 = 4.
    cache.draw (g, image, { 0.0f, 0.0f, 100.0f, 50.0f }, 2.0f);
    cache.draw (g, image, { 0.0f, 0.0f, 100.0f, 50.0f }, 1.0f);
    EXPECT_EQ (cache.rebuildCount(), 4);
    EXPECT_EQ (cache.scaledImage().getWidth(), 100);

    // Counted as scale 1, this asks for the copy already held, so nothing is rebuilt.
    cache.draw (g, image, { 0.0f, 0.0f, 100.0f, 50.0f }, -3.0f);
    EXPECT_EQ (cache.rebuildCount(), 4) << "a scale of 0 or less counts as 1";

    // A null image and bounds without width return without touching the prepared copy.
    cache.draw (g, {}, { 0.0f, 0.0f, 100.0f, 50.0f }, 1.0f);
    cache.draw (g, image, { 0.0f, 0.0f, 0.0f, 50.0f }, 1.0f);
    EXPECT_EQ (cache.rebuildCount(), 4) << "nothing to draw";
}

TEST (ScaledImageCache, StretchesASmallerCopyBackToTheBounds)
{
    juce::Image target (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (target);
    tulo::ui::ScaledImageCache cache;
    cache.draw (g, filled (150, 80, juce::Colours::blue), { 0.0f, 0.0f, 100.0f, 100.0f }, 2.0f);

    EXPECT_EQ (cache.scaledImage().getWidth(), 80);
    EXPECT_EQ (cache.scaledImage().getHeight(), 80);
    // The copy is 80 pixels wide and the bounds are 100, so colour at 97 shows that it was
    // stretched and not placed at its own size.
    EXPECT_EQ (target.getPixelAt (2, 2), juce::Colours::blue);
    EXPECT_EQ (target.getPixelAt (97, 97), juce::Colours::blue);
}

// The result is the product of the component transforms, including those of parents, and the
// display's scale: 1.5 × 2 = 3.
TEST (ScaledImageScale, CombinesTransformsWithTheDisplayScale)
{
    juce::Component parent, child;
    parent.setBounds (0, 0, 200, 200);
    parent.addAndMakeVisible (child);
    child.setBounds (10, 10, 50, 50);

    {
        const ScopedDisplayScale display (2.0f);
        EXPECT_FLOAT_EQ (tulo::ui::effectiveScaleFor (child), 2.0f);
        // Set on the parent, while the child is the one asked about. The transform stays in force
        // for the two blocks below.
        parent.setTransform (juce::AffineTransform::scale (1.5f));
        EXPECT_FLOAT_EQ (tulo::ui::effectiveScaleFor (child), 3.0f);
    }
    {
        // Without a display its factor counts as 1, which leaves the parent's 1.5.
        const ScopedDisplayScale noDisplay (std::nullopt);
        EXPECT_FLOAT_EQ (tulo::ui::effectiveScaleFor (child), 1.5f);
    }
    {
        // 1.5 × 0 = 0 cannot be used for sizing a copy, so the answer becomes 1.
        const ScopedDisplayScale broken (0.0f);
        EXPECT_FLOAT_EQ (tulo::ui::effectiveScaleFor (child), 1.0f) << "a scale that is not positive reports 1";
    }
}

TEST (ScaledImageCache, AVisiblePartIsPreparedAtItsPixelsAndAgainAtANewScale)
{
    // A picture twice the view's width, centred over it: left quarter red, the middle half
    // green and blue, the right quarter red; the view shows the green and blue halves.
    juce::Image picture (juce::Image::RGB, 400, 100, true);
    picture.clear ({ 0, 0, 400, 100 }, juce::Colours::red);
    picture.clear ({ 100, 0, 100, 100 }, juce::Colours::green);
    picture.clear ({ 200, 0, 100, 100 }, juce::Colours::blue);
    // Shifts the picture 100 to the left, so view column x shows picture column x + 100. The
    // view's 0 to 200 is therefore the picture's 100 to 300, and no red may appear.
    const juce::Rectangle<float> covered (-100.0f, 0.0f, 400.0f, 100.0f);
    const juce::Rectangle<int> view (0, 0, 200, 100);
    tulo::ui::ScaledImageCache cache;

    // Scale 1 comes twice with 2 in between. The copy for the first was replaced by then, so the
    // third pass has to prepare it anew, which makes 3 rebuilds.
    for (const auto scale : { 1.0f, 2.0f, 1.0f })
    {
        // The frame has the device pixels of the view: 200 × 100 at scale 1 and 400 × 200 at scale
        // 2.
        juce::Image frame (juce::Image::RGB, juce::roundToInt (200 * scale), juce::roundToInt (100 * scale), true);
        {
            juce::Graphics g (frame);
            g.addTransform (juce::AffineTransform::scale (scale));
            cache.drawVisiblePart (g, picture, covered, view, scale);
        }
        EXPECT_EQ (cache.scaledImage().getWidth(), frame.getWidth()) << "the view's pixels, not the picture's";
        EXPECT_EQ (cache.scaledImage().getHeight(), frame.getHeight());
        // Turns view coordinates into frame pixels, so 95 is read at 190 when the scale is 2. The
        // sampled columns stay 5 units away from the colour seam at 100 and from the view's edges.
        const auto s = [scale] (int v)
        { return juce::roundToInt (static_cast<float> (v) * scale); };
        EXPECT_EQ (frame.getPixelAt (s (5), s (50)), juce::Colours::green) << scale;
        EXPECT_EQ (frame.getPixelAt (s (95), s (50)), juce::Colours::green) << scale;
        EXPECT_EQ (frame.getPixelAt (s (105), s (50)), juce::Colours::blue) << scale;
        EXPECT_EQ (frame.getPixelAt (s (195), s (50)), juce::Colours::blue) << scale;
    }
    EXPECT_EQ (cache.rebuildCount(), 3) << "prepared again at each change of scale";

    // Scale 1 was the last one prepared, so this fourth draw finds its copy ready.
    juce::Image frame (juce::Image::RGB, 200, 100, true);
    juce::Graphics g (frame);
    cache.drawVisiblePart (g, picture, covered, view, 1.0f);
    EXPECT_EQ (cache.rebuildCount(), 3) << "an unchanged frame draws what was prepared";
}

TEST (ScaledImageCache, AnOpaquePartShowsNothingOfTheMemoryItIsPreparedIn)
{
    // The resampler leaves the last pixels of a copy partly uncovered; what lay in the memory
    // before must not show there. Freeing a block of the copy's size that was filled bright
    // makes the next one of that size likely to reuse it.
    constexpr int width = 1000, height = 900;
    for (int i = 0; i < 2; ++i)
        filled (width, height, juce::Colours::magenta);
    juce::Image picture (juce::Image::RGB, 2816, 1536, true);
    picture.clear (picture.getBounds(), juce::Colour (0xff404040));
    // The larger ratio makes the picture cover the view: 900 / 1536 = 0.5859 against 1000 / 2816 =
    // 0.3551. The picture becomes 1650 × 900, and centring leaves 325 hidden on either side.
    const auto k = juce::jmax (width / 2816.0f, height / 1536.0f);
    const auto covered = juce::Rectangle<float> (2816.0f * k, 1536.0f * k).withCentre ({ width / 2.0f, height / 2.0f });

    for (const auto scale : { 1.0f, 1.25f })
    {
        {
            // Has the format and size of the copy about to be prepared, for example 1250 × 1125 at
            // scale 1.25. It is filled with magenta and freed at the end of this block.
            juce::Image leftover (juce::Image::RGB, juce::roundToInt (width * scale), juce::roundToInt (height * scale), false);
            leftover.clear (leftover.getBounds(), juce::Colours::magenta);
        }
        tulo::ui::ScaledImageCache cache;
        juce::Image frame (juce::Image::RGB, width, height, true);
        juce::Graphics g (frame);
        cache.drawVisiblePart (g, picture, covered, { width, height }, scale);
        const auto& copy = cache.scaledImage();
        // The edges a partly covered pixel can lie on: grey throughout, no tint from before.
        auto tint = 0, level = 0;
        // Keeps the worst values seen. Grey has equal channels, so any gap between them is tint
        // from elsewhere; level is the distance from the picture's own 0x40.
        const auto look = [&] (int x, int y)
        {
            const auto c = copy.getPixelAt (x, y);
            tint = std::max ({ tint, std::abs (c.getRed() - c.getGreen()), std::abs (c.getBlue() - c.getGreen()) });
            level = std::max (level, std::abs (c.getGreen() - 0x40));
        };
        for (int y = 0; y < copy.getHeight(); ++y)
        {
            look (0, y);
            look (copy.getWidth() - 1, y);
        }
        for (int x = 0; x < copy.getWidth(); ++x)
        {
            look (x, 0);
            look (x, copy.getHeight() - 1);
        }
        EXPECT_EQ (tint, 0) << "at scale " << scale;
        // One step is allowed for rounding in the resampler, whereas the tint above must be
        // exactly zero.
        EXPECT_LE (level, 1) << "at scale " << scale;
    }
}

TEST (ScaledImagePreparedDraw, CopiesAPictureAtItsPixelsAsTheTransformedDrawWouldShowIt)
{
    // A smooth picture, as the face's photographs and blurred textures are, drawn where a
    // scaled face puts it: at a fractional corner through the face's scale.
    struct Case
    {
        float scale;
        juce::Rectangle<float> bounds;
    };
    const Case cases[] = {
        { 1.0f, { 10.0f, 8.0f, 120.0f, 90.0f } },
        { 1.0f, { 10.4f, 8.6f, 120.0f, 90.0f } },
        { 0.81f, { 13.3f, 7.7f, 150.0f, 110.0f } },
        { 1.25f, { 5.5f, 9.25f, 100.0f, 80.0f } },
        { 1.5f, { 3.1f, 4.9f, 90.0f, 70.0f } },
        { 2.0f, { 6.3f, 2.2f, 70.0f, 60.0f } },
        { 0.6327f, { 21.7f, 15.1f, 230.0f, 170.0f } },
    };
    for (const auto& c : cases)
    {
        // The picture is created at the pixels its bounds cover on the device: 230 × 0.6327 =
        // 145.5 becomes 146, and 170 × 0.6327 = 107.6 becomes 108.
        const auto pw = juce::roundToInt (c.bounds.getWidth() * c.scale), ph = juce::roundToInt (c.bounds.getHeight() * c.scale);
        juce::Image picture (juce::Image::ARGB, pw, ph, true);
        {
            juce::Graphics g (picture);
            // The channels rise by 112 over the diagonal, less than one step per pixel, so placing
            // the copy on whole pixels changes the colours hardly at all.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff304050), 0.0f, 0.0f, juce::Colour (0xffa0b0c0), static_cast<float> (pw),
                                                     static_cast<float> (ph), false));
            g.fillAll();
        }
        juce::Image expected (juce::Image::RGB, 200, 160, true), actual (juce::Image::RGB, 200, 160, true);
        // Both frames start from the same colour, so pixels that neither draw touches compare as
        // equal.
        for (auto* image : { &expected, &actual })
            image->clear (image->getBounds(), juce::Colour (0xff102030));
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (picture, c.bounds, juce::RectanglePlacement::stretchToFit);
        }
        {
            juce::Graphics g (actual);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            tulo::ui::drawPreparedImage (g, picture, c.bounds);
            g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 1.0f / c.scale, 1.0f / c.scale)); // the caller's state is back
        }

        // Inside, the copy is the resampled draw to within rounding; its edge lands on the
        // nearest whole pixels, and nothing further out is touched.
        const auto device = c.bounds * c.scale;
        // For the first case the device area runs from 10 to 130 across. Columns 12 to 127 are
        // compared for colour, those before 9 or from 131 on must match exactly, and the strips
        // between are left out because edge coverage may differ there.
        const auto inside = device.reduced (1.0f).getSmallestIntegerContainer().reduced (1);
        const auto around = device.getSmallestIntegerContainer().expanded (1);
        int widest = 0, outside = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
            {
                const auto a = expected.getPixelAt (x, y), b = actual.getPixelAt (x, y);
                // The largest gap of the three channels is taken, so an error in one is not
                // averaged away.
                const auto gap = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
                if (inside.contains (x, y))
                    widest = juce::jmax (widest, gap);
                else if (! around.contains (x, y) && ! (x == 0 && y == 0))
                    outside += gap != 0 ? 1 : 0;
            }
        EXPECT_LE (widest, 2) << c.scale << " " << c.bounds.toString();
        EXPECT_EQ (outside, 0) << c.scale << " " << c.bounds.toString();
        // A Graphics starts out with black, so the one-pixel fill after the draw must have
        // replaced the background here. That is why the count of outside pixels skips (0, 0).
        EXPECT_NE (actual.getPixelAt (0, 0), juce::Colour (0xff102030));
    }
}

// At scale 2 the bounds cover 10 to 70 by 10 to 50 on the device, 60 × 40 pixels for a picture of
// 30 × 20. Copied unstretched it would end at 40 by 30, and the sample at (68, 48) would stay
// black.
TEST (ScaledImagePreparedDraw, APictureNotAtTheDrawnPixelsIsStretchedOverItsBounds)
{
    // Half the pixels the bounds cover: stretched, as before, not copied at half the size.
    const auto picture = filled (30, 20, juce::Colours::white);
    juce::Image frame (juce::Image::RGB, 100, 80, true);
    {
        juce::Graphics g (frame);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        tulo::ui::drawPreparedImage (g, picture, { 5.0f, 5.0f, 30.0f, 20.0f });
    }
    EXPECT_EQ (frame.getPixelAt (15, 15), juce::Colours::white);
    EXPECT_EQ (frame.getPixelAt (68, 48), juce::Colours::white);
    EXPECT_EQ (frame.getPixelAt (72, 52), juce::Colours::black);
}

TEST (ScaledImagePreparedDraw, ASmallDirtyAreaShowsWhatTheWholePictureShowsThere)
{
    // A meter's dirty area over its strip's picture: only that part is handed to the
    // renderer, and inside the clip the pixels are those of the whole picture's copy.
    struct Case
    {
        float scale;
        juce::Rectangle<float> bounds;
        juce::Rectangle<int> clip;
    };
    // The clips lie within the picture, across its edges, around all of it and, in the last case,
    // wholly beside it: the picture ends at 130 by 98 and the clip starts at 150 by 120.
    const Case cases[] = {
        { 1.0f, { 10.0f, 8.0f, 120.0f, 90.0f }, { 40, 30, 12, 50 } },
        { 1.0f, { 10.4f, 8.6f, 120.0f, 90.0f }, { 9, 7, 30, 20 } },
        { 1.25f, { 5.5f, 9.25f, 100.0f, 80.0f }, { 50, 20, 7, 33 } },
        { 1.5f, { 3.1f, 4.9f, 90.0f, 70.0f }, { 80, 60, 40, 40 } },
        { 2.0f, { 6.3f, 2.2f, 70.0f, 60.0f }, { 0, 0, 200, 160 } },
        { 0.81f, { 13.3f, 7.7f, 150.0f, 110.0f }, { 100, 90, 3, 3 } },
        { 1.0f, { 10.0f, 8.0f, 120.0f, 90.0f }, { 150, 120, 10, 10 } },
    };
    for (const auto& c : cases)
    {
        const auto pw = juce::roundToInt (c.bounds.getWidth() * c.scale), ph = juce::roundToInt (c.bounds.getHeight() * c.scale);
        juce::Image picture (juce::Image::ARGB, pw, ph, true);
        // Each channel changes from pixel to pixel and wraps at 256, so a copy shifted by a single
        // pixel would differ, unlike with a plain or smooth picture.
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                picture.setPixelAt (x, y, juce::Colour (static_cast<juce::uint8> (x * 7), static_cast<juce::uint8> (y * 5), static_cast<juce::uint8> ((x + y) * 3)));
        juce::Image whole (juce::Image::RGB, 200, 160, true), clipped (juce::Image::RGB, 200, 160, true);
        {
            juce::Graphics g (whole);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            tulo::ui::drawPreparedImage (g, picture, c.bounds);
        }
        {
            juce::Graphics g (clipped);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            // Applied after the transform, so the clip is given in the caller's units and is
            // scaled along with the picture.
            g.reduceClipRegion (c.clip);
            tulo::ui::drawPreparedImage (g, picture, c.bounds);
        }
        // The device pixels touched by the clip, rounded outwards. For 50, 20, 7, 33 at 1.25 that
        // is 62.5 to 71.25 across, hence columns 62 to 71.
        const auto shown = (c.clip.toFloat() * c.scale).getSmallestIntegerContainer();
        int differing = 0, outside = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const auto a = whole.getPixelAt (x, y), b = clipped.getPixelAt (x, y);
                // The outermost ring of the clip is not judged, since a fractional clip edge may
                // cover those pixels partly. Inside it the frames must agree, and beyond the clip
                // nothing may be drawn.
                if (shown.reduced (1).contains (x, y))
                    differing += a != b ? 1 : 0;
                else if (! shown.contains (x, y))
                    outside += b != juce::Colours::black ? 1 : 0;
            }
        EXPECT_EQ (differing, 0) << c.scale << " " << c.bounds.toString() << " " << c.clip.toString();
        EXPECT_EQ (outside, 0) << c.scale << " " << c.bounds.toString() << " " << c.clip.toString();
    }

    // The cache's copy at its own pixels, through a clip, likewise.
    const auto art = filled (300, 200, juce::Colours::orange);
    for (const auto& clip : { juce::Rectangle<int> (20, 30, 10, 40), juce::Rectangle<int> (0, 0, 300, 200), juce::Rectangle<int> (295, 195, 20, 20) })
    {
        tulo::ui::ScaledImageCache cache;
        juce::Image frame (juce::Image::RGB, 300, 200, true);
        juce::Graphics g (frame);
        g.reduceClipRegion (clip);
        cache.drawVisiblePart (g, art, { 0.0f, 0.0f, 300.0f, 200.0f }, { 0, 0, 300, 200 }, 1.0f);
        // The last clip reaches past the frame: 295 to 315 is cut to 295 to 300, which keeps the
        // corner samples within the image.
        const auto inside = clip.getIntersection (frame.getBounds());
        EXPECT_EQ (frame.getPixelAt (inside.getX(), inside.getY()), juce::Colours::orange) << clip.toString();
        EXPECT_EQ (frame.getPixelAt (inside.getRight() - 1, inside.getBottom() - 1), juce::Colours::orange) << clip.toString();
        // A clip that starts at column 0 has no pixel to its left to look at.
        if (inside.getX() > 0)
        {
            EXPECT_EQ (frame.getPixelAt (inside.getX() - 1, inside.getY()), juce::Colours::black) << clip.toString();
        }
    }
}

TEST (ScaledImagePreparedDraw, APictureWithItsOpaqueMiddleApartDrawsAsThePictureWhole)
{
    // A key's picture: clear corners, a soft edge, an opaque middle.
    juce::Image picture (juce::Image::ARGB, 120, 80, true);
    {
        juce::Graphics g (picture);
        // Half-transparent, and 3 pixels wider on each side than the opaque fill drawn over it, so
        // a soft border remains around the middle.
        g.setColour (juce::Colour (0x80203040));
        g.fillRoundedRectangle (0.0f, 0.0f, 120.0f, 80.0f, 14.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc03020), 0.0f, 0.0f, juce::Colour (0xff30c0a0), 120.0f, 80.0f, false));
        g.fillRoundedRectangle (3.0f, 3.0f, 114.0f, 74.0f, 11.0f);
    }
    const auto interior = tulo::ui::opaqueInteriorOf (picture);
    ASSERT_FALSE (interior.pixels.isNull());
    EXPECT_FALSE (interior.pixels.hasAlphaChannel());
    // The opaque fill measures 114 × 74 with rounded corners. Demanding more than 100 × 60 makes
    // sure that a useful part was found and not just a sliver.
    EXPECT_GT (interior.area.getWidth() * interior.area.getHeight(), 100 * 60);
    // A resampled copy's partly covered last column and row leave it all but those.
    auto resampled = filled (180, 800, juce::Colour (0xff405060));
    resampled.clear ({ 179, 0, 1, 800 }, juce::Colour (0x80203040));
    resampled.clear ({ 0, 799, 180, 1 }, juce::Colour (0x80203040));
    // One translucent column and one row are given up, which leaves 179 × 799.
    EXPECT_EQ (tulo::ui::opaqueInteriorOf (resampled).area, juce::Rectangle<int> (0, 0, 179, 799));

    for (const auto scale : { 1.0f, 2.0f, 1.5f })
        for (const auto corner : { juce::Point<float> (10.0f, 8.0f), juce::Point<float> (10.4f, 8.6f) })
        {
            // Dividing by the scale makes the picture cover its own 120 × 80 pixels in each round,
            // whole or fractional corner alike.
            const juce::Rectangle<float> bounds (corner.x, corner.y, 120.0f / scale, 80.0f / scale);
            juce::Image whole (juce::Image::RGB, 200, 160, true), split (juce::Image::RGB, 200, 160, true);
            for (auto* frame : { &whole, &split })
            {
                juce::Graphics g (*frame);
                // A background that varies shows through the soft edge, so a border pixel blended
                // twice or left out would change the result.
                g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f, juce::Colours::navy, 200.0f, 160.0f, false));
                g.fillAll();
                g.addTransform (juce::AffineTransform::scale (scale));
                if (frame == &whole)
                    tulo::ui::drawPreparedImage (g, picture, bounds);
                else
                    tulo::ui::drawPreparedImage (g, picture, interior, bounds);
            }
            int differing = 0;
            for (int y = 0; y < whole.getHeight(); ++y)
                for (int x = 0; x < whole.getWidth(); ++x)
                    differing += whole.getPixelAt (x, y) != split.getPixelAt (x, y) ? 1 : 0;
            // No tolerance here: drawing the opaque middle apart must give exactly the pixels of
            // the single draw.
            EXPECT_EQ (differing, 0) << scale << " " << corner.toString();
        }

    // What a layer under the copy may leave out: only the copy's opaque pixels, and nothing
    // once the next draw would prepare another copy.
    tulo::ui::ScaledImageCache cache;
    const juce::Rectangle<float> bounds (10.0f, 10.0f, 120.0f, 80.0f);
    EXPECT_TRUE (cache.opaqueAreaOf (picture, bounds, 1.0f).isEmpty()) << "nothing prepared yet";
    // Starts fully transparent, so an alpha of 0xff inside the reported area can only come from
    // the cache's draw.
    juce::Image frame (juce::Image::ARGB, 200, 160, true);
    {
        juce::Graphics g (frame);
        cache.draw (g, picture, bounds, 1.0f);
    }
    // The answer is in the coordinates of the bounds, which equal the frame's pixels here as there
    // is no transform and the scale is 1.
    const auto covered = cache.opaqueAreaOf (picture, bounds, 1.0f);
    ASSERT_FALSE (covered.isEmpty());
    EXPECT_TRUE (bounds.contains (covered.toFloat()));
    for (int y = covered.getY(); y < covered.getBottom(); ++y)
        for (int x = covered.getX(); x < covered.getRight(); ++x)
            ASSERT_EQ (frame.getPixelAt (x, y).getAlpha(), 0xff) << x << " " << y;
    // The area is reported just for the copy in hand. A different width, scale or pixel block
    // means that the next draw prepares another, so a layer below must not be left out on its
    // account.
    EXPECT_TRUE (cache.opaqueAreaOf (picture, bounds.withWidth (60.0f), 1.0f).isEmpty()) << "another size";
    EXPECT_TRUE (cache.opaqueAreaOf (picture, bounds, 0.5f).isEmpty()) << "another scale";
    EXPECT_TRUE (cache.opaqueAreaOf (picture.createCopy(), bounds, 1.0f).isEmpty()) << "another picture";
}
