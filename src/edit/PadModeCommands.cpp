/*
 * Carries out four undoable pad edits as swaps between two records handed in at construction:
 * perform writes the new record and undo the old one, both through the class's own apply. The old
 * record is not read from the pad here, so the caller must capture it before changing anything.
 * Each apply looks its bank or pad up again from the stored index or address, so a command keeps
 * no pointer to a pad, only to the pad manager, which must outlive it. The owner's onChanged
 * callback runs after the writes.
 */
#include "edit/PadModeCommands.h"

#include "state/PadParameters.h"

namespace tulo
{
namespace
{
    // Ends every apply in these commands. The test matters because calling an empty std::function
    // throws, and onChanged stays empty unless an owner sets it.
    bool changed (const std::function<void()>& onChanged)
    {
        if (onChanged)
            onChanged();
        return true;
    }
} // namespace

//==============================================================================
MultiModeCommand::MultiModeCommand (IPadManager* pads, int bankIndex, BankMultiModeState oldRecord, BankMultiModeState newRecord)
    : padManager (pads), bank (bankIndex), oldState (oldRecord), newState (newRecord)
{
}

bool MultiModeCommand::apply (const BankMultiModeState& state)
{
    // The bank's state goes over as one record, so undo brings back all of it in a single call
    // instead of field by field.
    if (padManager != nullptr)
        if (auto* mode = padManager->getBankMultiMode (bank))
            mode->applyState (state);
    return changed (onChanged);
}

bool MultiModeCommand::perform() { return apply (newState); }
bool MultiModeCommand::undo() { return apply (oldState); }

//==============================================================================
FilterBypassCommand::FilterBypassCommand (IPadManager* pads, int padIndex, int filterNumber, bool oldValue, bool newValue)
    : padManager (pads), pad (padIndex), filter (filterNumber), oldBypass (oldValue), newBypass (newValue)
{
}

bool FilterBypassCommand::apply (bool bypassed)
{
    if (auto* target = PadAddress::ofPad (pad).resolve (padManager))
    {
        // The filter number is stored unchecked by the constructor; this switch is the one place
        // that gives it a meaning.
        switch (filter)
        {
            case 0: target->setSsm2044Bypass (bypassed); break;
            case 1: target->setChebyshevBypass (bypassed); break;
            case 2: target->setMultiFilterBypass (bypassed); break;
            default: break;
        }
    }
    return changed (onChanged);
}

bool FilterBypassCommand::perform() { return apply (newBypass); }
bool FilterBypassCommand::undo() { return apply (oldBypass); }

//==============================================================================
TruncationValues TruncationValues::capture (const PadParameters& pad)
{
    // Reads the pad's live snapshot once, so that all nine values come from the same source.
    const auto& live = pad.getLiveSnapshot();
    TruncationValues values;
    values.startPoint = live.startPoint;
    values.endPoint = live.endPoint;
    values.loopPoint = live.loopPoint;
    values.coarseStartFader = live.coarseStartFader;
    values.fineStartFader = live.fineStartFader;
    values.coarseEndFader = live.coarseEndFader;
    values.fineEndFader = live.fineEndFader;
    values.loopFader = live.loopFader;
    values.fineLoopFader = live.fineLoopFader;
    return values;
}

TruncateCommand::TruncateCommand (IPadManager* pads, int pad, TruncationValues oldRecord, TruncationValues newRecord)
    : padManager (pads), address (PadAddress::ofPad (pad)), oldValues (oldRecord), newValues (newRecord)
{
}

// Bank and slot reach a multi-mode instance, which a pad index alone does not name; after
// construction both forms share one apply.
TruncateCommand::TruncateCommand (IPadManager* pads, int bank, int slot, TruncationValues oldRecord, TruncationValues newRecord)
    : padManager (pads), address (PadAddress::ofSlot (bank, slot)), oldValues (oldRecord), newValues (newRecord)
{
}

bool TruncateCommand::apply (const TruncationValues& values)
{
    if (auto* target = address.resolve (padManager))
    {
        // Points and faders are separate values and both are written. Neither is worked out from
        // the other here, so a caller that changes a point must put the matching fader values in
        // the record too.
        target->setStartPoint (values.startPoint);
        target->setEndPoint (values.endPoint);
        target->setLoopPoint (values.loopPoint);
        target->setCoarseStartFader (values.coarseStartFader);
        target->setFineStartFader (values.fineStartFader);
        target->setCoarseEndFader (values.coarseEndFader);
        target->setFineEndFader (values.fineEndFader);
        target->setLoopFader (values.loopFader);
        target->setFineLoopFader (values.fineLoopFader);
    }
    return changed (onChanged);
}

bool TruncateCommand::perform() { return apply (newValues); }
bool TruncateCommand::undo() { return apply (oldValues); }

//==============================================================================
ChebyshevSeedCommand::ChebyshevSeedCommand (IPadManager* pads, int pad, ChebyshevSeed oldRecord, ChebyshevSeed newRecord)
    : padManager (pads), address (PadAddress::ofPad (pad)), oldSeed (oldRecord), newSeed (newRecord)
{
}

bool ChebyshevSeedCommand::apply (const ChebyshevSeed& seed)
{
    if (auto* target = address.resolve (padManager))
    {
        // Both values belong to one step, so a single undo returns the preset and its brightness
        // together.
        target->setChebyshevPreset (seed.chebyshevPreset);
        target->setChebyshevBrightness (seed.chebyshevBrightness);
    }
    return changed (onChanged);
}

bool ChebyshevSeedCommand::perform() { return apply (newSeed); }
bool ChebyshevSeedCommand::undo() { return apply (oldSeed); }
} // namespace tulo
