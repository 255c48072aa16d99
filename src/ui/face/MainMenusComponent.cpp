#include "MainMenusComponent.h"

#include "edit/MidiAssignController.h"
#include "ui/face/assets/MachineAssets.h"

#include <cmath>

namespace tulo
{
namespace
{
    const juce::Colour captionGrey (0xffcccccc);
    constexpr float labelFontHeight = 14.72f;
    constexpr int labelHeight = 17;

    const char* const columnWords[] = { "setup", "disk", "midi", "sample" };

    // The panel's own item texts; the Sample column's names differ from the LCD labels.
    const std::vector<std::vector<const char*>>& labelTexts()
    {
        static const std::vector<std::vector<const char*>> texts {
            { "10. Multi-Chop", "11. Multi-Pitch", "12. Multi-Level", "13. Exit Multi", "14. Filters", "15. Master FX", "16. Per-Pad FX",
              "17. Channel Assign", "18. Envelope", "19. Truncate", "20. Delete Sound", "21. SP-1200 Mode" },
            { "1. Save Project", "2. Load Project", "3. Export Pad", "4. Record Beat", "5. Export Stems", "6. Clear Bank", "7. Clear All Banks",
              "8. Clear Seg/Songs", "9. Define Mix", "10. Select Mix", "11. New Project", "12. Import SP-1200", "13. Export SP-1200",
              "14. Export HFE", "15. Undo History" },
            { "1. MIDI Assign", "2. Save Mapping", "3. Load Mapping", "4. Clear Mapping", "5. MIDI Sync" },
            { "1. Sample Input", "2. Sample File", "3. Set Level", "4. Set Threshold", "5. Sample Length" },
        };
        return texts;
    }
} // namespace

//==============================================================================
MainMenusComponent::ClickableLabel::ClickableLabel (MainMenusComponent& ownerToUse, juce::String textToShow, int columnIndex, int rowIndex)
    : owner (ownerToUse), text (std::move (textToShow)), column (columnIndex), row (rowIndex)
{
    setComponentID (juce::String ("label-") + columnWords[column] + "-" + juce::String (row));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void MainMenusComponent::ClickableLabel::paint (juce::Graphics& g)
{
    g.setColour (captionGrey);
    if (scale > 1.001f)
        g.addTransform (juce::AffineTransform::scale (scale, scale, 0.0f, static_cast<float> (getHeight()) / 2.0f));
    g.setFont (MachineAssets::europaFont (labelFontHeight));
    g.drawText (text, getLocalBounds(), juce::Justification::centredLeft, true);
}

void MainMenusComponent::ClickableLabel::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    startTimer (16);
}

void MainMenusComponent::ClickableLabel::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    startTimer (16);
}

void MainMenusComponent::ClickableLabel::mouseDown (const juce::MouseEvent&)
{
    if (owner.menuNavigation != nullptr)
        owner.menuNavigation->selectItemAt (column, row);
}

void MainMenusComponent::ClickableLabel::timerCallback()
{
    const auto target = hovered ? 1.15f : 1.0f;
    scale += juce::jlimit (-0.04f, 0.04f, target - scale);
    if (std::abs (scale - target) < 0.001f)
    {
        scale = target;
        stopTimer();
    }
    // The grown text reaches past the label's bounds.
    if (auto* parent = getParentComponent())
        parent->repaint (getBounds().expanded (4));
    else
        repaint();
}

//==============================================================================
MainMenusComponent::MainMenusComponent()
{
    setComponentID ("mainMenus");
    const char* const names[] = { "Setup", "Disk", "Midi", "Sample" };
    const char* const ids[] = { "button-setup", "button-disk", "button-midi", "button-sample" };
    for (int i = 0; i < numSections; ++i)
    {
        const auto index = static_cast<size_t> (i);
        titles[index] = std::make_unique<SectionTitle> (names[i]);
        addAndMakeVisible (*titles[index]);
        menuButtons[index] = std::make_unique<LedButtonComponent> (i == 3 ? ButtonType::redButton : ButtonType::button);
        menuButtons[index]->setComponentID (ids[i]);
        menuButtons[index]->getButton().setComponentID (ids[i]);
        menuButtons[index]->onClick = [this, i]
        { buttonClicked (i); };
        addAndMakeVisible (*menuButtons[index]);

        labels[index].clear();
        const auto& texts = labelTexts()[index];
        for (size_t row = 0; row < texts.size(); ++row)
        {
            labels[index].push_back (std::make_unique<ClickableLabel> (*this, texts[row], i, static_cast<int> (row)));
            addAndMakeVisible (*labels[index].back());
        }
    }

    sampleGainKnob.setComponentID ("knob-sample-gain");
    sampleGainKnob.setValue (knobStepsPerUnitGain, juce::dontSendNotification);
    sampleGainKnob.onValueChange = [this]
    {
        if (onSampleGainChange)
            onSampleGainChange (gainForKnobValue (sampleGainKnob.getValue()));
    };
    addAndMakeVisible (sampleGainKnob);
}

MainMenusComponent::~MainMenusComponent()
{
    setMenuNavigationManager (nullptr);
}

float MainMenusComponent::gainForKnobValue (double value) noexcept
{
    return juce::jlimit (0.0f, 2.0f, static_cast<float> (std::trunc (value)) / knobStepsPerUnitGain);
}

void MainMenusComponent::setMenuNavigationManager (MenuNavigationManager* manager)
{
    if (menuNavigation != nullptr)
        menuNavigation->removeListener (static_cast<MenuNavigationManager::Listener*> (this));
    menuNavigation = manager;
    if (menuNavigation != nullptr)
        menuNavigation->addListener (static_cast<MenuNavigationManager::Listener*> (this));
}

LedButtonComponent* MainMenusComponent::getMenuButton (int column) noexcept
{
    return column >= 0 && column < numSections ? menuButtons[static_cast<size_t> (column)].get() : nullptr;
}

void MainMenusComponent::buttonClicked (int column)
{
    if (menuNavigation != nullptr)
    {
        menuNavigation->openMenu (MenuNavigationManager::menuIdForColumn (column));
        return;
    }
    // Without menus the keys only light: a lit one goes out, another lights alone.
    const auto wasLit = menuButtons[static_cast<size_t> (column)]->getLed().isLit();
    for (auto& button : menuButtons)
        button->setLit (false);
    if (! wasLit)
        menuButtons[static_cast<size_t> (column)]->setLit (true);
}

void MainMenusComponent::menuChanged (MenuNavigationManager::MenuId id)
{
    const auto lit = MenuNavigationManager::columnForMenuId (id);
    for (int i = 0; i < numSections; ++i)
        menuButtons[static_cast<size_t> (i)]->setLit (i == lit);
}

void MainMenusComponent::setMidiAssignController (MidiAssignController* controller)
{
    for (int i = 0; i < numSections; ++i)
        menuButtons[static_cast<size_t> (i)]->getButton().setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::button, i + 1));
    sampleGainKnob.setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::knob, 2));
}

void MainMenusComponent::setCompactLayout (bool compact)
{
    if (compact == compactLayout)
        return;
    compactLayout = compact;
    updateTitlesAndLabels();
    resized();
    repaint();
}

void MainMenusComponent::setNarrowLayout (bool narrow)
{
    if (narrow == narrowLayout)
        return;
    narrowLayout = narrow;
    updateTitlesAndLabels();
    resized();
    repaint();
}

void MainMenusComponent::updateTitlesAndLabels()
{
    const auto scale = compactLayout || narrowLayout ? 1.25f : 1.0f;
    for (auto& title : titles)
        title->setScale (scale);
    for (auto& column : labels)
        for (auto& label : column)
            label->setVisible (! compactLayout && ! narrowLayout);
}

void MainMenusComponent::paint (juce::Graphics& g)
{
    g.setColour (captionGrey);
    g.setFont (MachineAssets::europaFont (gainCaptionHeight));
    g.drawText ("Gain", gainCaption, narrowLayout || ! compactLayout ? juce::Justification::centredTop : juce::Justification::centred);
}

void MainMenusComponent::resized()
{
    if (narrowLayout)
        layOutNarrow();
    else if (compactLayout)
        layOutCompact();
    else
        layOutNormal();
}

void MainMenusComponent::layOutNormal()
{
    const auto w = getWidth(), h = getHeight();
    const auto titleHeight = juce::jmin (h, 34);
    const auto labelsTop = juce::jmin (h, 42);
    const auto lowerLabelsTop = labelsTop + juce::jmin (h - labelsTop, 62);
    auto x = 0, remaining = w;
    for (int i = 0; i < numSections; ++i)
    {
        const auto index = static_cast<size_t> (i);
        const auto columnWidth = i < 3 ? juce::jmin (remaining, 195) : remaining;
        const auto usable = juce::jmax (0, columnWidth - 32);
        const auto slot = juce::jmin (usable, 43);
        titles[index]->setBounds (x, 0, usable, titleHeight);
        const auto gap = juce::jmin (h - titleHeight, 8);
        const auto buttonY = titleHeight + gap + (juce::jmin (h - titleHeight - gap, 56) - 56) / 2;
        menuButtons[index]->setBounds (x + (slot - 33) / 2, buttonY, 33, 56);

        auto labelX = x, labelWidth = usable, y = lowerLabelsTop;
        if (i < 2)
        {
            labelX = x + slot + 4;
            labelWidth = usable - slot - 4;
            if (labelWidth < 5)
                labelWidth = 0;
            y = labelsTop;
        }
        else if (i == 3)
            labelWidth = usable / 2;
        for (auto& label : labels[index])
        {
            const auto height = juce::jlimit (0, labelHeight, h - y);
            label->setBounds (labelX, y, labelWidth, height);
            y += height;
        }

        if (i == 3)
        {
            const auto gapAfterButton = juce::jmin (h - titleHeight, 8);
            const auto right = x + slot;
            const auto space = juce::jmax (0, x + usable - right);
            const auto knobX = right + space / 2 + (space / 2 - 60) / 2;
            const auto knobY = juce::jmin (h - titleHeight - gapAfterButton, 62) + 12 + titleHeight + gapAfterButton - 62;
            sampleGainKnob.setBounds (knobX, knobY, 60, 60);
            gainCaption = { knobX, lowerLabelsTop + 14, 60, 17 };
            gainCaptionHeight = 14.72f;
        }
        x += columnWidth;
        remaining -= columnWidth;
    }
}

void MainMenusComponent::layOutCompact()
{
    const auto w = getWidth(), h = getHeight();
    const auto titleHeight = juce::jmin (h, 40);
    auto x = 0, remaining = w;
    for (int i = 0; i < numSections; ++i)
    {
        const auto index = static_cast<size_t> (i);
        const auto columnWidth = i < 3 ? juce::jmin (remaining, 195) : remaining;
        const auto usable = juce::jmax (0, columnWidth - 32);
        const auto slot = juce::jmin (usable, 54);
        titles[index]->setBounds (x, 0, usable, titleHeight);
        const auto gap = juce::jmin (h - titleHeight, 8);
        const auto buttonY = titleHeight + gap + (juce::jmin (h - titleHeight - gap, 66) - 66) / 2;
        menuButtons[index]->setBounds (x + (slot - 44) / 2, buttonY, 44, 66);
        x += columnWidth;
        remaining -= columnWidth;
    }
    const auto knobX = juce::jmin (w, 585) + 7 + juce::jmin (juce::jmax (w - juce::jmin (w, 585) - 32, 0), 60);
    sampleGainKnob.setBounds (knobX, juce::jmin (h, 48), 46, 46);
    gainCaption = { knobX - 7, juce::jmin (h, 48) + 46, 60, 20 };
    gainCaptionHeight = 18.4f;
}

void MainMenusComponent::layOutNarrow()
{
    const auto w = getWidth();
    const juce::Point<int> titlePositions[] = { { 0, 0 }, { 0, 128 }, { w - 92, 0 }, { w - 92, 128 } };
    const juce::Point<int> buttonPositions[] = { { 24, 44 }, { 24, 172 }, { w - 68, 44 }, { w - 68, 172 } };
    for (size_t i = 0; i < titles.size(); ++i)
    {
        titles[i]->setBounds ({ titlePositions[i].x, titlePositions[i].y, 92, 40 });
        menuButtons[i]->setBounds ({ buttonPositions[i].x, buttonPositions[i].y, 44, 66 });
    }
    sampleGainKnob.setBounds (w - 67, 242, 42, 42);
    gainCaption = { w - 92, 284, 92, 22 };
    gainCaptionHeight = 18.4f;
}
} // namespace tulo
