#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tulo::ui
{
/** Alpha-weighted mean of 0.299 r + 0.587 g + 0.114 b over the image, 0..1; 0 for a null image. */
float averageLuminance (const juce::Image& image);

/** Alpha-weighted mean colour, opaque; opaque black for a null or fully transparent image. */
juce::Colour averageColour (const juce::Image& image);

/** A new image of the source's size and format whose pixels take the tint, offset by their
    luminance minus the reference: a pixel as bright as the reference becomes the tint exactly,
    so the artwork's shading survives the recolouring. */
juce::Image tintImage (const juce::Image& source, juce::Colour tint, float reference);

/** Draws the image placed in dest as a mask filled with the current colour, with the clip
    first reduced to dest: JUCE resamples a transformed mask over the whole clip region, which
    made a 36-pixel icon cost a pass over the entire window. */
void fillImageAlpha (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest, juce::RectanglePlacement placement);
} // namespace tulo::ui
