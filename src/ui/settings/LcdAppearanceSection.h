#pragma once

#include "ui/settings/ColourCallOuts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class LCDDisplayComponent;

namespace tulo
{
class AppearanceStack;
class SettingsPageHost;

/** How the machine's LCD looks: glass glare, inverted drawing, backlight hue and saturation
    and the text colour, with a live LCD preview. Each control writes its setting at once;
    the text colour is picked as it looks and stored before inversion. Made at each build of
    the appearance tab. Message thread. */
class LcdAppearanceSection
{
public:
    LcdAppearanceSection (SettingsPageHost& host, ColourCallOuts& callOuts);
    ~LcdAppearanceSection();

    /** The "LCD" heading and its rows, added to the content. */
    void buildLcdSection();

    /** The stored colour, inverted while "Invert" is on: the colour the LCD shows. */
    juce::Colour lcdTextColourForDisplay() const;
    /** Opens the text colour's selector over the "Text Color" swatch. */
    void openLcdTextColourSelector();
    /** A colour picked in the text colour's selector. */
    void onLcdTextColourChosen (juce::Colour colour);

    LCDDisplayComponent* getLcdPreview() noexcept { return lcdPreview.get(); }
    juce::ToggleButton* getLcdGlareToggle() noexcept { return lcdGlareToggle.get(); }
    juce::ToggleButton* getLcdInvertToggle() noexcept { return lcdInvertToggle.get(); }
    juce::Slider* getLcdHueSlider() noexcept { return lcdHueSlider.get(); }
    juce::Slider* getLcdSaturationSlider() noexcept { return lcdSaturationSlider.get(); }
    juce::TextButton* getLcdTextColourButton() noexcept { return lcdTextColourButton.get(); }
    /** The text colour's open selector, or null. */
    juce::ColourSelector* getLcdColourSelector() const;

    void layout (AppearanceStack& stack);
    /** The section's height in a column `controlWidth` wide. */
    static int contentHeight (int controlWidth);

private:
    bool isInverted() const;

    SettingsPageHost& host;
    ColourCallOuts& callOuts;
    juce::Colour lcdTextColour { 0xff020202 };
    std::unique_ptr<juce::Component> lcdHeader;
    std::unique_ptr<LCDDisplayComponent> lcdPreview;
    std::unique_ptr<juce::Label> lcdGlareLabel, lcdInvertLabel, lcdHueLabel, lcdSaturationLabel, lcdTextColourLabel;
    std::unique_ptr<juce::ToggleButton> lcdGlareToggle, lcdInvertToggle;
    std::unique_ptr<juce::Slider> lcdHueSlider, lcdSaturationSlider;
    std::unique_ptr<juce::TextButton> lcdTextColourButton;

    JUCE_DECLARE_NON_COPYABLE (LcdAppearanceSection)
};
} // namespace tulo
