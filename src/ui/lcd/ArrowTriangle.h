#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tulo
{
/** Directions of `drawArrowTriangle`. */
enum class ArrowDirection : int
{
    up = 0,
    down = 1,
    left = 2,
    right = 3
};

/** Fills a triangle pointing in the direction inside the rectangle shrunk by the factor of its
    width on the left and right and of its height at the top and bottom. */
void drawArrowTriangle (juce::Graphics& g, juce::Rectangle<float> area, ArrowDirection direction, juce::Colour colour, float shrink);
} // namespace tulo
