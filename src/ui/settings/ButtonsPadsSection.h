#pragma once

#include "ui/settings/ColourCallOuts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tulo
{
class AppearanceStack;
class SettingsPageHost;

/** "Buttons & Pads": the colours of the machine face's buttons, red buttons and pads, each
    picked in a colour selector and stored as text (empty for the images' own colour), with
    "Reset to Default". Made at each build of the appearance tab. Message thread. */
class ButtonsPadsSection
{
public:
    /** `onFaceRecoloured` runs after each change, for pictures of the face to follow. */
    ButtonsPadsSection (SettingsPageHost& host, ColourCallOuts& callOuts, std::function<void()> onFaceRecoloured);
    ~ButtonsPadsSection();

    /** The heading, a label and swatch per colour, and the reset button; applies the stored
        colours to the face. */
    void buildButtonsPadsSection();

    /** Stores the row's colour (made opaque) or none, tints the face and the swatch. */
    void setButtonColour (int row, std::optional<juce::Colour> colour);
    void openButtonColourSelector (int row);
    /** The row whose selector has that name, or -1. */
    static int rowOfSelector (const juce::String& selectorName);
    void onButtonColourChosen (int row, juce::Colour colour);

    juce::TextButton* getButtonColourSwatch (int row) noexcept { return buttonColourSwatches[row]; }
    juce::TextButton* getResetColoursButton() noexcept { return resetColoursButton.get(); }
    juce::ColourSelector* getButtonColourSelector (int row) const;

    void layout (AppearanceStack& stack);
    static constexpr int height = 274;

private:
    SettingsPageHost& host;
    ColourCallOuts& callOuts;
    std::function<void()> onFaceRecoloured;
    std::unique_ptr<juce::Component> buttonsPadsHeader;
    juce::OwnedArray<juce::Label> buttonColourLabels;
    juce::OwnedArray<juce::TextButton> buttonColourSwatches;
    std::unique_ptr<juce::TextButton> resetColoursButton;

    JUCE_DECLARE_NON_COPYABLE (ButtonsPadsSection)
};
} // namespace tulo
