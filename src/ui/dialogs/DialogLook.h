#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The palette and drawing steps that the machine's modal panels and notices share. */
namespace tulo::dialogs
{
constexpr juce::uint32 backdrop = 0xc8000000;
constexpr juce::uint32 box = 0xff2a2a2a;
constexpr juce::uint32 text = 0xffcccccc;
constexpr juce::uint32 accent = 0xff2796dd;
constexpr juce::uint32 field = 0xff1e1e1e;
constexpr juce::uint32 confirming = 0xff10ac84;
constexpr juce::uint32 cancelling = 0xffc0392b;

/** The colour with its alpha byte set from a factor: 0 at or below 0, 255 at or above 1,
    else the rounded product. */
juce::Colour withAlphaFactor (juce::Colour colour, float factor);

/** The machine's condensed regular face at `height` while its typefaces are loaded, else the
    default sans-serif face, plain, at `fallbackHeight`. */
juce::Font machineFont (float height, float fallbackHeight);
inline juce::Font machineFont (float height) { return machineFont (height, height); }

/** The flat buttons of the text dialogs: pressed darker by 1 / 1.22, hovered brighter by
    1 / 1.08, square corners. */
juce::Colour flatButtonColour (juce::Colour colour, bool highlighted, bool down);
/** The machine face at clamp (h / 2, 12, 16) while loaded; empty (use the base) otherwise. */
std::optional<juce::Font> flatButtonFont (int buttonHeight);

/** A flat button of a text dialog in `colour`, its text white. */
void styleFlatButton (juce::TextButton& button, juce::uint32 colour);

/** The small close cross of a dialog box, white while hovered. */
void paintCloseCross (juce::Graphics& g, juce::Rectangle<int> area, bool hovered);

/** A dialog's one-line text field: left indent 8, the field palette, at most `maxLength`
    characters of `allowed`; `fontHeight` in the machine face while it is loaded. */
void styleField (juce::TextEditor& editor, int maxLength, const juce::String& allowed, float fontHeight);

/** The printable ASCII characters 32..126 a name may hold. */
juce::String printableAscii();
/** The text with every character outside 32..126 dropped. */
juce::String keepPrintableAscii (const juce::String& text);

/** Gives the component the keyboard focus when it is on the screen (off it there is none). */
void takeFocus (juce::Component& component);

/** Escape or Return with none of Shift, Ctrl or Alt. */
bool isPlainKey (const juce::KeyPress& key, int keyCode);

/** The two flat-button overrides of the text dialogs' look-and-feel. */
class FlatDialogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background, bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
};
} // namespace tulo::dialogs
