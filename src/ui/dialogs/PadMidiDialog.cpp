/*
 * Edits the note, channel and velocity of one pad as text and hands the numbers to the owner
 * through onSave. showForPad stores the pad and its manager and fills the fields; from then on a
 * change of text runs refreshInfo, which rewrites the two lines below them. The preview and save
 * both read the fields through parseFields, so the note and channel announced are the ones saved.
 * The manager pointer is kept and read again on later refreshes, so the manager has to outlive
 * them.
 */
#include "PadMidiDialog.h"

#include "edit/PadLookup.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/dialogs/DialogLook.h"
#include "ui/face/assets/MachineAssets.h"

#include <cstdlib>

namespace tulo
{
namespace
{
    /** The rename dialog's flat buttons, for the pad MIDI dialog. */
    class DialogLookAndFeel final : public dialogs::FlatDialogLookAndFeel
    {
    };

    // Marks an empty note or velocity; it lies below both valid ranges, so it can't be mistaken
    // for a typed number.
    constexpr int blank = -1;

    /** The trimmed text read as `atol` reads it; none when it is empty. */
    std::optional<long> readNumber (const juce::TextEditor& field)
    {
        const auto text = field.getText().trim();
        if (text.isEmpty())
            return std::nullopt;
        return std::strtol (text.toRawUTF8(), nullptr, 10);
    }

    // Limits the value while it is still a long, so a large number saturates instead of wrapping:
    // 0 gives 1 and 99 gives 16. Stored channels of other pads pass through here too, which keeps
    // both sides of the conflict test in the same range.
    int clampedChannel (long channel) noexcept { return static_cast<int> (juce::jlimit (1L, 16L, channel)); }

    void styleLine (juce::Label& label, juce::uint32 colour)
    {
        label.setColour (juce::Label::textColourId, juce::Colour (colour));
        if (MachineAssets::loaded())
            label.setFont (MachineAssets::europaFont (14.0f));
    }
} // namespace

PadMidiDialog::PadMidiDialog() : lookAndFeel (std::make_unique<DialogLookAndFeel>())
{
    setLookAndFeel (lookAndFeel.get());
    setWantsKeyboardFocus (true);
    // Clicks on the title fall through to the dialog, whose mouseDown decides what they mean.
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    for (auto* label : { &noteLabel, &channelLabel, &velocityLabel })
    {
        styleLine (*label, dialogs::text);
        addAndMakeVisible (*label);
    }
    for (auto* field : { &noteField, &channelField, &velocityField })
    {
        dialogs::styleField (*field, 3, "0123456789", 18.0f);
        field->onTextChange = [this]
        { refreshInfo(); };
        // The focused editor handles Return and Escape itself, so both are wired here as well as
        // in keyPressed.
        field->onReturnKey = [this]
        { save(); };
        field->onEscapeKey = [this]
        { dismiss(); };
        addAndMakeVisible (*field);
    }
    styleLine (infoLine, 0xff9aa0a6);
    styleLine (conflictLine, 0xffe0a64b);
    conflictLine.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (infoLine);
    addAndMakeVisible (conflictLine);

    dialogs::styleFlatButton (cancelButton, dialogs::cancelling);
    cancelButton.onClick = [this]
    { dismiss(); };
    dialogs::styleFlatButton (saveButton, dialogs::confirming);
    saveButton.onClick = [this]
    { save(); };
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (saveButton);
    setVisible (false);
}

PadMidiDialog::~PadMidiDialog()
{
    // JUCE keeps only a pointer to the look-and-feel, and the member that owns it is destroyed
    // after this body, so the link is cut first.
    setLookAndFeel (nullptr);
}

int PadMidiDialog::derivedNote (int pad, bool absolute) noexcept
{
    // Pad 5 gives 41 in absolute mode. Otherwise the remainder drops the bank, and pads in the
    // same slot of different banks share a note.
    return 36 + (absolute ? pad : pad % padsPerBank);
}

void PadMidiDialog::showForPad (int pad, IPadManager* padManager, bool absolute, int note, int channel, int velocity)
{
    pads = padManager;
    absoluteNotes = absolute;
    padIndex = pad;
    title.setText ("MIDI Note: Pad " + padLabel (pad));
    // Passing false sends no change message, so the info lines are worked out once, by the
    // refreshInfo call below, when all three fields are filled.
    noteField.setText (note < 0 ? juce::String() : juce::String (note), false);
    channelField.setText (juce::String (clampedChannel (channel)), false);
    // Zero shows as blank here but not for the note, because 0 is a valid note while velocities
    // start at 1.
    velocityField.setText (velocity <= 0 ? juce::String() : juce::String (velocity), false);
    refreshInfo();
    setVisible (true);
    toFront (true);
    dialogs::takeFocus (noteField);
    noteField.selectAll();
}

void PadMidiDialog::save()
{
    // The owner gets the values while the dialog is still visible, then onClosed after it hides; a
    // dismiss gives onClosed alone.
    if (onSave)
        onSave (parseFields());
    setVisible (false);
    if (onClosed)
        onClosed();
}

void PadMidiDialog::dismiss()
{
    setVisible (false);
    if (onClosed)
        onClosed();
}

PadMidiDialog::Values PadMidiDialog::parseFields() const
{
    Values values;
    const auto note = readNumber (noteField);
    // "200" becomes 127 and "0" stays 0; an empty field stays blank so that the note is derived.
    values.note = note.has_value() ? static_cast<int> (juce::jlimit (0L, 127L, *note)) : blank;
    // The channel has no blank state: an empty field means channel 1.
    values.channel = clampedChannel (readNumber (channelField).value_or (1));
    const auto velocity = readNumber (velocityField);
    values.velocity = velocity.has_value() ? static_cast<int> (juce::jlimit (1L, 127L, *velocity)) : blank;
    return values;
}

void PadMidiDialog::refreshInfo()
{
    // conflictText uses the manager without a null check of its own and relies on this one.
    if (pads == nullptr || padIndex < 0)
    {
        infoLine.setText ({}, juce::dontSendNotification);
        conflictLine.setText ({}, juce::dontSendNotification);
        return;
    }
    const auto values = parseFields();
    // The derived note goes into a separate variable because values.note must stay negative for
    // the suffix. On pad 0 an empty field reads "note 36 (derived)", while a typed 36 reads
    // "(override)".
    const auto note = values.note >= 0 ? values.note : derivedNote (padIndex, absoluteNotes);
    infoLine.setText ("Sends note " + juce::String (note) + " ch " + juce::String (values.channel) + (values.note < 0 ? " (derived)" : " (override)"),
                      juce::dontSendNotification);
    conflictLine.setText (conflictText (note, values.channel), juce::dontSendNotification);
}

juce::String PadMidiDialog::conflictText (int note, int channel) const
{
    if (! validPad (padIndex))
        return {};
    juce::StringArray labels;
    for (int other = 0; other < numPads; ++other)
    {
        if (other == padIndex)
            continue;
        const auto* parameters = pads->getPadParametersByIndex (other);
        if (parameters == nullptr)
            continue;
        // The other pads' stored values, as the output sends them.
        const auto& live = parameters->getLiveSnapshot();
        const auto storedNote = live.padMidiNote.get();
        // Resolves the other pad as the edited one is resolved, so derived and typed notes can
        // clash. In absolute mode, typing 41 on pad 3 lists pad 5 if that pad has no stored note
        // and uses the same channel. Velocity plays no part.
        const auto effectiveNote = storedNote >= 0 ? storedNote : derivedNote (other, absoluteNotes);
        if (effectiveNote == note && clampedChannel (live.padMidiChannel.get()) == channel)
            labels.add (padLabel (other));
    }
    if (labels.isEmpty())
        return {};
    return "Also on pad " + labels.joinIntoString (", ") + " - both send note " + juce::String (note) + " ch " + juce::String (channel);
}

bool PadMidiDialog::keyPressed (const juce::KeyPress& key)
{
    if (dialogs::isPlainKey (key, juce::KeyPress::escapeKey))
        dismiss();
    else if (dialogs::isPlainKey (key, juce::KeyPress::returnKey))
        save();
    else
        return false;
    return true;
}

void PadMidiDialog::setCloseHovered (bool hovered)
{
    // Mouse moves arrive in a stream; repainting only on a change of state avoids needless
    // drawing.
    if (hovered == closeHovered)
        return;
    closeHovered = hovered;
    repaint (closeBounds.expanded (2));
}

void PadMidiDialog::mouseMove (const juce::MouseEvent& event) { setCloseHovered (closeBounds.contains (event.getPosition())); }

void PadMidiDialog::mouseExit (const juce::MouseEvent&) { setCloseHovered (false); }

void PadMidiDialog::mouseDown (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    // A press on the cross or outside the box closes without saving; one on bare panel inside the
    // box does nothing.
    if (closeBounds.contains (at) || ! boxBounds.contains (at))
        dismiss();
}

void PadMidiDialog::resized()
{
    // The box has a fixed size and is centred: in an 800 by 600 owner it starts at 210, 140.
    const auto bx = getWidth() / 2 - 190;
    const auto by = getHeight() / 2 - 160;
    boxBounds = { bx, by, 380, 320 };
    closeBounds = { bx + 350, by + 8, 22, 22 };

    auto inner = boxBounds.reduced (20);
    // Taken as a copy before the rows are cut from the top, so the buttons stay at the bottom edge
    // whatever the rows use.
    const auto buttons = inner.withTrimmedTop (inner.getHeight() - 32);
    title.setBounds (inner.removeFromTop (34));
    inner.removeFromTop (8);
    const std::array<std::pair<juce::Label*, juce::TextEditor*>, 3> rows { { { &noteLabel, &noteField }, { &channelLabel, &channelField }, { &velocityLabel, &velocityField } } };
    for (const auto& [label, field] : rows)
    {
        label->setBounds (inner.removeFromTop (18));
        field->setBounds (inner.removeFromTop (30));
        inner.removeFromTop (8);
    }
    infoLine.setBounds (inner.removeFromTop (20));
    conflictLine.setBounds (inner.removeFromTop (40));

    saveButton.setBounds (buttons.getRight() - 100, buttons.getY(), 100, 32);
    cancelButton.setBounds (buttons.getRight() - 210, buttons.getY(), 100, 32);
}

void PadMidiDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (dialogs::backdrop));
    g.setColour (juce::Colour (dialogs::box));
    g.fillRect (boxBounds);
    dialogs::paintCloseCross (g, closeBounds, closeHovered);
}
} // namespace tulo
