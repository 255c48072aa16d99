#pragma once

#include <juce_graphics/juce_graphics.h>

/** The library panel's colours (ARGB), one set for its frame, controls, list and widgets. */
namespace tulo::libraryPalette
{
inline constexpr juce::uint32 panelFill = 0xFF1E1E1E;
inline constexpr juce::uint32 headerFill = 0xFF262626;
/** Titles, field and button text, the close glyph. */
inline constexpr juce::uint32 text = 0xFFCCCCCC;
inline constexpr juce::uint32 secondary = 0xFF888888;
inline constexpr juce::uint32 accent = 0xFF2796DD;
/** Fields and buttons, and the line between rows. */
inline constexpr juce::uint32 fieldFill = 0xFF333333;

inline juce::Colour withAlphaByte (juce::uint32 argb, int alpha)
{
    return juce::Colour (argb).withAlpha (static_cast<juce::uint8> (alpha));
}
} // namespace tulo::libraryPalette
