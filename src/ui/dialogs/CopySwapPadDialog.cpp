#include "CopySwapPadDialog.h"

#include "ui/dialogs/DialogLook.h"

namespace tulo
{
CopySwapPadDialog::CopySwapPadDialog()
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (title);
    copyButton.onClick = [this]
    { chooseCopy(); };
    swapButton.onClick = [this]
    { chooseSwap(); };
    addAndMakeVisible (copyButton);
    addAndMakeVisible (swapButton);
    setVisible (false);
}

void CopySwapPadDialog::show (const juce::String& fromLabel, const juce::String& toLabel)
{
    message = "Do you want to copy or swap pad " + fromLabel + " to pad " + toLabel + "?";
    setVisible (true);
    toFront (true);
    dialogs::takeFocus (*this);
    repaint();
}

void CopySwapPadDialog::chooseCopy() { close (onCopy); }

void CopySwapPadDialog::chooseSwap() { close (onSwap); }

void CopySwapPadDialog::dismiss() { close ({}); }

void CopySwapPadDialog::close (std::function<void()> choice)
{
    if (choice)
        choice();
    setVisible (false);
    if (onClosed)
        onClosed();
}

bool CopySwapPadDialog::keyPressed (const juce::KeyPress& key)
{
    if (dialogs::isPlainKey (key, juce::KeyPress::escapeKey))
        dismiss();
    else if (dialogs::isPlainKey (key, juce::KeyPress::returnKey))
        chooseCopy();
    else
        return false;
    return true;
}

void CopySwapPadDialog::mouseDown (const juce::MouseEvent& event)
{
    if (! boxBounds.contains (event.getPosition()))
        dismiss();
}

void CopySwapPadDialog::resized()
{
    const auto bx = getWidth() / 2 - 210;
    const auto by = getHeight() / 2 - 85;
    boxBounds = { bx, by, 420, 170 };
    title.setBounds (bx + 20, by + 20, 380, 34);
    copyButton.setBounds (bx + 168, by + 116, 110, 34);
    swapButton.setBounds (bx + 290, by + 116, 110, 34);
}

void CopySwapPadDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dialogs::backdrop));
    g.setColour (juce::Colour (dialogs::box));
    g.fillRect (boxBounds);
    g.setFont (dialogs::machineFont (16.0f));
    g.setColour (juce::Colour (dialogs::text));
    auto area = boxBounds.reduced (20);
    area.removeFromTop (46);
    area.removeFromBottom (52);
    g.drawFittedText (message, area, juce::Justification::centredLeft, 2, 0.8f);
}
} // namespace tulo
