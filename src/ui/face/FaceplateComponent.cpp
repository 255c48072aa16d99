#include "FaceplateComponent.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/PadManager.h"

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

//==============================================================================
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

//==============================================================================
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
