/*
 * Draws the tint and centred text that mark a control in assign mode, and repaints the area they
 * cover. The label is wrapped by measured width before drawing, so the number of lines sets where
 * the text starts.
 */
#include "ui/face/MidiAssignOverlay.h"

namespace tulo
{
namespace
{
    juce::Colour stateColour (int state)
    {
        // The alpha of 0x99 is 60 percent, so the control stays visible under the tint.
        switch (state)
        {
            case 1: return juce::Colour (0x992e7d46);
            case 2: return juce::Colour (0x99cc7a1e);
            default: return juce::Colour (0x998a2f2f);
        }
    }

    constexpr float lineHeight = 14.0f;
    constexpr int overlaySpill = 64;
} // namespace

void drawMidiAssignOverlay (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& label, int state, int shape)
{
    g.setColour (stateColour (state));
    if (shape == 1)
        g.fillEllipse (area);
    else
        g.fillRoundedRectangle (area, 4.0f);

    if (label.isEmpty() || label == "unbound" || label == "no target yet")
        return;

    const juce::Font font (12.0f, juce::Font::plain);
    // Six pixels are kept free on each side, and the wrap is four narrower still. The lower bound
    // of 4 keeps both widths positive on tiny controls.
    const auto textWidth = juce::jmax (4.0f, area.getWidth() - 12.0f);
    const auto lines = wrapAssignLabel (font, label, juce::jmax (4.0f, textWidth - 4.0f));
    // Half the text height above the centre: three lines are 42 high, so a centre at 50 starts
    // them at 29.
    const auto firstTop = area.getCentreY() - lineHeight * static_cast<float> (lines.size()) / 2.0f;

    g.setFont (font);
    g.setColour (juce::Colours::white);
    for (int i = 0; i < lines.size(); ++i)
        g.drawText (lines[i],
                    juce::Rectangle<int> (juce::roundToInt (area.getX() + 6.0f),
                                          juce::roundToInt (firstTop + lineHeight * static_cast<float> (i)),
                                          juce::roundToInt (textWidth), static_cast<int> (lineHeight)),
                    juce::Justification::centred, false);
}

juce::StringArray wrapAssignLabel (const juce::Font& font, const juce::String& text, float maxWidth)
{
    const auto fits = [&font, maxWidth] (const juce::String& s)
    { return font.getStringWidthFloat (s) <= maxWidth; };

    juce::StringArray lines;
    juce::String current;
    juce::StringArray tokens;
    tokens.addTokens (text, " ", {});

    for (const auto& token : tokens)
    {
        const auto candidate = current.isEmpty() ? token : current + " " + token;
        if (fits (candidate))
        {
            current = candidate;
            continue;
        }
        if (current.isNotEmpty())
        {
            lines.add (current);
            current.clear();
        }
        if (fits (token))
        {
            current = token;
            continue;
        }
        juce::String piece;
        for (auto p = token.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto withChar = piece + juce::String::charToString (*p);
            // A piece takes its first character even if that alone is too wide, so no empty line
            // is added.
            if (piece.isNotEmpty() && ! fits (withChar))
            {
                lines.add (piece);
                piece = juce::String::charToString (*p);
            }
            else
            {
                piece = withChar;
            }
        }
        // The rest of a broken word stays open, and the next word may join it on the line.
        current = piece;
    }

    if (current.isNotEmpty())
        lines.add (current);
    // Reached with empty text, for example.
    if (lines.isEmpty())
        lines.add (text);
    return lines;
}

void repaintAssignOverlay (juce::Component& component)
{
    component.repaint();
    auto* parent = component.getParentComponent();
    if (parent == nullptr)
        return;
    auto area = component.getBounds();
    // getBounds leaves the component's transform out, so it is applied here to get the area in the
    // parent's coordinates. The spill is added afterwards and is not scaled.
    if (! component.getTransform().isIdentity())
        area = area.transformedBy (component.getTransform());
    parent->repaint (area.withHeight (juce::jmax (0, area.getHeight() + overlaySpill)));
}
} // namespace tulo
