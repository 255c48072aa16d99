/*
 * Paints a title as two pieces of text in different weights above a full-width bar. The setters
 * store a value and request a repaint; sizes and fonts are worked out afresh in paint, so a resize
 * needs no extra bookkeeping here.
 */
#include "ui/face/SectionTitle.h"

#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    constexpr float baseFontHeight = 23.6f;
    constexpr int barHeight = 3;
    // Height kept free of text at the bottom: the 3 pixel bar and 8 clear pixels above it.
    constexpr int barBand = 11;
    const juce::Colour textColour (0xffdedede);
    const juce::Colour barColour (0xff2796dd);
} // namespace

SectionTitle::SectionTitle (juce::String initialText) : text (std::move (initialText))
{
    setComponentID ("sectionTitle");
}

void SectionTitle::setText (juce::String newText)
{
    text = std::move (newText);
    repaint();
}

void SectionTitle::setScale (float newScale)
{
    // Exact comparison is enough, as it only saves the repaint when the same scale is set again.
    if (scale == newScale)
        return;
    scale = newScale;
    repaint();
}

void SectionTitle::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;

    const auto width = getWidth();
    const auto textHeight = juce::jmax (getHeight() - barBand, 0);
    const auto first = text.substring (0, 1);
    const auto rest = text.substring (1);

    auto height = baseFontHeight * scale;
    auto bold = MachineAssets::europaBoldFont (height);
    auto regular = MachineAssets::europaFont (height);

    // At the design scale a long title may run past the panel as the artwork does; only a
    // scaled face shrinks it to fit.
    if (scale != 1.0f)
    {
        const auto total = bold.getStringWidthFloat (first) + regular.getStringWidthFloat (rest);
        if (total > 0.0f && total > static_cast<float> (width))
        {
            // Both weights shrink by the same ratio: a 125 pixel title in a 100 pixel width goes
            // to 80 % of its height.
            height = height * static_cast<float> (width) / total;
            bold = MachineAssets::europaBoldFont (height);
            regular = MachineAssets::europaFont (height);
        }
    }

    // Capped at the width so the rectangle for the rest never gets a negative width.
    const auto firstWidth = juce::jmin (width, bold.getStringWidth (first));
    firstLetter.drawText (g, first, bold, textColour, juce::Rectangle<int> (0, 0, firstWidth, textHeight).toFloat(), juce::Justification::centredLeft);
    restOfTitle.drawText (g, rest, regular, textColour, juce::Rectangle<int> (firstWidth, 0, width - firstWidth, textHeight).toFloat(),
                          juce::Justification::centredLeft);

    g.setColour (barColour);
    g.fillRect (0, getHeight() - barHeight, width, barHeight);
}
} // namespace tulo
