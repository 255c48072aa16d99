#pragma once

#include "edit/PadMidiCommand.h"
#include "ui/face/SectionTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace tulo
{
class IPadManager;

/** Edits the note, channel and fixed velocity a pad sends to the MIDI output; a blank note is
    derived from the pad's number, a blank velocity is the played one. Two lines under the
    fields tell what the pad will send and which other pads send the same note on the same
    channel. A modal panel with the rename dialog's fields and buttons. Message thread. */
class PadMidiDialog final : public juce::Component
{
public:
    /** note -1 derived, else 0..127; channel 1..16; velocity -1 played, else 1..127. */
    using Values = PadMidiValues;

    PadMidiDialog();
    ~PadMidiDialog() override;

    /** Neither callback is cleared by a close. */
    std::function<void (Values)> onSave;
    std::function<void()> onClosed;

    /** `absoluteNotes`: derived notes follow the pad number (true) or its slot in the bank. */
    void showForPad (int pad, IPadManager* pads, bool absoluteNotes, int note, int channel, int velocity);
    void save();
    void dismiss();

    /** The fields as the dialog saves them, each read as C's `atol` reads a trimmed text. */
    Values parseFields() const;
    void refreshInfo();

    /** 36 + the pad number, or 36 + its slot in the bank. */
    static int derivedNote (int pad, bool absoluteNotes) noexcept;

    juce::TextEditor& getNoteField() noexcept { return noteField; }
    juce::TextEditor& getChannelField() noexcept { return channelField; }
    juce::TextEditor& getVelocityField() noexcept { return velocityField; }
    juce::String getInfoLine() const { return infoLine.getText(); }
    juce::String getConflictLine() const { return conflictLine.getText(); }
    const SectionTitle& getTitle() const noexcept { return title; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::Rectangle<int> getBoxBounds() const noexcept { return boxBounds; }
    juce::Rectangle<int> getCloseBounds() const noexcept { return closeBounds; }

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    juce::String conflictText (int note, int channel) const;
    void setCloseHovered (bool hovered);

    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    SectionTitle title { "MIDI Note" };
    juce::Label noteLabel { {}, "Note (blank = derive)" };
    juce::Label channelLabel { {}, "Channel (1-16)" };
    juce::Label velocityLabel { {}, "Velocity (blank = played)" };
    juce::TextEditor noteField, channelField, velocityField;
    juce::Label infoLine, conflictLine;
    juce::TextButton saveButton { "Save" };
    juce::TextButton cancelButton { "Cancel" };
    IPadManager* pads = nullptr;
    bool absoluteNotes = true;
    int padIndex = -1;
    juce::Rectangle<int> boxBounds, closeBounds;
    bool closeHovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadMidiDialog)
};
} // namespace tulo
