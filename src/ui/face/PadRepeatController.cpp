/*
 * Turns held grid slots into repeating pads while the repeat is active. begin opens the period and
 * end closes it; between them pressSlot starts a repeat and notes its absolute pad in heldPads,
 * and releaseSlot stops that noted pad, even if the bank has changed since.
 */
#include "ui/face/PadRepeatController.h"

#include "edit/NoteDivisions.h"
#include "edit/PadLookup.h"
#include "engine/interfaces/IPadTrigger.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"

namespace tulo
{
namespace
{
    constexpr double engineTicksPerQuarterNote = 960.0;

    bool validSlot (int slot) noexcept { return slot >= 0 && slot < PadRepeatController::numSlots; }
} // namespace

PadRepeatController::PadRepeatController (IPadTrigger& triggerToUse, SequencerModel& sequencerToUse, IPadManager& padManagerToUse)
    : trigger (triggerToUse), sequencer (sequencerToUse), padManager (padManagerToUse)
{
    heldPads.fill (-1);
}

PadRepeatController::~PadRepeatController()
{
    end();
}

void PadRepeatController::begin()
{
    active = true;
    // The rate is a fraction of a quarter note: 240 ticks give 0.25, and quantize off gives 0.
    trigger.setRepeatRate (juce::jmax (0, intervalTicks()) / engineTicksPerQuarterNote);
}

void PadRepeatController::end()
{
    if (! active)
        return;

    trigger.setRepeatRate (0.0);
    trigger.stopAllRepeats();
    heldPads.fill (-1);
    active = false;
}

bool PadRepeatController::pressSlot (int slot)
{
    if (! active || ! validSlot (slot))
        return false;

    const auto interval = intervalTicks();
    if (interval <= 0)
        return false;

    // Slot 3 of bank 2 is pad 3 + 8 * 2 = 19.
    const auto pad = slot + numSlots * padManager.getActiveBank();
    if (! isPlayable (pad))
        return false;

    auto& held = heldPads[(size_t) slot];
    // After a bank change the slot means another pad. The old one must stop first, because
    // overwriting its entry would lose the only record of it.
    if (held >= 0 && held != pad)
        trigger.stopRepeat (held);
    trigger.startRepeat (pad, 1.0f, interval);
    held = pad;
    return true;
}

void PadRepeatController::releaseSlot (int slot)
{
    if (! validSlot (slot) || heldPads[(size_t) slot] < 0)
        return;
    trigger.stopRepeat (heldPads[(size_t) slot]);
    heldPads[(size_t) slot] = -1;
}

int PadRepeatController::getHeldPad (int slot) const noexcept
{
    return validSlot (slot) ? heldPads[(size_t) slot] : -1;
}

int PadRepeatController::intervalTicks() const
{
    const auto quantize = sequencer.getSegment (readActiveSegment (sequencer)).getQuantize();
    return sequencer::divisionTicks (quantize, sequencer.getPpqResolution());
}

bool PadRepeatController::isPlayable (int pad) const
{
    if (effectiveSampleIdForPad (padManager, pad).isNotEmpty() || padHasInstrument (padManager, pad))
        return true;

    // In multi pitch mode an empty pad counts as playable through the bank's source pad: for pad
    // 19 with source pad 5, pad 21 needs the instrument.
    const auto bank = pad / numSlots;
    const auto* multi = padManager.getBankMultiMode (bank);
    return multi != nullptr && multi->getActiveMode() == static_cast<int> (MultiModeKind::multiPitch)
           && padHasInstrument (padManager, bank * numSlots + multi->getSourcePad());
}
} // namespace tulo
