#include "DialogLook.h"

#include "ui/face/assets/MachineAssets.h"

namespace tulo::dialogs
{
juce::Colour withAlphaFactor (juce::Colour colour, float factor)
{
    const auto alpha = factor <= 0.0f ? 0 : factor >= 1.0f ? 255
                                                           : juce::roundToInt (factor * 255.0f);
    return colour.withAlpha (static_cast<juce::uint8> (alpha));
}

juce::Font machineFont (float height, float fallbackHeight)
{
    return MachineAssets::loaded() ? MachineAssets::europaFont (height) : juce::Font (fallbackHeight);
}

juce::Colour flatButtonColour (juce::Colour colour, bool highlighted, bool down)
{
    const auto each = [&colour] (auto change)
    { return juce::Colour (change (colour.getRed()), change (colour.getGreen()), change (colour.getBlue()), colour.getAlpha()); };
    if (down)
        return each ([] (juce::uint8 v)
                     { return static_cast<juce::uint8> (static_cast<double> (v) / 1.22); });
    if (highlighted)
        return each ([] (juce::uint8 v)
                     { return static_cast<juce::uint8> (255.0 - (255.0 - static_cast<double> (v)) / 1.08); });
    return colour;
}

std::optional<juce::Font> flatButtonFont (int buttonHeight)
{
    if (! MachineAssets::loaded())
        return std::nullopt;
    return MachineAssets::europaFont (juce::jlimit (12.0f, 16.0f, static_cast<float> (buttonHeight) * 0.5f));
}

void paintCloseCross (juce::Graphics& g, juce::Rectangle<int> area, bool hovered)
{
    const auto r = area.toFloat();
    const auto inset = 0.3f * r.getWidth();
    const auto cross = juce::Rectangle<float> (r.getX() + inset, r.getY() + inset, std::max (r.getWidth() - 2.0f * inset, 0.0f),
                                               std::max (r.getHeight() - 2.0f * inset, 0.0f));
    const auto thickness = std::max (0.1f * r.getWidth(), 2.0f);
    g.setColour (hovered ? juce::Colours::white : juce::Colour (text));
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, thickness);
    g.drawLine ({ cross.getBottomLeft(), cross.getTopRight() }, thickness);
}

void styleField (juce::TextEditor& editor, int maxLength, const juce::String& allowed, float fontHeight)
{
    editor.setMultiLine (false);
    editor.setReturnKeyStartsNewLine (false);
    editor.setJustification (juce::Justification::centredLeft);
    editor.setInputRestrictions (maxLength, allowed);
    editor.setIndents (8, 0);
    if (MachineAssets::loaded())
        editor.setFont (MachineAssets::europaFont (fontHeight));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (field));
    editor.setColour (juce::TextEditor::textColourId, juce::Colour (text));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (box));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (accent));
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colour (accent));
}

juce::String printableAscii()
{
    juce::String all;
    for (juce::juce_wchar c = 32; c <= 126; ++c)
        all += juce::String::charToString (c);
    return all;
}

juce::String keepPrintableAscii (const juce::String& source)
{
    juce::String kept;
    for (auto t = source.getCharPointer(); ! t.isEmpty(); ++t)
        if (const auto c = *t; c >= 32 && c <= 126)
            kept += juce::String::charToString (c);
    return kept;
}

void takeFocus (juce::Component& component)
{
    if (component.isShowing())
        component.grabKeyboardFocus();
}

bool isPlainKey (const juce::KeyPress& key, int keyCode)
{
    const auto mods = key.getModifiers();
    return key.getKeyCode() == keyCode && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}

void FlatDialogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background, bool highlighted, bool down)
{
    g.setColour (flatButtonColour (background, highlighted, down));
    g.fillRect (button.getLocalBounds());
}

juce::Font FlatDialogLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    if (auto font = flatButtonFont (buttonHeight))
        return *font;
    return juce::LookAndFeel_V4::getTextButtonFont (button, buttonHeight);
}

void styleFlatButton (juce::TextButton& button, juce::uint32 colour)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}

} // namespace tulo::dialogs
