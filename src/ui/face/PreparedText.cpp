/*
 * Caches the rendered pixels of one caption and redraws them until something that affects its look
 * changes. The two public draw methods drop calls that would show nothing and pack their arguments
 * into a Look; draw adds the display scale and compares the result with the Look of the last
 * rendering. On a difference render lays the text out again and replaces the picture, its position
 * and its inked area, which draw then copies to the target.
 */
#include "ui/face/PreparedText.h"

#include "ui/face/assets/ScaledImageCache.h"

#include <cmath>

namespace tulo::ui
{
// Whatever render reads from a Look has to be compared here, or a change to it would leave the old
// picture showing.
bool PreparedText::Look::operator== (const Look& other) const noexcept
{
    return text == other.text && font == other.font && colour == other.colour && area == other.area && justification == other.justification
           && maximumLines == other.maximumLines && useEllipses == other.useEllipses && minimumHorizontalScale == other.minimumHorizontalScale && scale == other.scale;
}

void PreparedText::drawText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, juce::Rectangle<float> area,
                             juce::Justification justification, bool useEllipsesIfTooBig)
{
    // As drawText itself: nothing when the area lies outside the clip, even if the text would reach it.
    if (text.isEmpty() || ! g.getInternalContext().clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;
    draw (g, { text, font, colour, area, justification, 0, useEllipsesIfTooBig, 0.0f, 0.0f });
}

void PreparedText::drawFittedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, juce::Rectangle<int> area,
                                   juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    if (text.isEmpty() || area.isEmpty() || ! g.getInternalContext().clipRegionIntersects (area))
        return;
    // The line count is raised to at least 1 because render takes 0 as the mark of drawText's
    // single-line layout.
    draw (g, { text, font, colour, area.toFloat(), justification, juce::jmax (1, maximumLines), false, minimumHorizontalScale, 0.0f });
}

void PreparedText::draw (juce::Graphics& g, Look&& look)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The scale is a divisor below and sizes the image, so zero and infinity cannot be used; a NaN
    // would also never compare equal and force a rendering on every paint.
    look.scale = scale > 0.0f && std::isfinite (scale) ? scale : 1.0f;
    if (renders == 0 || ! (look == drawn))
    {
        drawn = std::move (look);
        render();
    }
    // Text without ink, such as spaces, leaves no picture to copy, yet still counts as rendered.
    if (shownArea.isEmpty())
        return;
    const auto s = drawn.scale;
    // pictureAt is in logical units, shownArea in picture pixels. With scale 2, pictureAt (10, 5)
    // and an 80 x 20 inked area at (6, 4), the target is 40 x 10 at (13, 7).
    drawPreparedImage (g, picture,
                       { static_cast<float> (pictureAt.x) + static_cast<float> (shownArea.getX()) / s,
                         static_cast<float> (pictureAt.y) + static_cast<float> (shownArea.getY()) / s, static_cast<float> (picture.getWidth()) / s,
                         static_cast<float> (picture.getHeight()) / s });
}

void PreparedText::render()
{
    ++renders;
    const auto& a = drawn.area;
    juce::GlyphArrangement arrangement;
    // The same layout as Graphics' own, so the picture holds what drawing the text would.
    if (drawn.maximumLines == 0)
    {
        // Laid out at the origin first; justifyGlyphs then moves the line into the area.
        arrangement.addCurtailedLineOfText (drawn.font, drawn.text, 0.0f, 0.0f, a.getWidth(), drawn.useEllipses);
        arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), a.getX(), a.getY(), a.getWidth(), a.getHeight(), drawn.justification);
    }
    else
        arrangement.addFittedText (drawn.font, drawn.text, a.getX(), a.getY(), a.getWidth(), a.getHeight(), drawn.justification, drawn.maximumLines,
                                   drawn.minimumHorizontalScale);

    // Outlines may reach past their glyphs' boxes; the margin is trimmed off again below.
    const auto box = arrangement.getBoundingBox (0, -1, true).expanded (drawn.font.getHeight() * 0.5f + 2.0f).getSmallestIntegerContainer();
    pictureAt = box.getPosition();
    const auto s = drawn.scale;
    // Rounded up so that a fractional last pixel is not cut off, and at least 1 because an image
    // needs a positive size.
    juce::Image full (juce::Image::ARGB, juce::jmax (1, static_cast<int> (std::ceil (static_cast<float> (box.getWidth()) * s))),
                      juce::jmax (1, static_cast<int> (std::ceil (static_cast<float> (box.getHeight()) * s))), true);
    {
        juce::Graphics ig (full);
        // The box's corner moves to the origin before scaling; the other order would shift by
        // unscaled units.
        ig.addTransform (juce::AffineTransform::translation (static_cast<float> (-box.getX()), static_cast<float> (-box.getY())).scaled (s));
        ig.setColour (drawn.colour);
        arrangement.draw (ig);
    }
    // Kept only as far as its ink reaches: every pixel handed to the renderer is blended.
    shownArea = nonTransparentArea (full);
    // A clipped image still shares the full bitmap, so the copy lets the untrimmed one be freed.
    picture = shownArea.isEmpty() ? juce::Image() : full.getClippedImage (shownArea).createCopy();
}
} // namespace tulo::ui
