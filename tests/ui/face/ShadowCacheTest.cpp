/*
 * Checks how ShadowCache packs its key, finds the light's direction, and renders, reuses and
 * shares shadow images. Most tests pass in a drawing function that counts its calls, so a cached
 * draw is one that leaves the count alone. Where pixels matter the cache draws into a real image;
 * elsewhere a recording context notes which image was drawn and where. That context keeps a clip
 * and an origin but drops transforms, so it stands for drawing at 1:1.
 */
#include "ui/face/ShadowCache.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <limits>

namespace tulo::test
{
namespace
{
    using tulo::ui::ShadowCache;

    /** A drawing context that only records the images handed to it, so a test sees what the
        cache draws without the renderer's own work. */
    struct RecordingContext final : juce::LowLevelGraphicsContext
    {
        bool isVectorDevice() const override { return false; }
        // Origins add up, and the clip is held in absolute coordinates. Rectangles coming in are
        // therefore shifted by the origin, and getClipBounds shifts the clip back.
        void setOrigin (juce::Point<int> o) override { origin += o; }
        void addTransform (const juce::AffineTransform&) override {}
        float getPhysicalPixelScaleFactor() override { return 1.0f; }
        bool clipToRectangle (const juce::Rectangle<int>& r) override
        {
            clip = clip.getIntersection (r + origin);
            return ! clip.isEmpty();
        }
        bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
        void excludeClipRectangle (const juce::Rectangle<int>&) override {}
        void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
        void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
        bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return clip.intersects (r + origin); }
        juce::Rectangle<int> getClipBounds() const override { return clip - origin; }
        bool isClipEmpty() const override { return clip.isEmpty(); }
        // States are not stacked here, so a change of clip or origin lasts as long as the context.
        void saveState() override {}
        void restoreState() override {}
        void beginTransparencyLayer (float) override {}
        void endTransparencyLayer() override {}
        void setFill (const juce::FillType&) override {}
        void setOpacity (float) override {}
        void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
        void fillRect (const juce::Rectangle<int>&, bool) override {}
        void fillRect (const juce::Rectangle<float>&) override {}
        void fillRectList (const juce::RectangleList<float>&) override {}
        void fillPath (const juce::Path&, const juce::AffineTransform&) override {}
        void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
        {
            ++draws;
            // A bare pointer used to compare identity. It does not keep the pixels alive, so the
            // image must still exist when a test compares it.
            lastImage = image.getPixelData();
            lastAt = juce::Point<float> (t.getTranslationX(), t.getTranslationY()) + origin.toFloat();
        }
        void drawLine (const juce::Line<float>&) override {}
        void setFont (const juce::Font& f) override { font = f; }
        const juce::Font& getFont() override { return font; }
        void drawGlyph (int, const juce::AffineTransform&) override {}

        juce::Rectangle<int> clip { 0, 0, 400, 400 };
        juce::Point<int> origin;
        juce::Font font;
        int draws = 0;
        juce::ImagePixelData* lastImage = nullptr;
        juce::Point<float> lastAt;
    };
} // namespace

TEST (ShadowCache, TheKeyPacksSizeOffsetsAndStyleAndClampsTheOffsets)
{
    // Width fills bits 0 to 15, height 16 to 31, the x offset 32 to 39, the y offset 40 to 47 and
    // the style 48 to 55. Offsets are stored with 128 added, so -3 becomes 125 and 9 becomes 137.
    const auto expected = std::uint64_t { 100 } | (std::uint64_t { 40 } << 16) | (std::uint64_t { 125 } << 32)
                          | (std::uint64_t { 137 } << 40) | (std::uint64_t { 1 } << 48);
    EXPECT_EQ (ShadowCache::packShadowKey (100, 40, -3, 9, 1), expected);
    // Only the low bits survive: 0x10064 keeps 0x64, which is 100, 0x20028 keeps 40 and the style
    // 0x101 keeps 1.
    EXPECT_EQ (ShadowCache::packShadowKey (0x10064, 0x20028, -3, 9, 0x101), expected) << "sizes and style are truncated";

    EXPECT_EQ (ShadowCache::packShadowKey (10, 10, 130, 0, 0), ShadowCache::packShadowKey (10, 10, 200, 0, 0));
    EXPECT_EQ (ShadowCache::packShadowKey (10, 10, 0, -130, 0), ShadowCache::packShadowKey (10, 10, 0, -200, 0));
    // 126 and 127 must still differ, so clamping begins no earlier than the end of the range.
    EXPECT_NE (ShadowCache::packShadowKey (10, 10, 126, 0, 0), ShadowCache::packShadowKey (10, 10, 127, 0, 0));
    // The offset has to be clamped before 128 is added, as the largest int would overflow the
    // other way round.
    EXPECT_EQ (ShadowCache::packShadowKey (10, 10, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0),
               ShadowCache::packShadowKey (10, 10, 127, -128, 0));
    // Even with all fields full the top byte stays clear.
    EXPECT_EQ (ShadowCache::packShadowKey (0xffff, 0xffff, 500, 500, 0xff) >> 56, 0u);
    // Offsets of -128 are stored as 0, so this real key packs to plain 0. The empty mark must be
    // some other value, or a cache could take this key for having no image.
    EXPECT_NE (ShadowCache::packShadowKey (0, 0, -128, -128, 0), ShadowCache::emptyKey);
}

TEST (ShadowCache, TheLightSitsLeftOfTheWindowAndAControlAloneIsLitFromAbove)
{
    juce::Component alone;
    alone.setSize (50, 50);
    // With no parent there is no window to place the light in, so the direction falls back to
    // straight down.
    EXPECT_EQ (ShadowCache::lightDirection (alone, { 25.0f, 25.0f }), juce::Point<float> (0.0f, 1.0f));

    juce::Component window, panel, control;
    window.setSize (1000, 400);
    panel.setBounds (50, 50, 600, 300);
    control.setBounds (50, 50, 50, 50);
    window.addChildComponent (panel);
    panel.addChildComponent (control);

    // (25, 25) lies at (125, 125) in the window; the light at (-150, 140).
    const auto d = ShadowCache::lightDirection (control, { 25.0f, 25.0f });
    // The vector runs from the light to the point: 125 + 150 = 275 across and 125 - 140 = -15
    // down. Dividing by the length makes it a unit vector.
    const auto length = std::hypot (275.0f, -15.0f);
    EXPECT_NEAR (d.x, 275.0f / length, 1.0e-5f);
    EXPECT_NEAR (d.y, -15.0f / length, 1.0e-5f);

    // At the light itself there is no direction to speak of: straight down.
    EXPECT_EQ (ShadowCache::lightDirection (control, { -250.0f, 40.0f }), juce::Point<float> (0.0f, 1.0f));
    // This point is (-150, 240) in the window, exactly 100 below the light.
    const auto below = ShadowCache::lightDirection (control, { -250.0f, 140.0f });
    EXPECT_NEAR (below.y, 1.0f, 1.0e-5f);
}

TEST (ShadowCache, RendersOnceAndAgainOnlyWhenTheKeyOrSizeChanges)
{
    ShadowCache cache;
    int renders = 0;
    const auto draw = [&renders] (juce::Graphics& g)
    {
        ++renders;
        g.setColour (juce::Colours::black);
        g.fillRect (0, 0, 20, 10); // the control's own area
    };

    juce::Image target (juce::Image::ARGB, 60, 60, true);
    {
        juce::Graphics g (target);
        g.setOrigin ({ 20, 20 });
        // The image is the control plus the margin on both sides: 20 + 2 x 4 = 28 by 10 + 2 x 4 =
        // 18. The drawing function still works from the control's own corner.
        cache.render (g, 20, 10, 4, ShadowCache::packShadowKey (20, 10, 0, 0, 0), draw);
    }
    EXPECT_EQ (renders, 1);
    EXPECT_EQ (cache.image().getWidth(), 28);
    EXPECT_EQ (cache.image().getHeight(), 18);
    // The margin lies outside the control: the fill lands on the control's area only.
    EXPECT_EQ (target.getPixelAt (20, 20), juce::Colours::black);
    EXPECT_EQ (target.getPixelAt (39, 29), juce::Colours::black);
    // The control covers x 20 to 39 and y 20 to 29, so this pixel and the next lie just outside
    // it, in the margin.
    EXPECT_EQ (target.getPixelAt (19, 20).getAlpha(), 0);
    EXPECT_EQ (target.getPixelAt (40, 30).getAlpha(), 0);

    RecordingContext context;
    juce::Graphics g (context);
    const auto key = ShadowCache::packShadowKey (20, 10, 0, 0, 0);
    cache.render (g, 20, 10, 4, key, draw);
    EXPECT_EQ (renders, 1) << "same key and size: drawn from the cache";
    // The image starts one margin up and left of the control's origin, so that its inner part
    // lands on the control.
    EXPECT_EQ (context.lastAt, juce::Point<float> (-4.0f, -4.0f));

    cache.render (g, 20, 10, 4, ShadowCache::packShadowKey (20, 10, 1, 0, 0), draw);
    EXPECT_EQ (renders, 2) << "another offset";
    // The margin is not part of the key. The key is the same as before, so the cache must also
    // compare the image size, now 32 x 22.
    cache.render (g, 20, 10, 6, cache.key(), draw);
    EXPECT_EQ (renders, 3) << "another margin makes another image size";

    // Remembered to show that a call with an empty or negative size leaves the cache as it was,
    // with neither key nor image replaced.
    const auto keptKey = cache.key();
    const auto* kept = cache.image().getPixelData();
    const auto drawsBefore = context.draws;
    cache.render (g, 0, 10, 6, ShadowCache::packShadowKey (0, 10, 0, 0, 0), draw);
    cache.render (g, 20, -1, 6, ShadowCache::packShadowKey (20, -1, 0, 0, 0), draw);
    EXPECT_EQ (renders, 3) << "no shadow for an empty control";
    EXPECT_EQ (context.draws, drawsBefore);
    EXPECT_EQ (cache.key(), keptKey);
    EXPECT_EQ (cache.image().getPixelData(), kept);

    context.clip = {};
    // Key and size match the cached image, so the empty clip is the one thing that can stop this
    // draw.
    cache.render (g, 20, 10, 6, keptKey, draw);
    EXPECT_EQ (context.draws, drawsBefore) << "nothing drawn into an empty clip";
}

TEST (ShadowCache, ALayerWithAnOpaqueMiddleAndAClearMarginLandsAsItsOwnPixels)
{
    // A key's shadow and body in one layer: clear at the margin, soft around the body, opaque
    // inside its rounded corners.
    const auto draw = [] (juce::Graphics& g)
    {
        juce::Path body;
        body.addRoundedRectangle (0.0f, 0.0f, 60.0f, 40.0f, 8.0f);
        // The shadow reaches about 6 + 2 to the right and 6 + 3 downwards, which fits in the
        // margin of 12 used below.
        juce::DropShadow (juce::Colour (0x90000100), 6, { 2, 3 }).drawForPath (g, body);
        g.setColour (juce::Colour (0xffc03020));
        g.fillPath (body);
    };
    const auto background = [] (juce::Graphics& g, int width, int height)
    {
        // The gradient gives the ground a different colour from place to place, so a wrongly
        // blended or shifted layer does not go unnoticed.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff204060), 0.0f, 0.0f, juce::Colour (0xffe0d0a0), (float) width, (float) height, false));
        g.fillAll();
    };
    for (const auto scale : { 1, 2 })
    {
        const auto width = 120 * scale, height = 100 * scale;
        juce::Image cachedFrame (juce::Image::RGB, width, height, true);
        ShadowCache cache;
        // Each pass repaints the background first, so the frame compared below holds the result of
        // the second, copied pass.
        for (int paint = 0; paint < 2; ++paint) // rendered, then copied
        {
            juce::Graphics g (cachedFrame);
            background (g, width, height);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            // Set after the scale, so the 30 is in unscaled units. Less the margin of 12, the
            // layer's corner lies at 18, which is where the plain frame puts it.
            g.setOrigin ({ 30, 30 });
            cache.render (g, 60, 40, 12, ShadowCache::packShadowKey (60, 40, 2, 3, 0), draw);
        }

        // The same layer made by hand: 60 + 2 x 12 = 84 by 40 + 2 x 12 = 64, times the scale.
        juce::Image layer (juce::Image::ARGB, 84 * scale, 64 * scale, true);
        {
            juce::Graphics lg (layer);
            lg.addTransform (juce::AffineTransform::scale ((float) scale));
            lg.setOrigin ({ 12, 12 });
            draw (lg);
        }
        juce::Image plainFrame (juce::Image::RGB, width, height, true);
        {
            juce::Graphics g (plainFrame);
            background (g, width, height);
            // This context has no scale transform, so the position is multiplied out and the layer
            // is copied pixel for pixel.
            g.drawImageAt (layer, 18 * scale, 18 * scale);
        }
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differing += cachedFrame.getPixelAt (x, y) != plainFrame.getPixelAt (x, y) ? 1 : 0;
        // No tolerance: copying from the cache has to blend exactly like drawing the layer as an
        // ordinary image.
        EXPECT_EQ (differing, 0) << "at " << scale << "x";
        EXPECT_EQ (cachedFrame.getPixelAt (60 * scale, 50 * scale), juce::Colour (0xffc03020)) << "the body's middle";
    }
}

TEST (ShadowCache, PackingAKeyAndACachedRenderAllocateNothing)
{
    ShadowCache cache;
    int renders = 0;
    const auto draw = [&renders] (juce::Graphics& g)
    {
        ++renders;
        g.fillAll (juce::Colours::black);
    };
    RecordingContext context;
    juce::Graphics g (context);
    // The first render makes the image and may allocate, so it comes before the counter is
    // created.
    cache.render (g, 30, 30, 8, ShadowCache::packShadowKey (30, 30, 2, 5, 0), draw);

    std::uint64_t sum = 0;
    AllocationCounter counter;
    for (int i = 0; i < 1000; ++i)
    {
        // The arguments change on each turn, and pass through clamping and truncation as well. The
        // sum is used afterwards so that the packing cannot be dropped as unused work.
        sum += ShadowCache::packShadowKey (30 + i, 30, i - 500, 5, i);
        cache.render (g, 30, 30, 8, ShadowCache::packShadowKey (30, 30, 2, 5, 0), draw);
    }
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_NE (sum, 0u);
    EXPECT_EQ (renders, 1);
    // The first draw plus 1000 from the loop: a cached render still has to draw.
    EXPECT_EQ (context.draws, 1001);
    EXPECT_EQ (context.lastImage, cache.image().getPixelData());
}

TEST (ShadowCache, LikeControlsShareOneSharedShadowAndAnotherPictureOrPlaceDrawsItsOwn)
{
    int renders = 0;
    const auto draw = [&renders] (juce::Graphics& g)
    {
        ++renders;
        g.setColour (juce::Colours::black);
        g.fillRect (0, 0, 20, 10);
    };
    // Both pictures are the same size and equally clear, so they differ in identity alone. Both
    // live to the end of the test, which keeps their pixel data apart.
    const juce::Image picture (juce::Image::ARGB, 8, 8, true), other (juce::Image::ARGB, 8, 8, true);
    const juce::Rectangle<float> area { 0.0f, 0.0f, 20.0f, 10.0f };
    const auto key = ShadowCache::packShadowKey (20, 10, 2, 3, 1);

    RecordingContext context;
    juce::Graphics g (context);
    ShadowCache first, second, moved, redrawn;
    first.renderShared (g, 20, 10, 4, key, picture, area, draw);
    // The second cache has not rendered before, yet the same size, margin, key, picture and area
    // let it take the existing image without calling the drawing function.
    second.renderShared (g, 20, 10, 4, key, picture, area, draw);
    EXPECT_EQ (renders, 1) << "the second control takes the first one's shadow";
    EXPECT_EQ (second.image().getPixelData(), first.image().getPixelData());
    EXPECT_EQ (context.lastImage, first.image().getPixelData());
    second.renderShared (g, 20, 10, 4, key, picture, area, draw);
    EXPECT_EQ (renders, 1);

    // The shadow key is unchanged here. A shift of the picture's area by one pixel is enough to
    // need a shadow of its own.
    moved.renderShared (g, 20, 10, 4, key, picture, area.translated (1.0f, 0.0f), draw);
    EXPECT_EQ (renders, 2) << "drawn elsewhere in the control";
    redrawn.renderShared (g, 20, 10, 4, key, other, area, draw);
    EXPECT_EQ (renders, 3) << "drawn from another picture";
    // The x offset goes from 2 to 3 in a cache that already holds an image, so that image must be
    // replaced.
    redrawn.renderShared (g, 20, 10, 4, ShadowCache::packShadowKey (20, 10, 3, 3, 1), other, area, draw);
    EXPECT_EQ (renders, 4) << "cast another way";
    EXPECT_NE (redrawn.image().getPixelData(), first.image().getPixelData());
}
} // namespace tulo::test
