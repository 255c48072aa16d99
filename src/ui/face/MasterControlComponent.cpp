#include "MasterControlComponent.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "state/SequencerModel.h"

namespace tulo
{
MasterControlComponent::MasterControlComponent (EditHistory& editHistory, SequencerModel& sequencerModel)
    : history (editHistory), sequencer (sequencerModel)
{
    for (auto& button : navButtons)
    {
        button = std::make_unique<ButtonComponent> (ButtonType::button);
        button->setAutoRepeat (true);
        addAndMakeVisible (*button);
    }
    navButtons[enter]->setAutoRepeat (false);

    for (int digit = 0; digit < numDigits; ++digit)
    {
        auto& button = numpadButtons[static_cast<size_t> (digit)];
        button = std::make_unique<ButtonComponent> (ButtonType::button);
        button->setText (juce::String (digit));
        button->onPress = [this, digit]
        { heldDigit = digit; };
        addAndMakeVisible (*button);
    }
}

MasterControlComponent::~MasterControlComponent() = default;

void MasterControlComponent::numpadKeyReleased (int digit)
{
    if (digit == heldDigit)
        heldDigit = -1;
}

void MasterControlComponent::toggleMute (int pad)
{
    if (pad < 0 || pad >= 32)
        return;
    const auto muted = ! sequencer.isPadMuted (pad);
    if (auto command = MixerEditCommand::create (MixerEditCommand::mute, &sequencer, pad, muted))
        history.perform (command.release(), pad, MixerEditCommand::labelFor (MixerEditCommand::mute, muted));
}

void MasterControlComponent::resized()
{
    // Two rows of navigation keys above a 3 x 4 numpad.
    auto area = getLocalBounds();
    const auto rowHeight = area.getHeight() / 6;
    auto nav = area.removeFromTop (rowHeight);
    for (auto& button : navButtons)
        button->setBounds (nav.removeFromLeft (area.getWidth() / numNavButtons));
    for (int digit = 0; digit < numDigits; ++digit)
    {
        const auto slot = digit == 0 ? 10 : digit - 1;
        numpadButtons[static_cast<size_t> (digit)]->setBounds (area.getX() + (slot % 3) * area.getWidth() / 3, area.getY() + (slot / 3) * rowHeight, area.getWidth() / 3, rowHeight);
    }
}
} // namespace tulo
