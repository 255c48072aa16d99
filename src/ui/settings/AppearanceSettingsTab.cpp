/*
 * Fills one settings page with a single column of appearance sections and hands colour changes to
 * the section concerned. build() drops the old components and makes new ones in the host's
 * content, layout() places them through one shared AppearanceStack, and contentHeight() adds up
 * the same heights without placing anything. A change to a section's spacing therefore has to be
 * made in both the placing and the measuring. The host, the two pickers and the call-outs are held
 * by reference and must outlive the tab.
 */
#include "ui/settings/AppearanceSettingsTab.h"

#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/face/ShortcutHintBadge.h"
#include "ui/settings/AppearanceStack.h"
#include "ui/settings/ButtonsPadsSection.h"
#include "ui/settings/ImagePickerSection.h"
#include "ui/settings/LcdAppearanceSection.h"
#include "ui/settings/MachineTextureSection.h"
#include "ui/settings/SettingLabels.h"
#include "ui/settings/SettingsLook.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace tulo
{
AppearanceSettingsTab::AppearanceSettingsTab (SettingsPageHost& owner, ImagePickerSection& background, ImagePickerSection& texture, ColourCallOuts& colourCallOuts)
    : host (owner), backgroundPicker (background), texturePicker (texture), callOuts (colourCallOuts)
{
}

AppearanceSettingsTab::~AppearanceSettingsTab() { clear(); }

void AppearanceSettingsTab::clear()
{
    // The pickers stay with the view, their components go with the tab.
    backgroundPicker.clear();
    texturePicker.clear();
    textureSection.reset();
    lcdSection.reset();
    buttonsPadsSection.reset();
    shortcutsHeader.reset();
    shortcutHintsLabel.reset();
    shortcutHintsToggle.reset();
}

void AppearanceSettingsTab::build()
{
    clear();
    lcdSection = std::make_unique<LcdAppearanceSection> (host, callOuts);
    lcdSection->buildLcdSection();
    backgroundPicker.buildImagePickerSection ("Background");
    textureSection = std::make_unique<MachineTextureSection> (host, texturePicker);
    textureSection->buildTextureSection();
    // The callback reads textureSection when it is called, so that section is made first and has
    // to exist whenever a button colour asks for a refresh.
    buttonsPadsSection = std::make_unique<ButtonsPadsSection> (host, callOuts, [this]
                                                               { textureSection->scheduleSnapshotRefresh(); });
    buttonsPadsSection->buildButtonsPadsSection();
    buildShortcutsSection();
}

void AppearanceSettingsTab::buildShortcutsSection()
{
    auto& content = host.content();
    shortcutsHeader = ui::makeSectionHeader ("Shortcuts");
    content.addAndMakeVisible (*shortcutsHeader);
    const auto id = settingHelpId (ids::showShortcutHints);
    shortcutHintsLabel = appearance::makeRowLabel (content, "Show Shortcuts on Hover", id);
    // The state is set before onClick is attached and without a notification, so building the tab
    // never writes the setting back.
    shortcutHintsToggle = appearance::makeToggle ("Show Shortcuts on Hover", static_cast<bool> (host.settings().get (ids::showShortcutHints)));
    shortcutHintsToggle->setComponentID (id);
    shortcutHintsToggle->onClick = [this]
    {
        // JUCE flips the toggle before it calls onClick, so this is the new state; it goes both to
        // the store and to the badges.
        const auto shown = shortcutHintsToggle->getToggleState();
        host.settings().set (ids::showShortcutHints, shown);
        ShortcutHintBadge::setHintsShown (shown);
    };
    content.addAndMakeVisible (*shortcutHintsToggle);
}

void AppearanceSettingsTab::colourChosen (juce::ColourSelector& selector)
{
    // Row 0 is a valid row, so only a negative result means that the selector is not a button's.
    if (const auto row = ButtonsPadsSection::rowOfSelector (selector.getName()); row >= 0)
    {
        if (buttonsPadsSection != nullptr)
            buttonsPadsSection->onButtonColourChosen (row, selector.getCurrentColour());
        // Returns even when the section is gone, so a button's colour can never be taken for the
        // LCD text colour below.
        return;
    }
    if (lcdSection != nullptr)
        lcdSection->onLcdTextColourChosen (selector.getCurrentColour());
}

void AppearanceSettingsTab::layout (juce::Rectangle<int> area)
{
    // A layout asked for while the sections are still being made waits for the whole tab.
    if (lcdSection == nullptr || textureSection == nullptr || buttonsPadsSection == nullptr || shortcutHintsToggle == nullptr)
        return;
    AppearanceStack stack (area);
    lcdSection->layout (stack);
    // Without a header the picker has nothing built to place, and the texture section moves up.
    if (backgroundPicker.getHeader() != nullptr)
    {
        backgroundPicker.layoutHeading (stack);
        backgroundPicker.layoutRows (stack);
    }
    textureSection->layout (stack);
    buttonsPadsSection->layout (stack);
    stack.sectionHeading (shortcutsHeader.get());
    stack.toggleRow (shortcutHintsToggle.get(), shortcutHintsLabel.get());
}

// Measures from the host's viewport width and not from the argument. An inner width of 300 gives
// controls of 292, and from 328 upwards they stay at 320.
int AppearanceSettingsTab::contentHeight (int) const
{
    const auto u = AppearanceStack::controlWidthFor (host.viewportInnerWidth());
    auto height = LcdAppearanceSection::contentHeight (u) + backgroundPicker.contentHeight();
    if (textureSection != nullptr)
        height += textureSection->contentHeight (u);
    if (buttonsPadsSection != nullptr)
        height += ButtonsPadsSection::height;
    // 104 is what layout() uses for this section: a heading of 28 + 28 + 8 = 64 and a toggle row
    // of 28 + 12 = 40.
    if (shortcutsHeader != nullptr)
        height += 104;
    return height + 12;
}
} // namespace tulo
