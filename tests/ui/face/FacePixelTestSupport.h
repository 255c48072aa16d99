#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tulo::test
{
/** The bounds of the pixels inside the area whose alpha is above the threshold; empty when none is. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, int alphaThreshold = 64)
{
    area = area.getIntersection (image.getBounds());
    int left = area.getRight(), top = area.getBottom(), right = area.getX(), bottom = area.getY();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alphaThreshold)
            {
                left = juce::jmin (left, x);
                top = juce::jmin (top, y);
                right = juce::jmax (right, x + 1);
                bottom = juce::jmax (bottom, y + 1);
            }
    return right > left ? juce::Rectangle<int> (left, top, right - left, bottom - top) : juce::Rectangle<int>();
}

/** How many pixels inside the area have exactly the colour. */
inline int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 argb)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y).getARGB() == argb ? 1 : 0;
    return count;
}

} // namespace tulo::test
