#include "edit/PadMidiCommand.h"

#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

namespace tulo
{
PadMidiCommand::PadMidiCommand (IPadManager* manager, int padIndex, int fieldKind, int before, int after)
    : padManager (manager), pad (padIndex), kind (fieldKind), oldValue (before), newValue (after)
{
}

juce::String PadMidiCommand::labelFor (int fieldKind)
{
    switch (fieldKind)
    {
        case note: return "MIDI Note";
        case channel: return "MIDI Channel";
        case velocity: return "MIDI Velocity";
        default: return "MIDI";
    }
}

bool PadMidiCommand::perform()
{
    write (newValue);
    return true;
}

bool PadMidiCommand::undo()
{
    write (oldValue);
    return true;
}

void PadMidiCommand::write (int value)
{
    auto* parameters = padManager != nullptr && validPad (pad) ? padManager->getPadParametersByIndex (pad) : nullptr;
    if (parameters == nullptr)
        return;

    // The setters leave the tree alone when the value is already there, so listeners hear
    // only real changes; a negative note or a velocity below 1 removes the property.
    switch (kind)
    {
        case note: parameters->setPadMidiNote (value < 0 ? -1 : juce::jmin (value, 127)); break;
        case channel: parameters->setPadMidiChannel (juce::jlimit (1, 16, value)); break;
        case velocity: parameters->setPadMidiVelocityFixed (value < 1 ? 0 : juce::jmin (value, 127)); break;
        default: break;
    }
}
} // namespace tulo
