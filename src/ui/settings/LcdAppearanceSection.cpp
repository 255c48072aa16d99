/*
 * Builds the LCD rows of the appearance tab and ties each control to its setting and to a live
 * preview. The controls hold the current state: their handlers write the setting and repaint, and
 * the preview asks for its values through callbacks that read those same controls. The text colour
 * is kept uninverted in lcdTextColour, while the swatch and the selector show it as it looks, so a
 * colour is converted on its way in and out whenever Invert is on. buildLcdSection has to run
 * before layout has anything to place.
 */
#include "ui/settings/LcdAppearanceSection.h"

#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/face/ColourText.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/settings/AppearanceStack.h"
#include "ui/settings/ColourCallOuts.h"
#include "ui/settings/SettingLabels.h"
#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsPage.h"

namespace tulo
{
namespace
{
    constexpr juce::uint32 defaultTextColour = 0xff020202;
    // Opening and finding the selector both go by this name, so the two must use the same one.
    const char* const selectorName = "lcdTextColour";

    juce::Colour inverted (juce::Colour c)
    {
        // Each channel becomes 255 minus itself and alpha is kept: 0xff020202 turns into
        // 0xfffdfdfd. Applying it twice gives the first colour back, which is why one function
        // serves both directions.
        return juce::Colour (static_cast<juce::uint8> (255 - c.getRed()), static_cast<juce::uint8> (255 - c.getGreen()), static_cast<juce::uint8> (255 - c.getBlue()), c.getAlpha());
    }
} // namespace

LcdAppearanceSection::LcdAppearanceSection (SettingsPageHost& owner, ColourCallOuts& colourCallOuts) : host (owner), callOuts (colourCallOuts) {}

// Defined here because the header only forward-declares LCDDisplayComponent, and its unique_ptr
// needs the complete type to delete it.
LcdAppearanceSection::~LcdAppearanceSection() = default;

void LcdAppearanceSection::buildLcdSection()
{
    auto& settings = host.settings();
    auto& content = host.content();
    // Read as the machine's own LCD reads it, whatever digits the text holds.
    lcdTextColour = parseColourText (settings.get (ids::lcdTextColor).toString(), ColourTextRule::anyDigits).value_or (juce::Colour (defaultTextColour));

    lcdHeader = ui::makeSectionHeader ("LCD");
    content.addAndMakeVisible (*lcdHeader);

    // The label gets the help id of its setting, the same one its control receives at the end, so
    // both lead to the same help.
    const auto labelFor = [&content] (const juce::String& text, const juce::Identifier& key)
    { return appearance::makeRowLabel (content, text, settingHelpId (key)); };

    lcdGlareLabel = labelFor ("LCD Glare", ids::lcdGlare);
    lcdGlareToggle = appearance::makeToggle ("LCD Glare", static_cast<bool> (settings.get (ids::lcdGlare)));
    lcdGlareToggle->onClick = [this]
    {
        host.settings().set (ids::lcdGlare, lcdGlareToggle->getToggleState());
        lcdPreview->repaint();
    };

    lcdInvertLabel = labelFor ("Invert", ids::lcdInvert);
    lcdInvertToggle = appearance::makeToggle ("Invert", static_cast<bool> (settings.get (ids::lcdInvert)));
    // Flipping the switch changes how the text colour looks but not the stored colour, so the
    // swatch and an open selector have to be recoloured.
    lcdInvertToggle->onClick = [this]
    {
        host.settings().set (ids::lcdInvert, lcdInvertToggle->getToggleState());
        lcdTextColourButton->setColour (juce::TextButton::buttonColourId, lcdTextColourForDisplay());
        // The selector exists only while it is open. It is updated without a notification, so the
        // new look is not taken for a colour the user picked.
        if (auto* selector = getLcdColourSelector())
            selector->setCurrentColour (lcdTextColourForDisplay(), juce::dontSendNotification);
        lcdPreview->repaint();
        host.repaintMachine();
    };

    lcdPreview = std::make_unique<LCDDisplayComponent>();
    // The providers run whenever the preview draws, so a handler only has to repaint it. They read
    // the controls, not the settings.
    lcdPreview->setGlareProvider ([this]
                                  { return lcdGlareToggle != nullptr && lcdGlareToggle->getToggleState(); });
    // The preview is made before the sliders, so the null check and the fallback cover a draw that
    // comes before they exist. The slider's degrees become a fraction: 180 gives 0.5.
    lcdPreview->setHueProvider ([this]
                                { return lcdHueSlider != nullptr ? static_cast<float> (lcdHueSlider->getValue() / 360.0) : 0.338f; });
    lcdPreview->setSaturationProvider ([this]
                                       { return lcdSaturationSlider != nullptr ? static_cast<float> (lcdSaturationSlider->getValue() / 100.0) : 1.0f; });
    // Hands over the uninverted colour; whether to invert it is passed on separately by the next
    // provider.
    lcdPreview->setTextColourProvider ([this]
                                       { return lcdTextColour; });
    lcdPreview->setInvertProvider ([this]
                                   { return isInverted(); });
    lcdPreview->setComponentID ("settings.appearance.lcd-preview");
    content.addAndMakeVisible (*lcdPreview);

    lcdHueLabel = labelFor ("Background Hue", ids::lcdBgHue);
    lcdHueSlider = appearance::makeSlider (360.0, 0.0);
    // The setting holds a fraction and the slider shows degrees, so 0.25 appears as 90. Setting it
    // without a notification keeps the build from writing the setting back.
    lcdHueSlider->setValue (static_cast<double> (settings.get (ids::lcdBgHue)) * 360.0, juce::dontSendNotification);
    lcdHueSlider->onValueChange = [this]
    {
        host.settings().set (ids::lcdBgHue, lcdHueSlider->getValue() / 360.0);
        lcdPreview->repaint();
    };

    lcdSaturationLabel = labelFor ("Saturation", ids::lcdBgSat);
    lcdSaturationSlider = appearance::makeSlider (200.0, 1.0);
    // Stored as a factor and shown as a percentage: 1.25 appears as 125, and the slider's top of
    // 200 is stored as 2.0.
    lcdSaturationSlider->setValue (static_cast<double> (settings.get (ids::lcdBgSat)) * 100.0, juce::dontSendNotification);
    lcdSaturationSlider->onValueChange = [this]
    {
        host.settings().set (ids::lcdBgSat, lcdSaturationSlider->getValue() / 100.0);
        lcdPreview->repaint();
    };

    lcdTextColourLabel = labelFor ("Text Color", ids::lcdTextColor);
    lcdTextColourButton = std::make_unique<juce::TextButton>();
    // The button has no text, only its colour, so the title gives it an accessible name.
    lcdTextColourButton->setTitle ("Text Color");
    lcdTextColourButton->setColour (juce::TextButton::buttonColourId, lcdTextColourForDisplay());
    lcdTextColourButton->onClick = [this]
    { openLcdTextColourSelector(); };

    const std::pair<juce::Component*, const juce::Identifier*> controls[] = {
        { lcdGlareToggle.get(), &ids::lcdGlare },
        { lcdInvertToggle.get(), &ids::lcdInvert },
        { lcdHueSlider.get(), &ids::lcdBgHue },
        { lcdSaturationSlider.get(), &ids::lcdBgSat },
        { lcdTextColourButton.get(), &ids::lcdTextColor },
    };
    // Controls are added in the order of this table, after the preview and the labels; a new
    // control needs an entry here to get its help id and become visible.
    for (const auto& [control, key] : controls)
    {
        control->setComponentID (settingHelpId (*key));
        content.addAndMakeVisible (*control);
    }
}

bool LcdAppearanceSection::isInverted() const
{
    // Counts as off until the toggle has been made.
    return lcdInvertToggle != nullptr && lcdInvertToggle->getToggleState();
}

juce::Colour LcdAppearanceSection::lcdTextColourForDisplay() const
{
    return isInverted() ? inverted (lcdTextColour) : lcdTextColour;
}

juce::ColourSelector* LcdAppearanceSection::getLcdColourSelector() const
{
    return callOuts.find (selectorName);
}

void LcdAppearanceSection::openLcdTextColourSelector()
{
    // Opens with the colour as shown, which is also the form onLcdTextColourChosen expects back.
    if (lcdTextColourButton != nullptr)
        callOuts.open (selectorName, lcdTextColourForDisplay(), *lcdTextColourButton);
}

void LcdAppearanceSection::onLcdTextColourChosen (juce::Colour colour)
{
    // The stored colour is always opaque, whatever alpha the selector gives.
    const auto shown = colour.withAlpha (static_cast<juce::uint8> (0xff));
    // Undoes the inversion before storing. With Invert on, picking white stores black, which the
    // display turns back into white.
    lcdTextColour = isInverted() ? inverted (shown) : shown;
    host.settings().set (ids::lcdTextColor, colourText (lcdTextColour));
    // The swatch takes the picked colour itself, since that is already the displayed form.
    if (lcdTextColourButton != nullptr)
        lcdTextColourButton->setColour (juce::TextButton::buttonColourId, shown);
    if (lcdPreview != nullptr)
        lcdPreview->repaint();
}

void LcdAppearanceSection::layout (AppearanceStack& stack)
{
    const auto all = stack.fullWidth();
    const auto u = stack.controlWidth();
    stack.place (lcdHeader.get(), 28, all);
    stack.gap (8);
    stack.toggleRow (lcdGlareToggle.get(), lcdGlareLabel.get());
    stack.toggleRow (lcdInvertToggle.get(), lcdInvertLabel.get());
    // The preview's height depends on the column's width, so contentHeight has to be given the
    // same width to agree with this.
    stack.place (lcdPreview.get(), appearance::lcdPreviewHeight (u), u);
    stack.gap (14);
    stack.labelledControl (lcdHueLabel.get(), lcdHueSlider.get());
    stack.labelledControl (lcdSaturationLabel.get(), lcdSaturationSlider.get());
    stack.place (lcdTextColourLabel.get(), 20, all);
    stack.place (lcdTextColourButton.get(), 28, 120);
}

int LcdAppearanceSection::contentHeight (int controlWidth)
{
    // The 294 stands for everything but the preview. The heights and gaps written out in layout
    // make 28 + 8 + 14 + 20 + 28 = 98 of it, so a change to a row there needs a change here.
    return appearance::lcdPreviewHeight (controlWidth) + 294;
}
} // namespace tulo
