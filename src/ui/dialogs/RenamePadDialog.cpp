/*
 * Runs a modal-looking prompt over its whole area: show() fills the title and field, and the
 * prompt ends through either commit() or dismiss(). The field's keys, the two buttons,
 * keyPressed() and clicks outside the box or on the cross all lead to those two methods. Both hide
 * the component before calling onClosed, and commit() may call onCommit first, so an owner hears
 * the name before the close. resized() sets the box and cross rectangles that painting, hover and
 * click tests share.
 */
#include "RenamePadDialog.h"

#include "ui/dialogs/DialogLook.h"

namespace tulo
{
namespace
{
    /** Flat coloured text buttons in the machine face. */
    class RenameLookAndFeel final : public dialogs::FlatDialogLookAndFeel
    {
    };
} // namespace

RenamePadDialog::RenamePadDialog() : lookAndFeel (std::make_unique<RenameLookAndFeel>())
{
    setLookAndFeel (lookAndFeel.get());
    setWantsKeyboardFocus (true);
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    dialogs::styleField (nameField, maximumLength, dialogs::printableAscii(), 18.0f);
    nameField.onReturnKey = [this]
    { commit(); };
    nameField.onEscapeKey = [this]
    { dismiss(); };
    addAndMakeVisible (nameField);

    dialogs::styleFlatButton (cancelButton, dialogs::cancelling);
    cancelButton.onClick = [this]
    { dismiss(); };
    dialogs::styleFlatButton (renameButton, dialogs::confirming);
    renameButton.onClick = [this]
    { commit(); };
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (renameButton);
    setVisible (false);
}

RenamePadDialog::~RenamePadDialog()
{
    // JUCE does not own a look-and-feel set on a component, so it is detached here before the
    // unique_ptr destroys it.
    setLookAndFeel (nullptr);
}

void RenamePadDialog::show (const juce::String& newTitle, const juce::String& text)
{
    title.setText (newTitle.isEmpty() ? juce::String ("Rename") : newTitle);
    nameField.setText (text, false);
    setVisible (true);
    toFront (true);
    // Focus comes after setVisible because JUCE gives the keyboard only to a showing component.
    dialogs::takeFocus (nameField);
    nameField.selectAll();
}

void RenamePadDialog::commit()
{
    // Filtering comes before trimming, so "  Kick 1 " is sent as "Kick 1". A blank result skips
    // onCommit but still closes the dialog.
    const auto name = dialogs::keepPrintableAscii (nameField.getText()).trim();
    if (name.isNotEmpty() && onCommit)
        onCommit (name);
    setVisible (false);
    if (onClosed)
        onClosed();
}

void RenamePadDialog::dismiss()
{
    setVisible (false);
    if (onClosed)
        onClosed();
}

bool RenamePadDialog::keyPressed (const juce::KeyPress& key)
{
    // Unhandled keys return false, which lets JUCE offer them to the parent.
    if (dialogs::isPlainKey (key, juce::KeyPress::escapeKey))
        dismiss();
    else if (dialogs::isPlainKey (key, juce::KeyPress::returnKey))
        commit();
    else
        return false;
    return true;
}

void RenamePadDialog::setCloseHovered (bool hovered)
{
    if (hovered == closeHovered)
        return;
    closeHovered = hovered;
    repaint (closeBounds.expanded (2));
}

void RenamePadDialog::mouseMove (const juce::MouseEvent& event) { setCloseHovered (closeBounds.contains (event.getPosition())); }

void RenamePadDialog::mouseExit (const juce::MouseEvent&) { setCloseHovered (false); }

void RenamePadDialog::mouseDown (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    if (closeBounds.contains (at) || ! boxBounds.contains (at))
        dismiss();
}

void RenamePadDialog::resized()
{
    // Half of the 360 by 176 box is taken from the centre: in an 800 by 600 parent area the box
    // starts at (220, 212) and the cross at (550, 220).
    const auto bx = getWidth() / 2 - 180;
    const auto by = getHeight() / 2 - 88;
    boxBounds = { bx, by, 360, 176 };
    closeBounds = { bx + 330, by + 8, 22, 22 };
    title.setBounds (bx + 20, by + 20, 320, 34);
    nameField.setBounds (bx + 20, by + 66, 320, 34);
    renameButton.setBounds (bx + 240, by + 124, 100, 32);
    cancelButton.setBounds (bx + 130, by + 124, 100, 32);
}

void RenamePadDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dialogs::backdrop));
    g.setColour (juce::Colour (dialogs::box));
    g.fillRect (boxBounds);
    dialogs::paintCloseCross (g, closeBounds, closeHovered);
}
} // namespace tulo
