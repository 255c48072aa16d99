#include "ConfirmDialog.h"

#include "ui/dialogs/DialogLook.h"

namespace tulo
{
ConfirmDialog::OutlineButton::OutlineButton (const juce::String& buttonText, juce::uint32 accent) : juce::Button (buttonText), accentColour (accent)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void ConfirmDialog::OutlineButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const juce::Rectangle<float> r (1.5f, 1.5f, std::max (w - 3.0f, 0.0f), std::max (h - 3.0f, 0.0f));
    const juce::Colour accent (accentColour);
    if (down || highlighted)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (down ? 51 : 26)));
        g.fillRoundedRectangle (r, 5.0f);
    }
    g.setColour (accent);
    g.drawRoundedRectangle (r, 5.0f, 2.0f);
    g.setColour (juce::Colour (dialogs::text));
    g.setFont (dialogs::machineFont (16.0f));
    g.drawFittedText (getButtonText(), 6, 2, std::max (getWidth() - 12, 0), std::max (getHeight() - 4, 0), juce::Justification::centred, 1, 0.75f);
}

//==============================================================================
ConfirmDialog::ConfirmDialog()
    : confirmButton ("OK", dialogs::accent), cancelButton ("Cancel", 0xff888888)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (title);
    confirmButton.onClick = [this]
    { confirm(); };
    cancelButton.onClick = [this]
    { cancel(); };
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);
    setVisible (false);
}

void ConfirmDialog::show (const juce::String& newTitle, const juce::String& newMessage, const juce::String& confirmText)
{
    title.setText (newTitle);
    message = newMessage;
    confirmButton.setButtonText (confirmText);
    setVisible (true);
    toFront (true);
    dialogs::takeFocus (*this);
    repaint();
}

void ConfirmDialog::confirm() { close (true); }

void ConfirmDialog::cancel() { close (false); }

void ConfirmDialog::close (bool confirmed)
{
    // Hidden and cleared before either runs: a notice shown from onConfirm, through this same
    // dialog, must keep the callbacks and the visibility it was shown with.
    auto confirmAction = std::exchange (onConfirm, {});
    auto closedAction = std::exchange (onClosed, {});
    setVisible (false);
    if (confirmed && confirmAction)
        confirmAction();
    if (closedAction)
        closedAction();
}

bool ConfirmDialog::keyPressed (const juce::KeyPress& key)
{
    if (dialogs::isPlainKey (key, juce::KeyPress::escapeKey))
        cancel();
    else if (dialogs::isPlainKey (key, juce::KeyPress::returnKey))
        confirm();
    return true; // no key leaves the dialog while it has focus
}

void ConfirmDialog::mouseDown (const juce::MouseEvent& event)
{
    if (! boxBounds.contains (event.getPosition()))
        cancel();
}

void ConfirmDialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto w = std::min (width - 16, 440);
    const auto x = width / 2 - w / 2;
    const auto y = height / 2 - 90;
    boxBounds = { x, y, w, 180 };
    const auto iw = std::max (w - 40, 0);
    title.setBounds (x + 20, y + 20, iw, 34);

    const auto row = y + 126;
    const auto c = std::min (iw, 120);
    confirmButton.setBounds (x + 20 + iw - c, row, c, 34);
    const auto gap = std::min (iw - c, 12);
    const auto rest = iw - c - gap;
    const auto d = std::min (rest, 120);
    cancelButton.setBounds (x + 20 + rest - d, row, d, 34);
}

void ConfirmDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dialogs::backdrop));
    g.setColour (juce::Colour (dialogs::box));
    g.fillRoundedRectangle (boxBounds.toFloat(), 8.0f);
    g.setFont (dialogs::machineFont (16.0f));
    g.setColour (juce::Colour (dialogs::text));
    auto area = boxBounds.reduced (20);
    area.removeFromTop (46);
    area.removeFromBottom (52);
    g.drawFittedText (message, area, juce::Justification::centredLeft, 3, 0.8f);
}
} // namespace tulo
