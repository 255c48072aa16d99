#include "ScaledImageCache.h"

#include <cmath>

namespace tulo::ui
{
namespace
{
    DisplayScaleLookup& displayScaleLookup()
    {
        static DisplayScaleLookup lookup;
        return lookup;
    }

    std::optional<float> displayScaleFor (juce::Rectangle<int> screenArea)
    {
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
        const auto clip = g.getClipBounds().toFloat();
        return ((clip - origin) * scale).getSmallestIntegerContainer().expanded (1).getIntersection (image.getBounds());
    }
} // namespace

void setDisplayScaleLookup (DisplayScaleLookup lookup)
{
    displayScaleLookup() = std::move (lookup);
}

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
    if (scaled.isNull() || width != w || height != h || source.getPixelData() != image.getPixelData())
    {
        source = image;
        width = w;
        height = h;
        scaled = image.rescaled (w, h, juce::Graphics::highResamplingQuality);
        ++rebuilds;
    }

    if (! g.isClipEmpty())
        drawPreparedImage (g, scaled, bounds);
}

void ScaledImageCache::drawMade (juce::Graphics& g, juce::Rectangle<int> pictureSize, const std::function<juce::Image (int, int)>& makeAtSize,
                                 juce::Rectangle<float> bounds, float scale)
{
    if (pictureSize.isEmpty() || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;
    if (scale <= 0.0f)
        scale = 1.0f;

    const auto [w, h] = fitSize (pictureSize, bounds.getWidth(), bounds.getHeight(), scale);
    if (madeStale || source.isValid() || scaled.isNull() || width != w || height != h)
    {
        source = {};
        madeStale = false;
        width = w;
        height = h;
        scaled = makeAtSize (w, h);
        ++rebuilds;
    }

    if (! g.isClipEmpty())
        drawPreparedImage (g, scaled, bounds);
}

void ScaledImageCache::drawVisiblePart (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> bounds, juce::Rectangle<int> visible,
                                        float scale)
{
    if (image.isNull())
        return;
    drawVisible (g, image.getBounds(), &image, {}, bounds, visible, scale);
}

void ScaledImageCache::drawVisiblePartMade (juce::Graphics& g, juce::Rectangle<int> pictureSize, const std::function<juce::Image()>& make,
                                            juce::Rectangle<float> bounds, juce::Rectangle<int> visible, float scale)
{
    drawVisible (g, pictureSize, nullptr, make, bounds, visible, scale);
}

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
    if (scaled.isNull() || width != w || height != h || placedAt != bounds || preparedArea != area || otherSource)
    {
        const auto made = kept != nullptr ? juce::Image() : make();
        const auto& image = kept != nullptr ? *kept : made;
        source = kept != nullptr ? *kept : juce::Image();
        madeStale = false;
        width = w;
        height = h;
        placedAt = bounds;
        preparedArea = area;
        ++rebuilds;
        if (image.isNull())
        {
            scaled = {};
            return;
        }
        // One resampling, straight from the source to the pixels the area shows. The copy starts
        // cleared: the resampler leaves its last pixels partly uncovered, and an opaque picture's
        // memory is otherwise whatever was there before.
        scaled = juce::Image (image.getFormat(), w, h, true);
        juce::Graphics prepared (scaled);
        prepared.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const auto sx = static_cast<float> (w) / static_cast<float> (area.getWidth());
        const auto sy = static_cast<float> (h) / static_cast<float> (area.getHeight());
        prepared.drawImageTransformed (image, juce::AffineTransform::scale (bounds.getWidth() / static_cast<float> (image.getWidth()),
                                                                            bounds.getHeight() / static_cast<float> (image.getHeight()))
                                                  .translated (bounds.getX() - static_cast<float> (area.getX()),
                                                               bounds.getY() - static_cast<float> (area.getY()))
                                                  .scaled (sx, sy));
    }

    if (g.isClipEmpty() || scaled.isNull())
        return;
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
