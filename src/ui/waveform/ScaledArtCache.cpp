/*
 * Draws images at a requested size from a small list of ready-made copies. The drawing methods
 * work out a target rectangle and ask `sizedImage` for a copy of exactly that size, which is built
 * on first use and then drawn unscaled. Copies in original colours and tinted silhouettes share
 * the list, told apart by the tint value.
 */
#include "ScaledArtCache.h"

#include <algorithm>

namespace tulo
{
void ScaledArtCache::drawTinted (juce::Graphics& g, juce::Rectangle<int> r, const juce::Image& icon, juce::Colour colour, float insetFraction)
{
    // The alpha check also protects the tint: fully transparent black has the value 0, which
    // `sizedImage` takes as "keep the original colours".
    if (r.isEmpty() || ! icon.isValid() || icon.getWidth() <= 0 || icon.getHeight() <= 0 || colour.getAlpha() == 0)
        return;
    // The inset comes from the width and is used on all four sides. A 100 by 50 area at 0.24 is
    // inset by 24 and leaves 52 by 2.
    const auto i = juce::roundToInt (insetFraction * static_cast<float> (r.getWidth()));
    const juce::Rectangle<int> target { r.getX() + i, r.getY() + i, std::max (0, r.getWidth() - 2 * i), std::max (0, r.getHeight() - 2 * i) };
    if (target.isEmpty())
        return;
    g.drawImageAt (sizedImage (icon, target.getWidth(), target.getHeight(), colour.getARGB()), target.getX(), target.getY());
}

// Expects a valid source and a positive size, which the drawing methods check first. The reference
// points into `entries`, so it must be used before another call adds or removes an entry.
const juce::Image& ScaledArtCache::sizedImage (const juce::Image& source, int width, int height, juce::uint32 tint)
{
    // JUCE images compare equal when they share the same pixel data, not when their contents
    // match. The entry's own copy of the source keeps that data alive, so a match cannot come from
    // a new image at a reused address.
    const auto found = std::find_if (entries.begin(), entries.end(), [&] (const Entry& s)
                                     { return s.source == source && s.colour == tint && s.image.getWidth() == width && s.image.getHeight() == height; });
    if (found != entries.end())
        return found->image;
    Entry entry { source, tint, juce::Image (juce::Image::ARGB, width, height, true) };
    {
        // The inner block ends this `Graphics` before the finished image is moved into the list.
        juce::Graphics g (entry.image);
        const auto scale = juce::AffineTransform::scale (static_cast<float> (width) / static_cast<float> (source.getWidth()),
                                                         static_cast<float> (height) / static_cast<float> (source.getHeight()));
        if (tint == 0)
        {
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImageTransformed (source, scale);
        }
        else
        {
            // The source's alpha becomes the clip mask, so the fill below colours only its shape.
            g.reduceClipRegion (source, scale);
            g.setColour (juce::Colour (tint));
            g.fillAll();
        }
    }
    // The art is drawn at a few sizes; a resize makes new ones and the oldest go.
    if (entries.size() >= 96)
        entries.erase (entries.begin());
    // New entries go to the back, so the front one is the oldest by creation, however recently it
    // was used.
    entries.push_back (std::move (entry));
    return entries.back().image;
}

void ScaledArtCache::drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> r)
{
    if (image.isValid() && ! r.isEmpty())
        g.drawImageAt (sizedImage (image, r.getWidth(), r.getHeight(), 0), r.getX(), r.getY());
}

void ScaledArtCache::drawIconIn (juce::Graphics& g, const juce::Image& icon, juce::Rectangle<int> r)
{
    if (! icon.isValid())
        return;
    // On a 100 by 100 area the inset is 22, leaving 56 by 56; an icon twice as wide as high is
    // then fitted as 56 by 28.
    const auto i = juce::roundToInt (0.22f * static_cast<float> (r.getWidth()));
    const juce::Rectangle<int> target { r.getX() + i, r.getY() + i, std::max (0, r.getWidth() - 2 * i), std::max (0, r.getHeight() - 2 * i) };
    if (target.isEmpty())
        return;
    // Whole and centred, keeping its proportions.
    const auto fitted = juce::RectanglePlacement (juce::RectanglePlacement::centred).appliedTo (icon.getBounds().toFloat(), target.toFloat()).toNearestInt();
    // A very long, thin icon can round to a height or width of zero, for which no image can be
    // made.
    if (! fitted.isEmpty())
        g.drawImageAt (sizedImage (icon, fitted.getWidth(), fitted.getHeight(), 0), fitted.getX(), fitted.getY());
}
} // namespace tulo
