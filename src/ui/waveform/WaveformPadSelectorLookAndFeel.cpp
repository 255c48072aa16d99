/*
 * Draws the pad menu's entries in two fonts, cutting the text at its first " - ", and gives the
 * entries a minimum height.
 */
#include "WaveformPadSelectorLookAndFeel.h"

#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
WaveformPadSelectorLookAndFeel::WaveformPadSelectorLookAndFeel() : PadMenuLookAndFeel (false)
{
    leftAlignText = true;
}

void WaveformPadSelectorLookAndFeel::drawMenuItemText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                                       const juce::Font& font, juce::Justification justification)
{
    const auto split = text.indexOf (" - ");
    // Text without the separator is drawn whole in the normal font, with the justification the
    // caller gave.
    if (split < 0)
    {
        g.setFont (font);
        g.drawFittedText (text, area, justification, 1);
        return;
    }
    const auto label = text.substring (0, split);
    const auto bold = MachineAssets::loaded() ? MachineAssets::europaBoldFont (font.getHeight()) : font.boldened();
    g.setFont (bold);
    g.drawText (label, area, juce::Justification::centredLeft, false);
    // Measured with the bold font that drew the label, so the rest starts right after it. For "A3
    // - Kick" the rest is " - Kick", separator included. The limit keeps a long label from
    // trimming more than the area has.
    const auto labelWidth = juce::jmin (area.getWidth(), juce::roundToInt (bold.getStringWidthFloat (label)) + 1);
    g.setFont (font);
    g.drawFittedText (text.substring (split), area.withTrimmedLeft (labelWidth), juce::Justification::centredLeft, 1);
}

juce::Font WaveformPadSelectorLookAndFeel::getPopupMenuFont()
{
    return MachineAssets::loaded() ? MachineAssets::europaFont (17.0f) : juce::Font (17.0f);
}

void WaveformPadSelectorLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                                int& idealWidth, int& idealHeight)
{
    PadMenuLookAndFeel::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    // Separators keep the height the base class gives them.
    if (! isSeparator)
        idealHeight = juce::jmax (idealHeight, 26);
}
} // namespace tulo
