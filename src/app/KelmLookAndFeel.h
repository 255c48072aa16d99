#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vyr::ui
{
/** The framework views' dark, flat look: one blue accent and a condensed grotesque face on the
    standard widgets. Everything not overridden keeps LookAndFeel_V4's behaviour. */
class KelmLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 panel = 0xff333333;
    static constexpr juce::uint32 window = 0xff1e1e1e;
    static constexpr juce::uint32 text = 0xffcccccc;
    static constexpr juce::uint32 muted = 0xff9c9c9c;
    static constexpr juce::uint32 accent = 0xff2796dd;

    KelmLookAndFeel();

    /** The regular and bold cuts at a height of at least 1; the framework's default font when
        the embedded typeface cannot be made. Any thread: the typefaces are made once. */
    static juce::Font regularFont (float height);
    static juce::Font boldFont (float height);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    /** Each channel c becomes 255 - (255 - c) / divisor, truncated; alpha kept. */
    static juce::Colour brightenedBy (juce::Colour colour, float divisor);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelmLookAndFeel)
};

/** The framework face for views that draw their own text. */
inline juce::Font regularCondensedFont (float height) { return KelmLookAndFeel::regularFont (height); }
inline juce::Font boldCondensedFont (float height) { return KelmLookAndFeel::boldFont (height); }
} // namespace vyr::ui
