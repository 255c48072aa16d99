#include "ProgrammingComponent.h"

namespace tulo
{
ProgrammingComponent::ProgrammingComponent()
{
    for (auto& button : buttons)
    {
        button = std::make_unique<ButtonComponent> (ButtonType::button);
        addAndMakeVisible (*button);
    }
    songSegmentButton.setText ("Song/Segment");
    addAndMakeVisible (songSegmentButton);
}

ProgrammingComponent::~ProgrammingComponent() = default;

void ProgrammingComponent::resized()
{
    auto area = getLocalBounds();
    songSegmentButton.setBounds (area.removeFromRight (area.getWidth() / (numButtons + 1)));
    auto top = area.removeFromTop (area.getHeight() / 2);
    const auto width = area.getWidth() / (numButtons / 2);
    for (int i = 0; i < numButtons; ++i)
        buttons[static_cast<size_t> (i)]->setBounds ((i < numButtons / 2 ? top : area).withWidth (width).withX (area.getX() + (i % (numButtons / 2)) * width));
}
} // namespace tulo
