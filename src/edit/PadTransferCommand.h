#pragma once

#include "edit/IBusyAwareCommand.h"
#include "state/PadParameterSnapshot.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace tulo
{
class IPadManager;

/** "Copy Pad" (a onto b) and "Swap Pads" (a with b): the pads' samples, voice, truncation,
    routing, modes, envelope, tempo, key, regions and cue points. Pads hosting an instrument
    or loading are not moved. */
class PadTransferCommand : public juce::UndoableAction, public IBusyAwareCommand
{
public:
    enum Mode
    {
        copy = 0,
        swap = 1
    };

    /** On the message thread, for two different pads 0..31 that neither host an instrument
        nor are loading. */
    static bool canTransfer (IPadManager* padManager, int a, int b);

    static std::unique_ptr<PadTransferCommand> createCopy (IPadManager* padManager, int a, int b);
    static std::unique_ptr<PadTransferCommand> createSwap (IPadManager* padManager, int a, int b);
    static juce::String labelFor (int mode);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 504; }

    /** "pad busy" while either pad is loading: its step then waits, with the history kept. */
    juce::String busyReason() const override;

private:
    PadTransferCommand (IPadManager*, int mode, int a, int b);
    static std::unique_ptr<PadTransferCommand> create (IPadManager*, int mode, int a, int b);
    static bool canMove (IPadManager* padManager, int a, int b, bool checkInstruments);

    IPadManager* padManager;
    int mode;
    int a;
    int b;
    PadParameterSnapshot snapshotA;
    PadParameterSnapshot snapshotB;
    juce::ValueTree propertiesA; // the pads' own properties, so undo leaves them exactly as they were
    juce::ValueTree propertiesB;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadTransferCommand)
};
} // namespace tulo
