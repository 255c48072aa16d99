/*
 * Draws and styles the controls that the waveform editor's dialogs share. The look-and-feel
 * derives each button state from the one background colour it is handed, which styleTextButton
 * sets, so a dialog picks a single colour per button. Each font choice checks whether the machine
 * typeface is loaded at the time of the call and otherwise falls back to a JUCE or existing font.
 */
#include "ui/waveform/WaveformDialogLook.h"

#include "ui/face/assets/MachineAssets.h"

#include <cmath>

namespace tulo::waveformDialog
{
bool enabledWithParents (const juce::Component& component)
{
    // The walk starts at the component itself and ends above the top-level one, whose parent is
    // null.
    for (auto* p = &component; p != nullptr; p = p->getParentComponent())
        if (! p->isEnabled())
            return false;
    return true;
}

void DialogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    auto colour = backgroundColour;
    // Applies f to one channel and cuts the result to a byte, so f has to stay within 0 to 255.
    const auto per = [] (juce::uint8 v, auto f)
    { return static_cast<juce::uint8> (f (static_cast<float> (v))); };
    // The order decides: a disabled button ignores press and hover, and a press wins over the
    // hover that comes with it.
    if (! enabledWithParents (button))
        colour = colour.withMultipliedAlpha (0.4f);
    else if (down)
    {
        const auto darker = [] (float c)
        { return c / 1.22f; };
        // A channel of 200 becomes 200 / 1.22 = 163; alpha is kept.
        colour = juce::Colour (per (colour.getRed(), darker), per (colour.getGreen(), darker), per (colour.getBlue(), darker), colour.getAlpha());
    }
    else if (highlighted)
    {
        const auto brighter = [] (float c)
        { return 255.0f - (255.0f - c) / 1.08f; };
        // Shrinks the distance to white, so no channel can pass 255: 200 becomes 255 - 55 / 1.08 =
        // 204, and 0 becomes 18.
        colour = juce::Colour (per (colour.getRed(), brighter), per (colour.getGreen(), brighter), per (colour.getBlue(), brighter), colour.getAlpha());
    }
    g.setColour (colour);
    g.fillRect (button.getLocalBounds());
}

juce::Font DialogLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // Half the button height, held to 12 to 16: a height of 28 gives 14, and 40 gives 16.
    if (MachineAssets::loaded())
        return MachineAssets::europaFont (juce::jlimit (12.0f, 16.0f, static_cast<float> (buttonHeight) * 0.5f));
    return juce::LookAndFeel_V4::getTextButtonFont (button, buttonHeight);
}

juce::Font DialogLookAndFeel::getLabelFont (juce::Label& label)
{
    return MachineAssets::loaded() ? MachineAssets::europaFont (14.0f) : label.getFont();
}

juce::Font labelFont (float height)
{
    return MachineAssets::loaded() ? MachineAssets::europaFont (height) : juce::Font (height);
}

void paintBackdrop (juce::Graphics& g, juce::Rectangle<int> whole, juce::Rectangle<int> panel)
{
    // Half-transparent black goes down first, so the panel painted after it is not dimmed.
    g.setColour (juce::Colour (0x80000000));
    g.fillRect (whole);
    g.setColour (panelColour);
    g.fillRect (panel);
}

void paintCloseGlyph (juce::Graphics& g, juce::Rectangle<int> box, bool hovered)
{
    const auto b = box.toFloat();
    // The inset comes from the width for both axes, so the cross is even in a square box. A 30 px
    // box gives inset 9 and thickness 3; below 20 px the 2 px minimum holds.
    const auto inset = 0.3f * b.getWidth();
    const auto thickness = std::max (0.1f * b.getWidth(), 2.0f);
    g.setColour (hovered ? juce::Colours::white : lightText);
    g.drawLine (b.getX() + inset, b.getY() + inset, b.getRight() - inset, b.getBottom() - inset, thickness);
    g.drawLine (b.getX() + inset, b.getBottom() - inset, b.getRight() - inset, b.getY() + inset, thickness);
}

juce::String formatOneDecimal (double value)
{
    const auto nearest = std::round (value);
    // 99.96 gives "100" rather than "100.0", while 2.94 is 0.06 away from 3 and gives "2.9". Going
    // through an integer also turns -0.03 into "0" with no minus sign.
    if (std::abs (value - nearest) < 0.05)
        return juce::String (static_cast<juce::int64> (nearest));
    return juce::String (value, 1);
}

void styleNumberField (juce::TextEditor& editor, int maxChars, const juce::String& allowed)
{
    editor.setMultiLine (false);
    editor.setInputRestrictions (maxChars, allowed);
    editor.setJustification (juce::Justification::centred);
    editor.setIndents (8, 0);
    // JUCE uses this font and the text colour below for text added later, so style the field
    // before filling it.
    if (MachineAssets::loaded())
        editor.setFont (MachineAssets::europaFont (18.0f));
    editor.setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    editor.setColour (juce::TextEditor::textColourId, lightText);
    editor.setColour (juce::TextEditor::outlineColourId, panelColour);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    editor.setColour (juce::CaretComponent::caretColourId, accent);
}

void styleTextButton (juce::TextButton& button, juce::Colour colour, juce::Colour text)
{
    // On and off get the same colours, so the toggle state does not show.
    button.setColour (juce::TextButton::buttonColourId, colour);
    button.setColour (juce::TextButton::buttonOnColourId, colour);
    button.setColour (juce::TextButton::textColourOffId, text);
    button.setColour (juce::TextButton::textColourOnId, text);
}
} // namespace tulo::waveformDialog
