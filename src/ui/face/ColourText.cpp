/*
 * Turns the text of a colour setting into a colour, strictly or leniently as the rule asks, and a
 * colour back into text.
 */
#include "ui/face/ColourText.h"

namespace tulo
{
std::optional<juce::Colour> parseColourText (const juce::String& text, ColourTextRule rule)
{
    if (rule == ColourTextRule::anyDigits)
        return text.isEmpty() ? std::nullopt : std::optional<juce::Colour> (juce::Colour::fromString (text));

    const auto digits = text.trim();
    if ((digits.length() != 6 && digits.length() != 8) || ! digits.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;
    const auto value = static_cast<juce::uint32> (digits.getHexValue32());
    // Six digits carry no alpha, so ff8000 becomes 0xffff8000; eight are taken as they stand,
    // alpha first.
    return juce::Colour (digits.length() == 6 ? (0xff000000u | value) : value);
}

juce::String colourText (juce::Colour colour)
{
    return juce::String::toHexString (static_cast<juce::int64> (colour.getARGB()));
}
} // namespace tulo
