#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The settings view's palette (ARGB). */
namespace settingsColours
{
    constexpr juce::uint32 background = 0xff1e1e1e;
    constexpr juce::uint32 header = 0xff343434;
    constexpr juce::uint32 accent = 0xff2796dd;
    constexpr juce::uint32 text = 0xffcccccc;
    constexpr juce::uint32 dimmed = 0xff888888;
    constexpr juce::uint32 button = 0xff333333;
    constexpr juce::uint32 highlight = 0xffffffff;
} // namespace settingsColours

/** The machine's embedded faces while its assets are loaded, else the default sans-serif. */
juce::Font settingsRegularFont (float height);
juce::Font settingsBoldFont (float height);

/** Draws the text with every word's first character in the bold face and the rest in the
    regular one, the bold face's height centred in the area; returns where the text ends. */
float drawHeadingText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float height, juce::Colour colour);

/** The cross of a close box, in the colour the caller set. */
void drawCloseGlyph (juce::Graphics& g, juce::Rectangle<float> box);

/** The dark flat look every control inside the settings view inherits: the palette, and the
    settings faces for every text. */
class SettingsLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    SettingsLookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getSliderPopupFont (juce::Slider& slider) override;
    juce::Font getLabelFont (juce::Label& label) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsLookAndFeel)
};
} // namespace tulo

namespace tulo::ui
{
/** A section heading: the title in the heading faces, underlined as far as the text runs. */
class SettingsSectionHeader final : public juce::Component
{
public:
    explicit SettingsSectionHeader (const juce::String& title);

    const juce::String& getTitle() const noexcept { return title; }
    void paint (juce::Graphics& g) override;

private:
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsSectionHeader)
};

std::unique_ptr<SettingsSectionHeader> makeSectionHeader (const juce::String& title);
} // namespace tulo::ui

namespace tulo
{
/** A bold sub-heading inside a section, on one line. */
class AppSubSectionHeader final : public juce::Component
{
public:
    explicit AppSubSectionHeader (const juce::String& title);
    ~AppSubSectionHeader() override;

    const juce::String& getTitle() const noexcept { return title; }
    void paint (juce::Graphics& g) override;

private:
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSubSectionHeader)
};
} // namespace tulo
