#include "PerformanceComponent.h"

namespace tulo
{
PerformanceComponent::PerformanceComponent()
{
    for (auto& fader : faders)
    {
        fader = std::make_unique<FaderComponent>();
        addAndMakeVisible (*fader);
    }
    addAndMakeVisible (modeCycleButton);
}

PerformanceComponent::~PerformanceComponent() = default;

void PerformanceComponent::resized()
{
    auto area = getLocalBounds();
    modeCycleButton.setBounds (area.removeFromLeft (area.getWidth() / (numFaders + 1)));
    const auto width = area.getWidth() / numFaders;
    for (auto& fader : faders)
        fader->setBounds (area.removeFromLeft (width));
}
} // namespace tulo
