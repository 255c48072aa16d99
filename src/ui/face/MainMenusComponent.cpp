#include "MainMenusComponent.h"

namespace tulo
{
MainMenusComponent::MainMenusComponent()
{
    const char* const names[] = { "Setup", "Disk", "Midi", "Sample" };
    const char* const ids[] = { "button-setup", "button-disk", "button-midi", "button-sample" };
    for (size_t i = 0; i < sectionButtons.size(); ++i)
    {
        sectionButtons[i] = std::make_unique<ButtonComponent> (ButtonType::button);
        sectionButtons[i]->setText (names[i]);
        sectionButtons[i]->setComponentID (ids[i]);
        addAndMakeVisible (*sectionButtons[i]);
        titles[i] = std::make_unique<SectionTitle> (juce::String (static_cast<int> (i) + 1) + " " + names[i]);
        addAndMakeVisible (*titles[i]);
    }

    sampleGainKnob.setComponentID ("knob-sample-gain");
    sampleGainKnob.setValue (knobStepsPerUnitGain, juce::dontSendNotification);
    sampleGainKnob.onValueChange = [this]
    {
        if (onSampleGainChanged)
            onSampleGainChanged (gainForKnobValue (sampleGainKnob.getValue()));
    };
    addAndMakeVisible (sampleGainKnob);
}

MainMenusComponent::~MainMenusComponent() = default;

float MainMenusComponent::gainForKnobValue (double value) noexcept
{
    return juce::jlimit (0.0f, 2.0f, static_cast<float> (std::trunc (value)) / knobStepsPerUnitGain);
}

void MainMenusComponent::setCompactLayout (bool compact)
{
    if (compact == compactLayout)
        return;
    compactLayout = compact;
    updateTitles();
    resized();
    repaint();
}

void MainMenusComponent::setNarrowLayout (bool narrow)
{
    if (narrow == narrowLayout)
        return;
    narrowLayout = narrow;
    updateTitles();
    resized();
    repaint();
}

void MainMenusComponent::updateTitles()
{
    const auto scale = compactLayout || narrowLayout ? 1.25f : 1.0f;
    for (auto& title : titles)
        title->setScale (scale);
}

void MainMenusComponent::resized()
{
    auto area = getLocalBounds();
    sampleGainKnob.setBounds (area.removeFromRight (area.getWidth() / (numSections + 1)).withSizeKeepingCentre (64, 64).getIntersection (getLocalBounds()));
    const auto width = area.getWidth() / numSections;
    for (size_t i = 0; i < sectionButtons.size(); ++i)
    {
        auto column = area.removeFromLeft (width);
        titles[i]->setBounds (column.removeFromTop (juce::jmin (24, column.getHeight())));
        sectionButtons[i]->setBounds (column);
    }
}
} // namespace tulo
