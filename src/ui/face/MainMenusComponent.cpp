#include "MainMenusComponent.h"

namespace tulo
{
MainMenusComponent::MainMenusComponent()
{
    const char* const names[] = { "Setup", "Disk", "Midi", "Sample" };
    for (size_t i = 0; i < sectionButtons.size(); ++i)
    {
        sectionButtons[i] = std::make_unique<ButtonComponent> (ButtonType::button);
        sectionButtons[i]->setText (names[i]);
        addAndMakeVisible (*sectionButtons[i]);
    }
}

MainMenusComponent::~MainMenusComponent() = default;

void MainMenusComponent::resized()
{
    auto area = getLocalBounds();
    const auto width = area.getWidth() / numSections;
    for (auto& button : sectionButtons)
        button->setBounds (area.removeFromLeft (width));
}
} // namespace tulo
