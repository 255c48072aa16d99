#include "FaceTopComponent.h"

#include "processor/PluginProcessor.h"

namespace tulo
{
FaceTopComponent::FaceTopComponent (PluginProcessor& processor)
    : masterControl (processor.getEditHistory(), processor.getSequencerModel())
{
    addAndMakeVisible (mainMenus);
    addAndMakeVisible (programming);
    addAndMakeVisible (performance);
    addAndMakeVisible (masterControl);
}

FaceTopComponent::~FaceTopComponent() = default;

void FaceTopComponent::resized()
{
    auto area = getLocalBounds();
    masterControl.setBounds (area.removeFromRight (area.getWidth() / 3));
    mainMenus.setBounds (area.removeFromTop (area.getHeight() / 4));
    programming.setBounds (area.removeFromTop (area.getHeight() / 3));
    performance.setBounds (area);
}
} // namespace tulo
