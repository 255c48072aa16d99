#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tulo
{
class IPadManager;

/** A pad's MIDI output values as the pad MIDI dialog edits them: the note (-1 derived from
    the pad), the channel (1..16) and the fixed velocity (-1 the played one). */
struct PadMidiValues
{
    int note = -1;
    int channel = 1;
    int velocity = -1;

    bool operator== (const PadMidiValues&) const = default;
};

/** One field of a pad's MIDI output: its note (kind 0), channel (1) or fixed velocity (2).
    Steps never merge, so each field changed is undone on its own. */
class PadMidiCommand : public juce::UndoableAction
{
public:
    enum Kind
    {
        note = 0,
        channel = 1,
        velocity = 2
    };

    PadMidiCommand (IPadManager* padManager, int pad, int kind, int oldValue, int newValue);

    /** "MIDI Note", "MIDI Channel", "MIDI Velocity"; "MIDI" for any other kind. */
    static juce::String labelFor (int kind);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 32; }
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

private:
    void write (int value);

    IPadManager* padManager;
    int pad;
    int kind;
    int oldValue;
    int newValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadMidiCommand)
};
} // namespace tulo
