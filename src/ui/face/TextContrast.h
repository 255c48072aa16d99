#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tulo::ui
{
/** Relative luminance of a colour as displays show it (sRGB channels made linear, weighted
    0.2126, 0.7152, 0.0722), 0..1; the alpha is ignored. */
float relativeLuminance (juce::Colour colour) noexcept;

/** The text colour that reads on a fill of this colour: near-black on light fills, white on
    dark ones, whichever contrasts more. Every text drawn on a user's or a segment's colour
    takes its colour from here. */
juce::Colour textColourOn (juce::Colour fill) noexcept;
} // namespace tulo::ui
