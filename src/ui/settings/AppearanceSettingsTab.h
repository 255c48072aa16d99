#pragma once

#include "ui/settings/SettingsPage.h"

#include <memory>

namespace juce
{
class ColourSelector;
}

namespace tulo
{
class ButtonsPadsSection;
class ColourCallOuts;
class ImagePickerSection;
class LcdAppearanceSection;
class MachineTextureSection;

/** The Appearance tab: one column of the LCD section, the "Background" picker, the machine
    texture section, "Buttons & Pads" and "Shortcuts". The pickers and the colour call-outs
    belong to the view (they outlive a rebuild); the sections are made at each build. */
class AppearanceSettingsTab final : public SettingsPage
{
public:
    AppearanceSettingsTab (SettingsPageHost& host, ImagePickerSection& backgroundPicker, ImagePickerSection& texturePicker, ColourCallOuts& callOuts);
    ~AppearanceSettingsTab() override;

    /** Builds the sections in their order. */
    void build() override;
    void layout (juce::Rectangle<int> area) override;
    int contentHeight (int available) const override;

    /** A change of one of the tab's colour selectors: a button colour's goes to its row, any
        other to the LCD text colour. */
    void colourChosen (juce::ColourSelector& selector);

    LcdAppearanceSection& lcd() noexcept { return *lcdSection; }
    MachineTextureSection& texture() noexcept { return *textureSection; }
    ButtonsPadsSection& buttonsPads() noexcept { return *buttonsPadsSection; }
    juce::ToggleButton* getShortcutHintsToggle() noexcept { return shortcutHintsToggle.get(); }

private:
    void clear();
    void buildShortcutsSection();

    SettingsPageHost& host;
    ImagePickerSection& backgroundPicker;
    ImagePickerSection& texturePicker;
    ColourCallOuts& callOuts;
    std::unique_ptr<LcdAppearanceSection> lcdSection;
    std::unique_ptr<MachineTextureSection> textureSection;
    std::unique_ptr<ButtonsPadsSection> buttonsPadsSection;
    std::unique_ptr<juce::Component> shortcutsHeader;
    std::unique_ptr<juce::Label> shortcutHintsLabel;
    std::unique_ptr<juce::ToggleButton> shortcutHintsToggle;
};
} // namespace tulo
