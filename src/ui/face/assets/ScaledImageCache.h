#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <utility>

namespace tulo::ui
{
/** Physical pixels per logical pixel of the component: its transforms and the desktop's scale
    times the scale of the display it sits on; 1 when that comes out as 0 or less. */
float effectiveScaleFor (const juce::Component& component);

/** The scale of the display holding a screen area, or nothing off any display. Replaceable,
    so the size rule can be exercised at other scales than the one test display has. */
using DisplayScaleLookup = std::function<std::optional<float> (juce::Rectangle<int> screenArea)>;
void setDisplayScaleLookup (DisplayScaleLookup lookup);

/** The pixel size of a copy drawn into width × height logical pixels at the scale: the bounds'
    aspect ratio, never more pixels than the image has in either dimension, at least 1 × 1. */
std::pair<int, int> fitImageSize (const juce::Image& image, float width, float height, float scale);
/** fitImageSize for a picture of that size that need not be at hand. */
std::pair<int, int> fitSize (juce::Rectangle<int> imageSize, float width, float height, float scale);

/** The image itself, or an RGB copy of it when it has alpha and every pixel is opaque: an
    opaque picture then lands on the frame as a copy of its rows instead of a blend per pixel.
    For a picture prepared once and drawn on every paint. */
juce::Image withoutUnusedAlpha (const juce::Image& image);
/** The smallest area of the image holding every pixel that is not fully transparent; empty
    when none is. */
juce::Rectangle<int> nonTransparentArea (const juce::Image& image);

/** A prepared picture's opaque interior kept apart as RGB: copied as rows first, it leaves only
    the edge around it for the renderer to blend. */
struct OpaqueInterior
{
    juce::Image pixels; // null when the picture has no interior worth keeping apart
    juce::Rectangle<int> area; // where in the picture, in its pixels
};
/** The largest box around an ARGB picture's centre whose pixels are all opaque, taken from the
    opaque run through the centre and shrunk until none is left out, when it is large enough to
    be worth copying apart. */
OpaqueInterior opaqueInteriorOf (const juce::Image& picture);

/** Draws an image prepared at the physical pixels that bounds cover as a copy of those pixels:
    when the image's size is bounds times the graphics' physical scale (to within a pixel) it
    lands on whole pixels, its corner rounded to the nearest, instead of being resampled
    through the transform on every paint; otherwise it is stretched over bounds. */
void drawPreparedImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> bounds);
/** drawPreparedImage, copying the picture's opaque interior first and blending only the rest
    around it, where the picture lands on whole pixels at a whole-number scale (elsewhere, as
    drawPreparedImage does alone). */
void drawPreparedImage (juce::Graphics& g, const juce::Image& image, const OpaqueInterior& interior, juce::Rectangle<float> bounds);

/** One rescaled copy of an image for one component, rebuilt only when the size, the scale or
    the image's pixel data changes, so large artwork is never resampled while painting. */
class ScaledImageCache
{
public:
    void draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> bounds, float scale);
    /** Draws the part of the image stretched over bounds that falls inside visible, prepared
        once at that part's pixel size: an unchanged frame copies pixels instead of resampling
        a picture larger than the component through a transform. */
    void drawVisiblePart (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> bounds, juce::Rectangle<int> visible, float scale);
    /** Like draw, for a picture of pictureSize that is never kept at full size: makeAtSize
        makes the copy at the pixel size asked for, and runs only when it must be rebuilt (the
        first draw, another size or scale, after forgetCopy). */
    void drawMade (juce::Graphics& g, juce::Rectangle<int> pictureSize, const std::function<juce::Image (int width, int height)>& makeAtSize,
                   juce::Rectangle<float> bounds, float scale);
    /** Whether drawVisiblePart (g, image, bounds, visible, scale) would copy the opaque part it
        holds now, unprepared, onto every pixel of visible: a fill under it would never show. */
    bool coversWithoutPreparing (const juce::Image& image, juce::Rectangle<float> bounds, juce::Rectangle<int> visible, float scale) const;
    /** Like drawVisiblePart, for a picture of pictureSize that is never kept: make gives it
        whole, and runs only when the part must be prepared again (as drawVisiblePart would,
        or after forgetCopy). */
    void drawVisiblePartMade (juce::Graphics& g, juce::Rectangle<int> pictureSize, const std::function<juce::Image()>& make, juce::Rectangle<float> bounds,
                              juce::Rectangle<int> visible, float scale);
    /** The next drawMade or drawVisiblePartMade makes its picture again. */
    void forgetCopy() noexcept { madeStale = true; }

    /** The whole logical pixels inside bounds that draw (g, image, bounds, scale) would cover
        with opaque pixels of the copy it holds now; empty when that draw would prepare the copy
        again, so a layer under it never leaves out what a changed picture may not cover. */
    juce::Rectangle<int> opaqueAreaOf (const juce::Image& image, juce::Rectangle<float> bounds, float scale) const;

    const juce::Image& scaledImage() const noexcept { return scaled; }
    int rebuildCount() const noexcept { return rebuilds; }

private:
    void drawVisible (juce::Graphics& g, juce::Rectangle<int> pictureSize, const juce::Image* kept, const std::function<juce::Image()>& make,
                      juce::Rectangle<float> bounds, juce::Rectangle<int> visible, float scale);

    juce::Image source, scaled;
    OpaqueInterior interior;
    int width = 0, height = 0;
    juce::Rectangle<float> placedAt;
    juce::Rectangle<int> preparedArea;
    bool madeStale = true;
    int rebuilds = 0;
};
} // namespace tulo::ui
