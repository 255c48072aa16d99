#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace tulo
{
/** How much of a colour text must be hexadecimal digits. */
enum class ColourTextRule
{
    /** 6 (RRGGBB, opaque) or 8 (AARRGGBB) digits, blanks around allowed; anything else is
        no colour. The face's tint settings are read so. */
    sixOrEightDigits,
    /** Whatever hexadecimal digits the text holds, as the framework reads a colour (the
        machine's LCD reads its text colour so); only an empty text is no colour. */
    anyDigits
};

/** A colour setting's text as a colour, or none. */
std::optional<juce::Colour> parseColourText (const juce::String& text, ColourTextRule rule = ColourTextRule::sixOrEightDigits);

/** How colour settings are stored: lower-case ARGB hexadecimal without leading zeros (eight
    digits for an opaque colour). */
juce::String colourText (juce::Colour colour);
} // namespace tulo
