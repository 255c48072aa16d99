/*
 * Handles the pointer input and drawing of a single faceplate control, and paints the LCD panel. A
 * press goes either to the assign hotspot or to the slider, and that choice holds for the drag and
 * release that follow. Painting reduces the slider's value to a proportion from 0 to 1, from which
 * each style derives an angle or a cap position. Styles that need a picture fall back to plain
 * drawing when it can't be resolved. Fader painting and the thumb radius share capHalfHeight,
 * which keeps the drawn cap and the slider's hit mapping together.
 */
#include "ui/rack/EffectFaceplateComponent.h"

#include "ui/face/assets/MachineAssets.h"

#include <cmath>

namespace tulo
{
namespace
{
    juce::Point<float> onAngle (juce::Point<float> centre, float radius, float angle)
    {
        // Clockwise from straight up.
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    /** Half the picture in each direction, every pixel the area-weighted mean of the source
        pixels it covers. */
    juce::Image halve (const juce::Image& source)
    {
        const auto sw = source.getWidth(), sh = source.getHeight();
        // An odd size rounds down, so each output pixel covers slightly more than two source
        // pixels. A width of 5 gives 2 columns of 2.5 pixels, and source column 2 counts half
        // towards each. The lower limit of 1 keeps the image valid and the divisions below
        // defined.
        const auto dw = juce::jmax (1, sw / 2), dh = juce::jmax (1, sh / 2);
        const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
        // Left uncleared because the loop below writes every pixel.
        juce::Image out (juce::Image::ARGB, dw, dh, false);
        juce::Image::BitmapData outData (out, juce::Image::BitmapData::writeOnly);
        const auto fx = static_cast<double> (sw) / dw, fy = static_cast<double> (sh) / dh;

        for (int y = 0; y < dh; ++y)
        {
            const auto y0 = y * fy, y1 = (y + 1) * fy;
            for (int x = 0; x < dw; ++x)
            {
                const auto x0 = x * fx, x1 = (x + 1) * fx;
                double sum[4] {}, weight = 0.0;
                for (auto sy = static_cast<int> (y0); sy < sh && sy < y1; ++sy)
                {
                    // Height of source row sy that lies inside y0..y1. For the span 2.5 to 5, row
                    // 2 gives 0.5 and rows 3 and 4 give 1 each.
                    const auto wy = juce::jmin (y1, sy + 1.0) - juce::jmax (y0, static_cast<double> (sy));
                    for (auto sx = static_cast<int> (x0); sx < sw && sx < x1; ++sx)
                    {
                        const auto wx = juce::jmin (x1, sx + 1.0) - juce::jmax (x0, static_cast<double> (sx));
                        const auto w = wx * wy;
                        const auto c = in.getPixelColour (sx, sy);
                        sum[0] += w * c.getAlpha();
                        sum[1] += w * c.getRed();
                        sum[2] += w * c.getGreen();
                        sum[3] += w * c.getBlue();
                        weight += w;
                    }
                }
                auto channel = [&] (int i)
                { return static_cast<juce::uint8> (juce::jlimit (0, 255, static_cast<int> (std::lround (weight > 0.0 ? sum[i] / weight : 0.0)))); };
                outData.setPixelColour (x, y, juce::Colour (channel (1), channel (2), channel (3), channel (0)));
            }
        }
        return out;
    }
} // namespace

EffectFaceplateComponent::FaceplateKnob::FaceplateKnob()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // paint() doesn't read these angles; it uses halfSweep, or startAngle and endAngle, so
    // changing them here won't turn the indicator.
    setRotaryParameters (juce::MathConstants<float>::pi * 0.25f, juce::MathConstants<float>::pi * 1.75f, true);
    setMouseDragSensitivity (150);
    setRange (0.0, 1.0, 0.0);
    setDoubleClickReturnValue (true, 1.0);
    setOpaque (false);
    // Keeps an enclosing viewport from scrolling when a drag starts on the knob.
    setViewportIgnoreDragFlag (true);
    setPopupDisplayEnabled (false, false, nullptr);
}

void EffectFaceplateComponent::FaceplateKnob::mouseDown (const juce::MouseEvent& event)
{
    if (assignHotspot.isActive())
    {
        // The slider never sees this press, so mouseDrag() and mouseUp() must withhold the rest of
        // the gesture from it too. held stays false, as no value is being dragged.
        pressConsumed = true;
        if (onHotspotTaken)
            onHotspotTaken();
        return;
    }
    pressConsumed = false;
    // Set before the slider handles the press, since that may already run value callbacks, and
    // isHeld() has to be true by then.
    held = true;
    juce::Slider::mouseDown (event);
}

void EffectFaceplateComponent::FaceplateKnob::mouseDrag (const juce::MouseEvent& event)
{
    if (pressConsumed || ! isEnabled())
        return;
    if (! invertDrag)
    {
        juce::Slider::mouseDrag (event);
        return;
    }
    // Mirrors the pointer about the height of the press, so that dragging down raises the value.
    // Pressed at y = 100 and moved to 130, the slider is told 70.
    const auto mirrored = event.withNewPosition (juce::Point<float> (event.position.x, 2.0f * event.mouseDownPosition.y - event.position.y));
    juce::Slider::mouseDrag (mirrored);
}

void EffectFaceplateComponent::FaceplateKnob::mouseUp (const juce::MouseEvent& event)
{
    held = false;
    if (pressConsumed)
    {
        pressConsumed = false;
        return;
    }
    juce::Slider::mouseUp (event);
}

void EffectFaceplateComponent::FaceplateKnob::mouseDoubleClick (const juce::MouseEvent& event)
{
    // An active hotspot takes the double-click as well; otherwise it would reset the value to its
    // default.
    if (assignHotspot.isActive())
    {
        if (onHotspotTaken)
            onHotspotTaken();
        return;
    }
    juce::Slider::mouseDoubleClick (event);
}

float EffectFaceplateComponent::FaceplateKnob::proportion()
{
    // An empty range has no proportion to compute, so the indicator rests at its start.
    if (getMaximum() <= getMinimum())
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (valueToProportionOfLength (getValue())));
}

void EffectFaceplateComponent::FaceplateKnob::paintLine (juce::Graphics& g, float r, float angle) const
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    juce::Path path;
    path.startNewSubPath (onAngle (centre, r * indicatorInner, angle));
    path.lineTo (onAngle (centre, r * indicatorOuter, angle));
    g.setColour (indicatorColour);
    g.strokePath (path, juce::PathStrokeType (juce::jmax (0.06f * r, 2.0f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void EffectFaceplateComponent::FaceplateKnob::paintPictureIndicator (juce::Graphics& g, const juce::Image& picture, float r, float angle)
{
    // Target height in physical pixels, so a change of display scale or knob size also renews the
    // cache. The angle isn't part of the key, so turning the knob reuses the picture.
    const auto target = juce::jmax (1, static_cast<int> (std::lround ((indicatorOuter - indicatorInner) * r * ui::effectiveScaleFor (*this))));
    // Image comparison checks for the same shared pixel data, not equal content. Holding
    // cacheSource keeps that data alive, so a later picture can't be mistaken for it.
    if (picture != cacheSource || target != cacheHeight || ! indicatorCache.isValid())
    {
        auto reduced = picture;
        // Halving stops within twice the target, leaving the final resampling a mild reduction.
        // With a source height of 400 and a target of 60 it goes 400, 200, 100 and stops, as 100
        // is not above 120.
        while (reduced.getHeight() > 2 * target && reduced.getWidth() >= 2 && reduced.getHeight() >= 2)
            reduced = halve (reduced);
        indicatorCache = reduced;
        cacheSource = picture;
        cacheHeight = target;
        ++cacheRebuilds;
    }

    const auto centre = getLocalBounds().toFloat().getCentre();
    const auto drawnHeight = (indicatorOuter - indicatorInner) * r;
    const auto scale = drawnHeight / static_cast<float> (indicatorCache.getHeight());
    const auto drawnWidth = scale * static_cast<float> (indicatorCache.getWidth());
    // Bottom edge centred on the inner radius, pointing up, then turned about the centre.
    const auto transform = juce::AffineTransform::scale (scale)
                               .translated (centre.x - drawnWidth * 0.5f, centre.y - r * indicatorOuter)
                               .rotated (angle, centre.x, centre.y);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (indicatorCache, transform);
}

void EffectFaceplateComponent::FaceplateKnob::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto r = juce::jmin (w, h) * 0.5f;
    const auto v = proportion();
    // 0 is straight up. With the default halfSweep, v = 0 gives -135 degrees, 0.5 gives 0 and 1
    // gives +135.
    const auto angle = halfSweep * (2.0f * v - 1.0f);
    const auto& picture = resolveFaceplateImage (image);
    const auto hasPicture = picture.isValid() && picture.getWidth() > 0 && picture.getHeight() > 0;

    if (style == FaceplateKnobSpec::dot)
    {
        g.setColour (indicatorColour);
        const auto centre = onAngle (getLocalBounds().toFloat().getCentre(), r * indicatorOuter, angle);
        // In this style indicatorInner is the dot's radius and indicatorOuter the distance of its
        // centre, both as fractions of r.
        const auto dot = juce::jmax (r * indicatorInner, 1.5f);
        g.fillEllipse (centre.x - dot, centre.y - dot, 2.0f * dot, 2.0f * dot);
    }
    else if (style == FaceplateKnobSpec::rotatingPicture && hasPicture)
    {
        // Without a custom range the picture sweeps 270 degrees centred on upright, whatever
        // halfSweep says; imageAngleOffset cancels the angle at which the pointer was pictured.
        const auto rotation = customRange ? startAngle + (endAngle - startAngle) * v
                                          : v * 4.712389f - 2.3561945f - imageAngleOffset;
        const auto scale = juce::jmin (w, h) / static_cast<float> (picture.getWidth());
        const auto transform = juce::AffineTransform::translation (-0.5f * static_cast<float> (picture.getWidth()), -0.5f * static_cast<float> (picture.getHeight()))
                                   .scaled (scale)
                                   .rotated (rotation)
                                   .translated (w * 0.5f, h * 0.5f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImageTransformed (picture, transform);
    }
    else if (style == FaceplateKnobSpec::fader)
    {
        const auto d = capHalfHeight;
        if (w <= 0.0f || h <= 0.0f || d <= 0.0f)
            return;
        // Centre of the cap, which stays wholly inside the control. With h = 200 and d = 20, v = 0
        // gives 180, 0.5 gives 100 and 1 gives 20.
        const auto y = (h - d) + v * (2.0f * d - h);
        if (hasPicture)
        {
            const auto capWidth = 2.0f * d * static_cast<float> (picture.getWidth()) / static_cast<float> (picture.getHeight());
            capCache.draw (g, picture, juce::Rectangle<float> (w * 0.5f - capWidth * 0.5f, y - d, capWidth, 2.0f * d), ui::effectiveScaleFor (*this));
        }
        else
        {
            g.setColour (juce::Colour (0xff808080));
            g.fillRoundedRectangle (0.0f, y - d, w, 2.0f * d, 3.0f);
        }
    }
    else if (style == FaceplateKnobSpec::pictureIndicator && hasPicture)
    {
        paintPictureIndicator (g, picture, r, angle);
    }
    else
    {
        // Also reached by the two rotary picture styles when their picture is missing.
        paintLine (g, r, angle);
    }
}

int EffectFaceplateComponent::FaderLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    if (auto* knob = dynamic_cast<FaceplateKnob*> (&slider))
        return juce::jmax (1, juce::roundToInt (knob->capHalfHeight));
    return juce::LookAndFeel_V4::getSliderThumbRadius (slider);
}

void paintFaceplateLcd (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, const FaceplateLcdStyle& style, bool dimmed)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (juce::Colour (0xff459a90));
    g.fillRect (area);
    // The cast selects the 0..255 overload of withAlpha, making 0x66 40 % opaque; the other
    // overload takes a float from 0 to 1.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x66)), x, y,
                                             juce::Colours::transparentBlack, x, y + 0.3f * h, false));
    g.fillRect (x, y, w, 0.3f * h);
    g.setColour (juce::Colours::black);
    g.drawRect (area, juce::jmax (0.05f * h, 1.0f));

    const juce::Colour ink (0xff1a3a35);
    g.setColour (ink);
    g.setFont (MachineAssets::lcdFont (style.fontHeight));
    // Room left after both insets and the arrow space, never negative on a narrow panel. With the
    // default style, w = 200 and h = 30, it is 200 - 14.4 - 16.2 = 169.4.
    const auto textWidth = juce::jmax (0.0f, juce::jmax (0.0f, w - 2.0f * style.textInset * h) - style.arrowSpace * h);
    const juce::Rectangle<float> textArea (x + style.textInset * h, y, textWidth, h);
    // Below 1 the text may be squeezed to that scale to stay on one line; at 1 it keeps its width
    // and is cut off.
    if (style.minimumHorizontalScale < 1.0f)
        g.drawFittedText (text, textArea.toNearestInt(), juce::Justification::centredLeft, 1, style.minimumHorizontalScale);
    else
        g.drawText (text, textArea, juce::Justification::centredLeft, false);

    const auto b = style.arrowHalfWidth * h;
    // Puts the triangle's right corner one text inset from the edge. In the same example b is 4.5
    // and cx 188.3, so it spans 183.8 to 192.8, clear of the text ending at 176.6.
    const auto cx = x + w - style.textInset * h - b;
    juce::Path arrow;
    arrow.addTriangle (cx - b, y + 0.5f * h - style.arrowTop * h, cx + b, y + 0.5f * h - style.arrowTop * h, cx, y + 0.5f * h + style.arrowApex * h);
    g.fillPath (arrow);

    if (dimmed)
    {
        // Drawn last so that the glass, text and triangle all darken together.
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x59)));
        g.fillRect (area);
    }
}
} // namespace tulo
