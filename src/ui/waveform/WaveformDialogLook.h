#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/* What the waveform editor's two dialogs share: their look-and-feel, the dimmed backdrop
   with its panel, the close glyph and the number text rule. */
namespace tulo::waveformDialog
{
inline const juce::Colour accent { 0xff2796dd };
inline const juce::Colour lightText { 0xffcccccc };
inline const juce::Colour fieldBackground { 0xff1e1e1e };
inline const juce::Colour panelColour { 0xff2a2a2a };
inline const juce::Colour applyGreen { 0xff10ac84 };
inline const juce::Colour cancelRed { 0xffc0392b };

/** Plain buttons that dim when disabled, darken when pressed and brighten when hovered, in
    the machine's typeface while it is loaded. */
class DialogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label& label) override;
};

/** False when the component or any parent is disabled. */
bool enabledWithParents (const juce::Component& component);

/** The machine's label font at the height, or the default font while it is not loaded. */
juce::Font labelFont (float height);

/** The backdrop over the whole dialog and the panel. */
void paintBackdrop (juce::Graphics& g, juce::Rectangle<int> whole, juce::Rectangle<int> panel);

/** An "X" inset 0.3 of the box, white while hovered. */
void paintCloseGlyph (juce::Graphics& g, juce::Rectangle<int> box, bool hovered);

/** A value within 0.05 of a whole number as that number ("100", "-3"), else one decimal. */
juce::String formatOneDecimal (double value);

/** Colours a text field the dialogs' way, in the machine font at 18 while it is loaded. */
void styleNumberField (juce::TextEditor& editor, int maxChars, const juce::String& allowed);

void styleTextButton (juce::TextButton& button, juce::Colour colour, juce::Colour text);
} // namespace tulo::waveformDialog
