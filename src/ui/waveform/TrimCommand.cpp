/*
 * Stores a pad address with its play points before and after a change; perform() and undo() write
 * one or the other through apply().
 */
#include "ui/waveform/TrimCommand.h"

#include "state/PadParameters.h"

namespace tulo
{
TrimCommand::TrimCommand (IPadManager* pads, int pad, PadPoints before, PadPoints after)
    : padManager (pads), address (PadAddress::ofPad (pad)), pointsBefore (before), pointsAfter (after)
{
}

TrimCommand::TrimCommand (IPadManager* pads, int bank, int slot, PadPoints before, PadPoints after)
    : padManager (pads), address (PadAddress::ofSlot (bank, slot)), pointsBefore (before), pointsAfter (after)
{
}

PadParameters* TrimCommand::targetParameters() const
{
    return address.resolve (padManager);
}

void TrimCommand::apply (const PadPoints& points)
{
    // Without a target nothing is written, yet both actions still report success: JUCE's
    // UndoManager clears its history when an undo fails.
    if (auto* target = targetParameters())
        applyPadPoints (*target, points);
}

bool TrimCommand::perform()
{
    apply (pointsAfter);
    return true;
}

bool TrimCommand::undo()
{
    apply (pointsBefore);
    return true;
}
} // namespace tulo
