/*
 * Draws a line word by word, switching fonts after the first letter and moving x on by the
 * measured width of what was drawn.
 */
#include "ui/face/BoldInitials.h"

namespace tulo
{
void drawBoldInitials (juce::Graphics& g, const juce::String& text, float x, float baseline, const juce::Font& bold, const juce::Font& plain)
{
    const auto words = juce::StringArray::fromTokens (text, " ", "");
    for (int i = 0; i < words.size(); ++i)
    {
        const auto first = words[i].substring (0, 1);
        const auto rest = words[i].substring (1) + (i + 1 < words.size() ? " " : "");
        g.setFont (bold);
        g.drawSingleLineText (first, juce::roundToInt (x), juce::roundToInt (baseline));
        // x stays a float and is rounded only for drawing, so rounding errors do not add up along
        // the line.
        x += bold.getStringWidthFloat (first);
        g.setFont (plain);
        g.drawSingleLineText (rest, juce::roundToInt (x), juce::roundToInt (baseline));
        x += plain.getStringWidthFloat (rest);
    }
}
} // namespace tulo
