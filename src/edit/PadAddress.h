#pragma once

#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"

namespace tulo
{
/** Which pad a pad command edits: a pad 0..31, or the multi-mode instance of slot 0..7 of a
    bank whose multi mode is active. */
struct PadAddress
{
    int pad = -1;
    bool bySlot = false;
    int bank = -1;
    int slot = -1;

    static PadAddress ofPad (int pad) { return { pad, false, -1, -1 }; }
    static PadAddress ofSlot (int bank, int slot) { return { -1, true, bank, slot }; }

    /** The pad's parameters, or null when the address does not resolve now. */
    PadParameters* resolve (IPadManager* padManager) const
    {
        if (padManager == nullptr)
            return nullptr;

        if (! bySlot)
            return pad >= 0 && pad < numPads ? padManager->getPadParametersByIndex (pad) : nullptr;

        if (slot < 0 || slot >= padsPerBank)
            return nullptr;
        auto* mode = padManager->getBankMultiMode (bank);
        if (mode == nullptr || mode->getActiveMode() == 0)
            return nullptr;
        return mode->getInstance (slot);
    }
};
} // namespace tulo
