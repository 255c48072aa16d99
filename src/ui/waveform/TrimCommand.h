#pragma once

#include "edit/PadAddress.h"
#include "ui/waveform/PadPoints.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tulo
{
class IPadManager;
class PadParameters;

/** One change of a pad's play range alone ("Trim Start", "Trim End", "Set Region", "Move
    Selection", "Clear Selection"), by pad, or by bank and slot for the instance of a bank in
    a multi mode. The target is resolved at every perform and undo, so a bank that has left
    its multi mode since is not written. */
class TrimCommand : public juce::UndoableAction
{
public:
    TrimCommand (IPadManager* padManager, int pad, PadPoints pointsBefore, PadPoints pointsAfter);
    TrimCommand (IPadManager* padManager, int bank, int slot, PadPoints pointsBefore, PadPoints pointsAfter);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 80; }

    /** The parameters the command writes now, or null. */
    PadParameters* targetParameters() const;

private:
    void apply (const PadPoints& points);

    IPadManager* padManager;
    PadAddress address;
    PadPoints pointsBefore;
    PadPoints pointsAfter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrimCommand)
};
} // namespace tulo
