#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tulo
{
/** A key with four lamps and their labels beside it, as the bank selector and the mode group
    of the narrow face bottom show them. */
struct SelectorRow
{
    juce::Rectangle<int> button;
    std::array<juce::Rectangle<int>, 4> lamps;
    std::array<juce::Rectangle<int>, 4> labels;
};

/** The row with its top-left at origin and lamp columns columnWidth wide: a 44 x 42 key 23
    pixels down, then four columns starting 48 pixels right of the origin, each with a 12 x 12
    lamp centred on it and a label box under it. */
SelectorRow layoutSelectorRow (juce::Point<int> origin, int columnWidth);
} // namespace tulo
