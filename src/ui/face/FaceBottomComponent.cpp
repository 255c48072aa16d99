#include "FaceBottomComponent.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/PadManager.h"

namespace tulo
{
FaceBottomComponent::FaceBottomComponent (PluginProcessor& owner)
    : processor (owner),
      bankSelector (owner.getPadManager()),
      padGrid (&owner.getPadManager(), &owner.getAudioEngine(), &owner.getAudioEngine())
{
    tapRepeatButton.setText ("Tap/Repeat");
    runStopButton.setText ("Run/Stop");
    recEditButton.setText ("Rec/Edit");
    runStopButton.onPress = [this]
    { processor.toggleRunStop(); };
    recEditButton.onPress = [this]
    { processor.toggleRecord(); };
    addAndMakeVisible (bankSelector);
    addAndMakeVisible (tapRepeatButton);
    addAndMakeVisible (runStopButton);
    addAndMakeVisible (recEditButton);
    padGrid.setActivitySource (&owner.getAudioEngine());
    addAndMakeVisible (padGrid);
}

FaceBottomComponent::~FaceBottomComponent() = default;

void FaceBottomComponent::resized()
{
    auto area = getLocalBounds();
    auto buttons = area.removeFromRight (area.getWidth() / 4);
    const auto height = buttons.getHeight() / 3;
    tapRepeatButton.setBounds (buttons.removeFromTop (height));
    runStopButton.setBounds (buttons.removeFromTop (height));
    recEditButton.setBounds (buttons);
    bankSelector.setBounds (area.removeFromLeft (area.getWidth() / 5));
    padGrid.setBounds (area);
}
} // namespace tulo
