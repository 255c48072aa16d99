#pragma once

#include "ui/settings/SettingsViewHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tulo
{
class AppearanceStack;
class ImagePickerSection;
class SettingsPageHost;

/** The machine-face texture: a preview of the machine with the texture applied, the Fit,
    Textured, Brightness and Blur controls of a chosen custom texture (hidden for the stock
    one), and the "Machine Texture" picker. Made at each build of the appearance tab, and
    only when the texture picker has a library. Message thread. */
class MachineTextureSection
{
public:
    MachineTextureSection (SettingsPageHost& host, ImagePickerSection& texturePicker);
    ~MachineTextureSection();

    /** The preview, the controls (hidden until the picker's rows say which texture is
        chosen) and the picker; nothing without a library. */
    void buildTextureSection();

    /** The stored "machineTexture" as the library resolves it; "stock" without a library. */
    juce::String currentTextureId() const;
    bool isCustomTextureSelected() const;
    /** Posts one refresh of the preview's machine picture; repeated calls before it runs cost
        nothing more. */
    void scheduleSnapshotRefresh();
    /** The preview's size in a column of that width: the machine's aspect, at most 240 high. */
    juce::Rectangle<int> texturePreviewSize (int width) const;

    juce::Component* getTexturePreview() noexcept { return texturePreview.get(); }
    juce::ComboBox* getTextureFitBox() noexcept { return textureFitBox.get(); }
    juce::ToggleButton* getTexturedToggle() noexcept { return texturedToggle.get(); }
    juce::Slider* getTextureBrightnessSlider() noexcept { return textureBrightnessSlider.get(); }
    juce::Slider* getTextureBlurSlider() noexcept { return textureBlurSlider.get(); }

    /** The picker's heading, the preview, the controls while shown, the picker's rows. */
    void layout (AppearanceStack& stack);
    /** The same heights, for a column `controlWidth` wide. */
    int contentHeight (int controlWidth) const;

private:
    std::unique_ptr<juce::Slider> makeTextureSlider (const juce::String& helpId, const juce::String& title, double doubleClickValue);
    void applyTextureControls (bool persist);
    void syncTextureControls();
    void refreshTexturePreviewSnapshot();
    bool areControlsShown() const;

    SettingsPageHost& host;
    ImagePickerSection& picker;
    MachineChromeSnapshot textureSnapshot;
    std::unique_ptr<juce::Component> texturePreview;
    juce::OwnedArray<juce::Label> textureRowLabels;
    std::unique_ptr<juce::ComboBox> textureFitBox;
    std::unique_ptr<juce::ToggleButton> texturedToggle;
    std::unique_ptr<juce::Slider> textureBrightnessSlider;
    std::unique_ptr<juce::Slider> textureBlurSlider;
    bool textureSliderDragging = false;
    bool snapshotRefreshPending = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MachineTextureSection)
    JUCE_DECLARE_NON_COPYABLE (MachineTextureSection)
};
} // namespace tulo
