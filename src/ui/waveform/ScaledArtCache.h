#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tulo
{
/** The editor's art at the sizes it is drawn, or its silhouette in one colour: scaling or
    masking the full-size art on every paint would cost more than the rest of the panel.
    A resize makes new sizes and the oldest go. Message thread. */
class ScaledArtCache
{
public:
    /** The image at the size; a tint of 0 keeps its own colours, any other is its silhouette
        in that colour. */
    const juce::Image& sizedImage (const juce::Image& source, int width, int height, juce::uint32 tint);
    /** The image scaled to fill r. */
    void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> r);
    /** The icon whole and centred in r inset by 22 % of its width, its proportions kept. */
    void drawIconIn (juce::Graphics& g, const juce::Image& icon, juce::Rectangle<int> r);
    /** The icon's silhouette in the colour, filling r inset by the fraction of its width. */
    void drawTinted (juce::Graphics& g, juce::Rectangle<int> r, const juce::Image& icon, juce::Colour colour, float insetFraction = 0.24f);

private:
    struct Entry
    {
        juce::Image source;
        juce::uint32 colour = 0;
        juce::Image image;
    };
    std::vector<Entry> entries;
};
} // namespace tulo
