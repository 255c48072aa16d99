/*
 * Builds a three-point path from the edges and centre lines of a shrunken rectangle and fills it
 * in one colour.
 */
#include "ui/lcd/ArrowTriangle.h"

namespace tulo
{
void drawArrowTriangle (juce::Graphics& g, juce::Rectangle<float> area, ArrowDirection direction, juce::Colour colour, float shrink)
{
    // The factor is taken off both sides: an area 40 wide with shrink 0.25 loses 10 left and right
    // and leaves 20. From 0.5 on no area is left to fill.
    const auto r = area.reduced (shrink * area.getWidth(), shrink * area.getHeight());
    juce::Path triangle;
    // A value outside the four directions adds no triangle, so the fill below draws nothing.
    switch (direction)
    {
        case ArrowDirection::up:
            triangle.addTriangle (r.getCentreX(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getBottom());
            break;
        case ArrowDirection::down:
            triangle.addTriangle (r.getX(), r.getY(), r.getRight(), r.getY(), r.getCentreX(), r.getBottom());
            break;
        case ArrowDirection::left:
            triangle.addTriangle (r.getX(), r.getCentreY(), r.getRight(), r.getY(), r.getRight(), r.getBottom());
            break;
        case ArrowDirection::right:
            triangle.addTriangle (r.getRight(), r.getCentreY(), r.getX(), r.getBottom(), r.getX(), r.getY());
            break;
    }
    // The graphics context keeps this colour after the call.
    g.setColour (colour);
    g.fillPath (triangle);
}
} // namespace tulo
