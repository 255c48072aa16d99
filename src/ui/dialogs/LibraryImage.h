#pragma once

#include "ui/settings/CustomImageLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** An entry's drawing style is the library's texture settings: one type for both. */
using LibraryImageStyle = TextureSettings;

/** The one rendering of a library image that a layer keeps: repainting an unchanged layer is
    one image draw; the crop, rescale, blur, darkening and texture overlay run again only when
    the key (id, source, pixel size, scale, style, overlay) changes. */
struct LibraryImageCache
{
    juce::String id;
    juce::Image source;
    int pixelWidth = 0;
    int pixelHeight = 0;
    float scale = 0.0f; // physical pixels per logical unit
    LibraryImageStyle style;
    juce::Image overlay; // the tiled texture laid over a textured style, baked in
    juce::Image rendered;
    int renders = 0;

    /** The rendering for the key, made when it differs from the stored one (floating-point
        fields compared exactly, so a NaN never matches); may be null. */
    juce::Image get (const juce::String& newId, const juce::Image& newSource, int newPixelWidth, int newPixelHeight, float newScale, const LibraryImageStyle& newStyle,
                     const juce::Image& newOverlay = {});
    /** Empties the id and drops both images. */
    void reset();
};

/** How a rendering of w × h is blurred: the radius, the size the blur runs at (the rendering's
    own below radius 5, else downscaled by radius / 4) and the box's half-width there. */
struct LibraryBlurPlan
{
    int radius = 0;
    int width = 0;
    int height = 0;
    int halfWidth = 0;
};
LibraryBlurPlan planLibraryBlur (int pixelWidth, int pixelHeight, float blur);

/** The source in the style at pixelWidth × pixelHeight: cropped to cover or tiled (tiles at
    `scale`), blurred, darkened; null for a null source or an empty size. */
juce::Image renderLibraryImage (const juce::Image& source, int pixelWidth, int pixelHeight, float scale, const LibraryImageStyle& style);

/** Three box passes over every row, then every column; nothing for a radius of 0 or less.
    The half-width is radius / 2 above 3, else 1. The image must be ARGB. */
void boxBlurImage (juce::Image& image, int radius);
/** One box pass over `count` 4-byte pixels `stride` bytes apart: each byte becomes the
    rounded mean of the window of 2n + 1 around it, the ends repeated. */
void boxBlurLine (juce::uint8* pixels, int count, int stride, int halfWidth);

/** Draws the library's entry for the selected id into bounds at the display's pixel size,
    through the cache; false, the cache emptied, when there is nothing to draw: the default
    entry (the caller draws its built-in picture), a null image or an empty rectangle. */
bool drawLibraryImage (juce::Graphics& g, juce::Rectangle<int> bounds, CustomImageLibrary& library, LibraryImageCache& cache, const juce::String& selectedId);
} // namespace tulo
