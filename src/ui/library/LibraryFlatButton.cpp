/*
 * Draws a flat rectangular button and turns a mouse release over it into a call of the stored
 * callback. The mouse handlers and setters change only the stored state and ask for a repaint;
 * paint then picks the fill, border and label or icon from that state.
 */
#include "ui/library/LibraryFlatButton.h"

#include "ui/face/assets/MachineAssets.h"
#include "ui/library/LibraryPalette.h"

namespace tulo
{
LibraryFlatButton::LibraryFlatButton (const juce::String& text) : label (text) {}

void LibraryFlatButton::mouseEnter (const juce::MouseEvent&) { setHovered (true); }
void LibraryFlatButton::mouseExit (const juce::MouseEvent&) { setHovered (false); }

void LibraryFlatButton::setHovered (bool over)
{
    hovered = over;
    repaint();
}

void LibraryFlatButton::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that got the press, even when the pointer has left
    // it, so the position is checked here. In a button 80 px wide, x = 79 clicks and x = 80 does
    // not.
    const auto p = e.getPosition();
    if (onClick && p.x >= 0 && p.y >= 0 && p.x < getWidth() && p.y < getHeight())
        onClick();
}

void LibraryFlatButton::setOnClick (std::function<void()> action)
{
    onClick = std::move (action);
}

void LibraryFlatButton::setLabel (const juce::String& text)
{
    // An unchanged label costs no repaint, so callers may set it repeatedly.
    if (text != label)
    {
        label = text;
        repaint();
    }
}

void LibraryFlatButton::setIconStyle (int style)
{
    if (style != iconStyle)
    {
        iconStyle = style;
        repaint();
    }
}

void LibraryFlatButton::paint (juce::Graphics& g)
{
    using namespace libraryPalette;
    const auto face = juce::Colour (fieldFill);
    g.fillAll (hovered ? face.brighter (0.15f) : face);
    g.setColour (withAlphaByte (secondary, 0x80));
    g.drawRect (getLocalBounds(), 1);
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    if (iconStyle == 0)
    {
        g.setColour (juce::Colour (text));
        g.setFont (MachineAssets::europaFont (14.0f));
        g.drawText (label, getLocalBounds(), juce::Justification::centred, true);
    }
    else if (iconStyle == 1)
    {
        juce::Path triangle;
        // With w = 80 and h = 34 the inset is 10.2, so the triangle runs from x = 10.2 to its tip
        // at 69.8.
        triangle.addTriangle (0.3f * h, 0.3f * h, 0.3f * h, 0.7f * h, std::max (0.0f, w - 0.6f * h) + 0.3f * h, 0.5f * h);
        g.setColour (juce::Colour (text));
        g.fillPath (triangle);
    }
    else
    {
        g.setColour (juce::Colour (accent));
        g.fillRect (0.3f * h, 0.3f * h, std::max (0.0f, w - 0.6f * h), 0.4f * h);
    }
}
} // namespace tulo
