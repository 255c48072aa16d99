/*
 * Builds the colour rows for the machine face and carries each choice to the settings, the assets
 * and the swatch. One fixed table ties a setting, an asset colour slot and a selector name to a
 * row number, and the methods work by that number. A swatch click opens a selector, while picks
 * and the reset both end in setButtonColour, where a colour is stored and shown. Build first: the
 * later calls look up the swatches it makes.
 */
#include "ui/settings/ButtonsPadsSection.h"

#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/face/ColourText.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/settings/AppearanceStack.h"
#include "ui/settings/ColourCallOuts.h"
#include "ui/settings/SettingLabels.h"
#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsPage.h"

#include <array>

namespace tulo
{
namespace
{
    struct ButtonColourRow
    {
        // Held by reference, so the identifier has to outlive the static table.
        const juce::Identifier& key;
        int slot;
        const char* label;
        const char* selectorName;
    };

    const std::array<ButtonColourRow, 3>& buttonColourRows()
    {
        static const std::array<ButtonColourRow, 3> rows { {
            { ids::buttonColor, 0, "Button Color", "buttonColour" },
            { ids::redButtonColor, 1, "Red Button Color", "redButtonColour" },
            { ids::padColor, 2, "Pad Color", "padColour" },
        } };
        return rows;
    }

    // Clamps instead of failing: row 7 gives the pad row, row -1 the first. The bound 2 belongs to
    // a table of three rows.
    const ButtonColourRow& rowAt (int row) { return buttonColourRows()[static_cast<size_t> (juce::jlimit (0, 2, row))]; }
} // namespace

ButtonsPadsSection::ButtonsPadsSection (SettingsPageHost& owner, ColourCallOuts& colourCallOuts, std::function<void()> recoloured)
    : host (owner), callOuts (colourCallOuts), onFaceRecoloured (std::move (recoloured))
{
}

ButtonsPadsSection::~ButtonsPadsSection() = default;

void ButtonsPadsSection::buildButtonsPadsSection()
{
    auto& content = host.content();
    buttonsPadsHeader = ui::makeSectionHeader ("Buttons & Pads");
    content.addAndMakeVisible (*buttonsPadsHeader);

    for (size_t i = 0; i < buttonColourRows().size(); ++i)
    {
        const auto& row = buttonColourRows()[i];
        // Comes before the swatch is made: the swatch reads its colour back from the assets.
        MachineAssets::setSkinColour (row.slot, parseColourText (host.settings().get (row.key).toString()));

        buttonColourLabels.add (appearance::makeRowLabel (content, row.label, settingHelpId (row.key)).release());
        auto* swatch = buttonColourSwatches.add (new juce::TextButton());
        swatch->setTitle (row.label);
        swatch->setColour (juce::TextButton::buttonColourId, MachineAssets::skinColour (row.slot));
        swatch->setComponentID (settingHelpId (row.key));
        swatch->onClick = [this, i]
        { openButtonColourSelector (static_cast<int> (i)); };
        content.addAndMakeVisible (*swatch);
    }

    resetColoursButton = std::make_unique<juce::TextButton> ("Reset to Default");
    resetColoursButton->setComponentID ("settings.appearance.colours-reset");
    resetColoursButton->onClick = [this]
    {
        for (int i = 0; i < static_cast<int> (buttonColourRows().size()); ++i)
        {
            setButtonColour (i, std::nullopt);
            // Read after the row was cleared, so this is the colour without a choice. Sent
            // silently, or the selector's listener would hear the reset as a pick.
            if (auto* selector = getButtonColourSelector (i))
                selector->setCurrentColour (MachineAssets::skinColour (rowAt (i).slot), juce::dontSendNotification);
        }
    };
    content.addAndMakeVisible (*resetColoursButton);
}

void ButtonsPadsSection::setButtonColour (int row, std::optional<juce::Colour> colour)
{
    row = juce::jlimit (0, 2, row);
    const auto& entry = rowAt (row);
    if (colour.has_value())
        colour = colour->withAlpha (static_cast<juce::uint8> (0xff));
    // An empty string stands for no choice. The assets follow before the swatch and the repaint,
    // since with no colour given only the assets can tell what to show.
    host.settings().set (entry.key, colour.has_value() ? colourText (*colour) : juce::String());
    MachineAssets::setSkinColour (entry.slot, colour);
    if (auto* swatch = buttonColourSwatches[row])
        swatch->setColour (juce::TextButton::buttonColourId, MachineAssets::skinColour (entry.slot));
    host.repaintMachine();
    if (onFaceRecoloured)
        onFaceRecoloured();
}

juce::ColourSelector* ButtonsPadsSection::getButtonColourSelector (int row) const
{
    return callOuts.find (rowAt (row).selectorName);
}

void ButtonsPadsSection::openButtonColourSelector (int row)
{
    row = juce::jlimit (0, 2, row);
    if (auto* swatch = buttonColourSwatches[row])
        callOuts.open (rowAt (row).selectorName, MachineAssets::skinColour (rowAt (row).slot), *swatch);
}

// Check for -1 before using the result as a row: setButtonColour clamps, so -1 would recolour the
// first row.
int ButtonsPadsSection::rowOfSelector (const juce::String& selectorName)
{
    for (size_t i = 0; i < buttonColourRows().size(); ++i)
        if (selectorName == buttonColourRows()[i].selectorName)
            return static_cast<int> (i);
    return -1;
}

void ButtonsPadsSection::onButtonColourChosen (int row, juce::Colour colour)
{
    setButtonColour (row, colour.withAlpha (static_cast<juce::uint8> (0xff)));
}

void ButtonsPadsSection::layout (AppearanceStack& stack)
{
    stack.sectionHeading (buttonsPadsHeader.get());
    // Labels and swatches were added in pairs, so one index serves both. The sizes asked for are 3
    // x (20 + 28 + 10) = 174 for the rows and 8 + 28 = 36 below them, besides the heading;
    // `height` in the header is a constant and has to follow any change.
    for (int i = 0; i < buttonColourSwatches.size(); ++i)
    {
        stack.place (buttonColourLabels[i], 20, stack.fullWidth());
        stack.place (buttonColourSwatches[i], 28, 120);
        stack.gap (10);
    }
    stack.gap (8);
    stack.place (resetColoursButton.get(), 28, juce::jmin (stack.controlWidth(), 150));
}
} // namespace tulo
