#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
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

/** Relative luminance of a pixel as a display shows it: sRGB channels made linear and weighted. */
inline float displayLuminance (juce::Colour c)
{
    const auto linear = [] (float v)
    { return v <= 0.04045f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear (c.getFloatRed()) + 0.7152f * linear (c.getFloatGreen()) + 0.0722f * linear (c.getFloatBlue());
}

/** How well a text reads on its fill inside the area: the contrast ratio, (L1 + 0.05) / (L2 + 0.05),
    of the area's lightest or darkest pixel, whichever stands out more, against its median, the
    fill. 1 for a plain area; 3 is the least large text needs. */
inline float inkContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<float> values;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            values.push_back (displayLuminance (image.getPixelAt (x, y)));
    if (values.empty())
        return 1.0f;
    std::sort (values.begin(), values.end());
    const auto fill = values[values.size() / 2];
    const auto ratio = [] (float a, float b)
    { return (juce::jmax (a, b) + 0.05f) / (juce::jmin (a, b) + 0.05f); };
    return juce::jmax (ratio (values.front(), fill), ratio (values.back(), fill));
}
} // namespace tulo::test
