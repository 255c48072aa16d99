/*
 * Runs tables of texts through the colour parser under its two rules, one strict about length and
 * one that takes whatever digits it finds, then checks the text written for a colour.
 */
#include "ui/face/ColourText.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    const char* text;
    // No value means the text must be refused. That differs from 0, which is a successful read
    // with every channel at zero.
    std::optional<juce::uint32> argb;
};

// A failed ASSERT leaves only this helper, so the caller's loop still tries the remaining texts.
// The quotes in the trace make blanks and empty texts visible.
void expectReads (const Case& c, tulo::ColourTextRule rule)
{
    SCOPED_TRACE (juce::String ("\"") + c.text + "\"");
    const auto colour = tulo::parseColourText (c.text, rule);
    ASSERT_EQ (colour.has_value(), c.argb.has_value());
    if (colour.has_value())
    {
        EXPECT_EQ (colour->getARGB(), *c.argb);
    }
}
} // namespace

TEST (ColourText, FaceColourTextsAreSixOrEightHexDigits)
{
    // Six digits get full alpha, while eight carry their own in the first pair. Blanks around the
    // text are ignored, but one inside it refuses the whole text.
    for (const auto& c : { Case { "FF0000", 0xffff0000u }, Case { "80FF0000", 0x80ff0000u }, Case { " 00ff7f\n", 0xff00ff7fu },
                           Case { "F00", std::nullopt }, Case { "#FF0000", std::nullopt }, Case { "", std::nullopt },
                           Case { "FF00000", std::nullopt }, Case { "GG0000", std::nullopt }, Case { "FF 0000", std::nullopt } })
        expectReads (c, tulo::ColourTextRule::sixOrEightDigits);
}

TEST (ColourText, TheLcdTextColourReadsWhateverDigitsItHoldsAndIsStoredAsEightLowerCaseDigits)
{
    // As the machine's own LCD reads it: six digits leave the alpha at zero, other characters are skipped.
    for (const auto& c : { Case { "ff020202", 0xff020202u }, Case { "#ff3366cc", 0xff3366ccu }, Case { "00ff00", 0x0000ff00u }, Case { "zz", 0u }, Case { "", std::nullopt } })
        expectReads (c, tulo::ColourTextRule::anyDigits);

    // The length follows the value: 0x00000012 is written with two characters, not eight.
    EXPECT_EQ (tulo::colourText (juce::Colour (0xffa0b0c0)), "ffa0b0c0");
    EXPECT_EQ (tulo::colourText (juce::Colour (0x00000012)), "12") << "no leading zeros";
}
