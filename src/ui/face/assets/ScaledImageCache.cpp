/*
 * Keeps a copy of a picture at the pixel size it is shown at, so that repeated paints can copy
 * pixels instead of resampling. A draw first compares the wanted size and source with those of the
 * kept copy, rebuilds it on a difference, and then hands it to the prepared drawing functions.
 * Those place it pixel for pixel when its size matches the physical scale and stretch it
 * otherwise. Copies without transparency are stored as RGB, and an opaque rectangle inside a
 * transparent one is split off, so that less of the picture needs blending. A second route
 * prepares only the visible part of a large picture.
 */
#include "ScaledImageCache.h"

#include <algorithm>
#include <cmath>

namespace tulo::ui
{
namespace
{
    // Handed out by reference so that the setter can replace the one lookup the whole process
    // shares; it is created on first use.
    DisplayScaleLookup& displayScaleLookup()
    {
        static DisplayScaleLookup lookup;
        return lookup;
    }

    std::optional<float> displayScaleFor (juce::Rectangle<int> screenArea)
    {
        // An installed lookup has the last word: when it returns no scale, the desktop's displays
        // are not asked.
        if (const auto& lookup = displayScaleLookup())
            return lookup (screenArea);

        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenArea))
            return static_cast<float> (display->scale);
        return std::nullopt;
    }

    int nearestAtLeastOne (float value)
    {
        return juce::jmax (1, static_cast<int> (std::nearbyint (value)));
    }

    /** The pixels of an image copied at `scale` pixels per unit from `origin` that the clip
        shows, a pixel to spare: the renderer builds its coverage over the whole image it is
        handed, so a small dirty area over a large picture is handed only its part. */
    juce::Rectangle<int> pixelsTheClipShows (const juce::Graphics& g, const juce::Image& image, juce::Point<float> origin, float scale)
    {
        // With the origin at x 10 and scale 2, a clip from x 20 to 30 shows pixels 20 to 40,
        // widened to 19 to 41 and then cut to the image.
        const auto clip = g.getClipBounds().toFloat();
        return ((clip - origin) * scale).getSmallestIntegerContainer().expanded (1).getIntersection (image.getBounds());
    }
} // namespace

// Replaces the lookup for every later scale query in the process; an empty one brings back the
// desktop's own displays.
void setDisplayScaleLookup (DisplayScaleLookup lookup)
{
    displayScaleLookup() = std::move (lookup);
}

// Physical pixels per unit of the component: its own approximate scale times that of the display
// it is on, so 1.5 on a display at 2 gives 3. With no display scale the first factor stands alone,
// and a result that is not positive becomes 1, which keeps later divisions valid.
float effectiveScaleFor (const juce::Component& component)
{
    auto scale = juce::Component::getApproximateScaleFactorForComponent (&component);
    if (const auto displayScale = displayScaleFor (component.getScreenBounds()))
        scale *= *displayScale;
    return scale > 0.0f ? scale : 1.0f;
}

std::pair<int, int> fitImageSize (const juce::Image& image, float width, float height, float scale)
{
    return fitSize (image.isNull() ? juce::Rectangle<int>() : image.getBounds(), width, height, scale);
}

std::pair<int, int> fitSize (juce::Rectangle<int> imageSize, float width, float height, float scale)
{
    const auto imageWidth = static_cast<float> (imageSize.getWidth());
    const auto imageHeight = static_cast<float> (imageSize.getHeight());
    const auto a = width * scale, b = height * scale;
    const auto f = juce::jmin (imageHeight / juce::jmax (b, 1.0f), imageWidth / juce::jmax (a, 1.0f), 1.0f);
    return { nearestAtLeastOne (a * f), nearestAtLeastOne (b * f) };
}

// Gives an RGB copy only when each alpha byte is 0xff, since RGB needs no blending. Otherwise the
// same image comes back, sharing its pixels, and the scan ends at the first pixel that is not
// opaque.
juce::Image withoutUnusedAlpha (const juce::Image& image)
{
    // A single channel image is a mask drawn in the fill's colour: never a picture to copy.
    if (image.isNull() || image.getFormat() != juce::Image::ARGB)
        return image;
    {
        // The inner scope ends this pixel access before the conversion reads the image.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < pixels.height; ++y)
        {
            const auto* line = pixels.getLinePointer (y);
            for (int x = 0; x < pixels.width; ++x)
                if (line[x * pixels.pixelStride + juce::PixelARGB::indexA] != 0xff)
                    return image;
        }
    }
    return image.convertedToFormat (juce::Image::RGB);
}

// The smallest rectangle holding every pixel with some alpha; the whole image when it has no alpha
// channel, and empty when all of it is clear.
juce::Rectangle<int> nonTransparentArea (const juce::Image& image)
{
    if (image.isNull() || ! image.hasAlphaChannel())
        return image.getBounds();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // In a single channel image the one byte of a pixel is its alpha.
    const auto alphaIndex = image.getFormat() == juce::Image::ARGB ? juce::PixelARGB::indexA : 0;
    int left = pixels.width, right = -1, top = pixels.height, bottom = -1;
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* line = pixels.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x)
            if (line[x * pixels.pixelStride + alphaIndex] != 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                // Rows are visited from the top down, so the latest hit is the lowest.
                bottom = y;
            }
    }
    // The right and bottom edges are exclusive: a lone pixel at 3, 5 gives left 3, right 4, top 5
    // and bottom 6.
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

// Finds a fully opaque rectangle around the picture's centre and returns it as an RGB copy with
// its place in the picture. It grows a cross from the centre pixel and then shrinks the box
// spanned by its arms until no clear pixel is left. The result is a good fit rather than the
// largest possible one, and is empty when the centre itself is not opaque.
OpaqueInterior opaqueInteriorOf (const juce::Image& picture)
{
    // Smaller than this, the saved clip and the second draw cost more than the blend they save.
    constexpr int worthKeepingApart = 32 * 32;
    if (picture.isNull() || picture.getFormat() != juce::Image::ARGB || picture.getWidth() * picture.getHeight() < worthKeepingApart)
        return {};
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    const auto opaque = [&pixels] (int x, int y)
    { return pixels.getLinePointer (y)[x * pixels.pixelStride + juce::PixelARGB::indexA] == 0xff; };
    const auto cx = pixels.width / 2, cy = pixels.height / 2;
    if (! opaque (cx, cy))
        return {};
    // Right and bottom are exclusive from the start, so the box begins as the single centre pixel.
    auto left = cx, right = cx + 1, top = cy, bottom = cy + 1;
    while (left > 0 && opaque (left - 1, cy))
        --left;
    while (right < pixels.width && opaque (right, cy))
        ++right;
    while (top > 0 && opaque (cx, top - 1))
        --top;
    while (bottom < pixels.height && opaque (cx, bottom))
        ++bottom;
    const auto allOpaque = [&opaque] (juce::Rectangle<int> r)
    {
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (! opaque (x, y))
                    return false;
        return true;
    };
    const auto lineIsOpaque = [&opaque] (int x0, int y0, int dx, int dy, int count)
    {
        for (int i = 0; i < count; ++i)
            if (! opaque (x0 + i * dx, y0 + i * dy))
                return false;
        return true;
    };
    // Rounded corners and a partly covered last row cut into the box the cross spans: move in
    // the side along which a clear pixel lies that gives up the fewest pixels, and if a hole is
    // left inside once every side is opaque, shrink the box all round.
    auto box = juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
    // Each pass either ends the search or makes the box smaller, so the loop finishes at the
    // latest with an empty box.
    while (! box.isEmpty())
    {
        const auto w = box.getWidth(), h = box.getHeight();
        const bool topClear = ! lineIsOpaque (box.getX(), box.getY(), 1, 0, w);
        const bool bottomClear = ! lineIsOpaque (box.getX(), box.getBottom() - 1, 1, 0, w);
        const bool leftClear = ! lineIsOpaque (box.getX(), box.getY(), 0, 1, h);
        const bool rightClear = ! lineIsOpaque (box.getRight() - 1, box.getY(), 0, 1, h);
        if (! (topClear || bottomClear || leftClear || rightClear))
        {
            // The costly scan of the whole box runs only once its four sides are opaque.
            if (allOpaque (box))
                break;
            box = box.reduced (1);
            continue;
        }
        // Dropping a column gives up h pixels and dropping a row gives up w. In a box 40 wide and
        // 30 high with clear pixels on the left and the top, the column goes first, for 30 pixels
        // against 40. When only one direction has clear pixels, that one is trimmed whatever it
        // costs.
        if ((leftClear || rightClear) && (h <= w || ! (topClear || bottomClear)))
            box = leftClear ? box.withTrimmedLeft (1) : box.withTrimmedRight (1);
        else
            box = topClear ? box.withTrimmedTop (1) : box.withTrimmedBottom (1);
    }
    // The box may have shrunk below the limit: 40 by 20 is 800 pixels, under 1024, and is dropped.
    if (box.getWidth() * box.getHeight() < worthKeepingApart)
        return {};
    return { picture.getClippedImage (box).convertedToFormat (juce::Image::RGB), box };
}

// Draws the opaque interior first and then the rest of the picture around it, so that only the
// rest is blended. This needs a whole-number physical scale from 1 to 16 and a picture within one
// pixel of its size on screen; in other cases the picture is drawn in one piece by the overload
// without an interior.
void drawPreparedImage (juce::Graphics& g, const juce::Image& image, const OpaqueInterior& interior, juce::Rectangle<float> bounds)
{
    const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (interior.pixels.isNull() || image.isNull() || bounds.isEmpty() || ! (s >= 1.0f && s <= 16.0f) || s != std::floor (s)
        || std::abs (bounds.getWidth() * s - static_cast<float> (image.getWidth())) > 1.0f
        || std::abs (bounds.getHeight() * s - static_cast<float> (image.getHeight())) > 1.0f)
        return drawPreparedImage (g, image, bounds);
    if (g.isClipEmpty())
        return;
    // The interior lands on the same whole pixels as it does in the picture: offset from the
    // picture's rounded corner by whole pixels. The clip left out is inside it, at a whole-number
    // scale on whole pixels too, so every pixel comes from one copy or the other.
    const auto& a = interior.area;
    // The interior's area is in picture pixels and is divided by the scale to get units: an area
    // starting at pixel 10 lies 5 units in at scale 2.
    const juce::Rectangle<float> at (bounds.getX() + static_cast<float> (a.getX()) / s, bounds.getY() + static_cast<float> (a.getY()) / s,
                                     static_cast<float> (a.getWidth()) / s, static_cast<float> (a.getHeight()) / s);
    // Drawn before its area is taken out of the clip, which would otherwise hide it as well.
    drawPreparedImage (g, interior.pixels, at);
    // The clip is cut in whole units, so the area is rounded inwards: 2.5 to 20 becomes 3 to 20.
    // The strip left over is drawn twice with the same opaque pixels.
    const auto inside = juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::ceil (at.getX())), static_cast<int> (std::ceil (at.getY())),
                                                                  static_cast<int> (std::floor (at.getRight())), static_cast<int> (std::floor (at.getBottom())));
    if (inside.isEmpty())
        return drawPreparedImage (g, image, bounds);
    // Puts the clip back on return, so the excluded area does not affect what the caller draws
    // next.
    const juce::Graphics::ScopedSaveState saved (g);
    g.excludeClipRegion (inside);
    drawPreparedImage (g, image, bounds);
}

// Copies the picture pixel for pixel when its size is within one pixel of the bounds at the
// physical scale, and stretches it otherwise. A copy 200 wide fits bounds of 100 at scale 2, but
// at scale 1.5 it is 50 pixels off and is stretched.
void drawPreparedImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> bounds)
{
    if (image.isNull() || bounds.isEmpty())
        return;
    const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto w = static_cast<float> (image.getWidth()), h = static_cast<float> (image.getHeight());
    if (! (s > 0.0f) || ! std::isfinite (s) || std::abs (bounds.getWidth() * s - w) > 1.0f || std::abs (bounds.getHeight() * s - h) > 1.0f)
    {
        g.drawImage (image, bounds, juce::RectanglePlacement::stretchToFit);
        return;
    }
    // Scaled by exactly the inverse of the physical scale, the whole transform is a translation,
    // which the renderer copies; the low quality only lets it round a fractional corner.
    const auto part = pixelsTheClipShows (g, image, bounds.getPosition(), s);
    if (part.isEmpty())
        return;
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // The part shares the picture's pixels. Its offset is put back in picture pixels before
    // scaling: a part from pixel 40 at scale 2, in bounds at x 10, lands at 40 / 2 + 10 = 30.
    g.drawImageTransformed (part == image.getBounds() ? image : image.getClippedImage (part),
                            juce::AffineTransform::translation (static_cast<float> (part.getX()), static_cast<float> (part.getY()))
                                .scaled (1.0f / s)
                                .translated (bounds.getX(), bounds.getY()));
}

void ScaledImageCache::draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> bounds, float scale)
{
    if (image.isNull() || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    if (scale <= 0.0f)
        scale = 1.0f;

    const auto [w, h] = fitImageSize (image, bounds.getWidth(), bounds.getHeight(), scale);
    // The source is recognised by its pixel storage, not by its content, so a picture edited in
    // place keeps its old copy. Holding the source also keeps that storage alive, so its address
    // cannot pass to another picture.
    if (scaled.isNull() || width != w || height != h || source.getPixelData() != image.getPixelData())
    {
        source = image;
        width = w;
        height = h;
        scaled = withoutUnusedAlpha (image.rescaled (w, h, juce::Graphics::highResamplingQuality));
        // Taken from the finished copy, since its area is measured in that copy's pixels; it must
        // be renewed along with it.
        interior = opaqueInteriorOf (scaled);
        ++rebuilds;
    }

    // An empty clip skips only the drawing; the copy has been prepared by now.
    if (! g.isClipEmpty())
        drawPreparedImage (g, scaled, interior, bounds);
}

// The area, in the units of the bounds, that the kept copy covers with opaque pixels, for a caller
// that wants to know what lies hidden beneath. It prepares nothing: without a copy of this image
// at this size the answer is empty.
juce::Rectangle<int> ScaledImageCache::opaqueAreaOf (const juce::Image& image, juce::Rectangle<float> bounds, float scale) const
{
    if (scaled.isNull() || image.isNull() || bounds.isEmpty() || source.getPixelData() != image.getPixelData())
        return {};
    const auto [w, h] = fitImageSize (image, bounds.getWidth(), bounds.getHeight(), scale > 0.0f ? scale : 1.0f);
    if (w != width || h != height)
        return {};
    const auto a = scaled.hasAlphaChannel() ? interior.area : scaled.getBounds();
    if (a.isEmpty())
        return {};
    // Two logical pixels in from the opaque part's edge: a copy drawn stretched reads only
    // opaque pixels there too.
    const auto sx = bounds.getWidth() / static_cast<float> (scaled.getWidth()), sy = bounds.getHeight() / static_cast<float> (scaled.getHeight());
    // The near edges round up and the far edges down, so the answer stays inside. With bounds from
    // x 10, 100 wide, a copy of 200 pixels and an opaque part from 20 to 180, the edges 20 and 100
    // become 22 and 98.
    const auto left = static_cast<int> (std::ceil (bounds.getX() + static_cast<float> (a.getX()) * sx)) + 2;
    const auto top = static_cast<int> (std::ceil (bounds.getY() + static_cast<float> (a.getY()) * sy)) + 2;
    const auto right = static_cast<int> (std::floor (bounds.getX() + static_cast<float> (a.getRight()) * sx)) - 2;
    const auto bottom = static_cast<int> (std::floor (bounds.getY() + static_cast<float> (a.getBottom()) * sy)) - 2;
    return right > left && bottom > top ? juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom) : juce::Rectangle<int>();
}

// Works as draw does, but for a picture that a function makes at the exact pixel size. The
// function is called only when a new copy is needed; if it returns no image nothing is drawn, and
// it is asked again at the next draw.
void ScaledImageCache::drawMade (juce::Graphics& g, juce::Rectangle<int> pictureSize, const std::function<juce::Image (int, int)>& makeAtSize,
                                 juce::Rectangle<float> bounds, float scale)
{
    if (pictureSize.isEmpty() || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;
    if (scale <= 0.0f)
        scale = 1.0f;

    const auto [w, h] = fitSize (pictureSize, bounds.getWidth(), bounds.getHeight(), scale);
    // Made pictures leave the source empty, so a valid source means that the copy came from a kept
    // image and cannot be reused here.
    if (madeStale || source.isValid() || scaled.isNull() || width != w || height != h)
    {
        source = {};
        madeStale = false;
        width = w;
        height = h;
        scaled = withoutUnusedAlpha (makeAtSize (w, h));
        interior = opaqueInteriorOf (scaled);
        ++rebuilds;
    }

    if (! g.isClipEmpty())
        drawPreparedImage (g, scaled, interior, bounds);
}

void ScaledImageCache::drawVisiblePart (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> bounds, juce::Rectangle<int> visible,
                                        float scale)
{
    if (image.isNull())
        return;
    // The empty function is not called, because a kept image is passed.
    drawVisible (g, image.getBounds(), &image, {}, bounds, visible, scale);
}

// Tells whether drawVisiblePart would reuse its copy as it stands and fill the visible area with
// opaque pixels. The area must lie wholly inside the bounds and the copy must be RGB, prepared for
// the same image, bounds and area.
bool ScaledImageCache::coversWithoutPreparing (const juce::Image& image, juce::Rectangle<float> bounds, juce::Rectangle<int> visible,
                                               float scale) const
{
    if (image.isNull() || scaled.isNull() || scaled.hasAlphaChannel() || source.getPixelData() != image.getPixelData() || ! (scale > 0.0f)
        || ! std::isfinite (scale))
        return false;
    const auto area = visible.getIntersection (bounds.getSmallestIntegerContainer());
    // Only a copy at the area's own pixels lands exactly on it; through a scale its corner rounds.
    return area == visible && ! area.isEmpty() && placedAt == bounds && preparedArea == area && width == area.getWidth()
           && height == area.getHeight() && nearestAtLeastOne (static_cast<float> (area.getWidth()) * scale) == width
           && nearestAtLeastOne (static_cast<float> (area.getHeight()) * scale) == height;
}

void ScaledImageCache::drawVisiblePartMade (juce::Graphics& g, juce::Rectangle<int> pictureSize, const std::function<juce::Image()>& make,
                                            juce::Rectangle<float> bounds, juce::Rectangle<int> visible, float scale)
{
    drawVisible (g, pictureSize, nullptr, make, bounds, visible, scale);
}

// Shared by both visible part routes: with a kept image the function is unused, without one it
// supplies the picture. The copy holds just the visible area, so its size follows the area and not
// the whole picture, and it is not held down to the picture's own resolution.
void ScaledImageCache::drawVisible (juce::Graphics& g, juce::Rectangle<int> pictureSize, const juce::Image* kept, const std::function<juce::Image()>& make,
                                    juce::Rectangle<float> bounds, juce::Rectangle<int> visible, float scale)
{
    if (pictureSize.isEmpty() || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;
    if (scale <= 0.0f || ! std::isfinite (scale))
        scale = 1.0f;
    const auto area = visible.getIntersection (bounds.getSmallestIntegerContainer());
    if (area.isEmpty())
        return;

    const auto w = nearestAtLeastOne (static_cast<float> (area.getWidth()) * scale);
    const auto h = nearestAtLeastOne (static_cast<float> (area.getHeight()) * scale);
    const auto otherSource = kept != nullptr ? source.getPixelData() != kept->getPixelData() : (madeStale || source.isValid());
    // The bounds count as well as the area: a picture moved beneath an unchanged area shows other
    // pixels there.
    if (scaled.isNull() || width != w || height != h || placedAt != bounds || preparedArea != area || otherSource)
    {
        // Held in a local so that the reference below stays valid until the resampling is done.
        const auto made = kept != nullptr ? juce::Image() : make();
        const auto& image = kept != nullptr ? *kept : made;
        source = kept != nullptr ? *kept : juce::Image();
        madeStale = false;
        width = w;
        height = h;
        placedAt = bounds;
        preparedArea = area;
        ++rebuilds;
        // The empty copy makes the next draw try again, even with the same size and place.
        if (image.isNull())
        {
            scaled = {};
            return;
        }
        // One resampling, straight from the source to the pixels the area shows. The copy starts
        // cleared: the resampler leaves its last pixels partly uncovered, and an opaque picture's
        // memory is otherwise whatever was there before.
        scaled = juce::Image (image.getFormat(), w, h, true);
        {
            // The inner scope ends the drawing before the copy's alpha is examined below.
            juce::Graphics prepared (scaled);
            prepared.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            // Taken from the rounded size so that the copy is filled to its edge: 33 units at
            // scale 1.5 are 49.5, rounded to 50 pixels, so the factor is 50 / 33 and not 1.5.
            const auto sx = static_cast<float> (w) / static_cast<float> (area.getWidth());
            const auto sy = static_cast<float> (h) / static_cast<float> (area.getHeight());
            // Source pixels go to units, then relative to the area's corner, then to copy pixels.
            // For a picture 1000 wide in bounds of 500 at x 0, with the area from x 100 at scale
            // 2, source pixel 300 goes to 150, 50 and 100.
            prepared.drawImageTransformed (image, juce::AffineTransform::scale (bounds.getWidth() / static_cast<float> (image.getWidth()),
                                                                                bounds.getHeight() / static_cast<float> (image.getHeight()))
                                                      .translated (bounds.getX() - static_cast<float> (area.getX()),
                                                                   bounds.getY() - static_cast<float> (area.getY()))
                                                      .scaled (sx, sy));
        }
        scaled = withoutUnusedAlpha (scaled);
    }

    if (g.isClipEmpty() || scaled.isNull())
        return;
    // One pixel per unit: the copy goes at whole coordinates without resampling, and only the part
    // that the clip shows is handed over.
    if (w == area.getWidth() && h == area.getHeight())
    {
        const auto part = pixelsTheClipShows (g, scaled, area.getPosition().toFloat(), 1.0f);
        if (! part.isEmpty())
            g.drawImageAt (part == scaled.getBounds() ? scaled : scaled.getClippedImage (part), area.getX() + part.getX(), area.getY() + part.getY());
    }
    else
        drawPreparedImage (g, scaled, area.toFloat());
}
} // namespace tulo::ui
