#include "FaceplateComponent.h"

namespace tulo
{
FaceplateComponent::FaceplateComponent (PluginProcessor& processor) : top (processor), bottom (processor)
{
    addAndMakeVisible (top);
    addAndMakeVisible (bottom);
}

FaceplateComponent::~FaceplateComponent() = default;

void FaceplateComponent::resized()
{
    auto area = getLocalBounds();
    top.setBounds (area.removeFromTop (area.getHeight() / 2));
    bottom.setBounds (area);
}
} // namespace tulo
