/*
 * Sets two buttons at the ends of a dark strip and passes each click on; the callbacks are looked
 * up at the click, so they may be set after construction.
 */
#include "ui/machine/MachineHeader.h"

MachineHeader::MachineHeader()
{
    menuButton.setComponentID ("menuButton");
    storeButton.setComponentID ("storeButton");
    menuButton.onClick = [this]
    {
        if (onMenu)
            onMenu (menuButton);
    };
    storeButton.onClick = [this]
    {
        if (onStore)
            onStore (storeButton);
    };
    addAndMakeVisible (menuButton);
    addAndMakeVisible (storeButton);
}

void MachineHeader::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff222222));
}

void MachineHeader::resized()
{
    // At the height of 28 the buttons are 22 tall.
    auto area = getLocalBounds().reduced (4, 3);
    menuButton.setBounds (area.removeFromLeft (64));
    storeButton.setBounds (area.removeFromRight (64));
}
