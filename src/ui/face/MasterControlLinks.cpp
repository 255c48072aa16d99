/*
 * Answers the pages' questions by asking whichever managers are attached, and falls back to a
 * neutral answer, such as mode 0, pad "A1", pad -1 or false, where the pointer is null. Nothing is
 * cached, so each call reads the managers' present state. The methods that change something are
 * const because only the pointers belong to this object.
 */
#include "ui/face/MasterControlLinks.h"

#include "edit/PadLookup.h"
#include "edit/UndoableSampleLoader.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/SongEditViewModel.h"

namespace tulo
{
MasterControlLinks::MasterControlLinks (EditHistory& history, SequencerModel& sequencer) noexcept
    : editHistory (history), sequencerModel (sequencer)
{
}

int MasterControlLinks::performanceMode() const
{
    return modes != nullptr ? modes->getMode() : 0;
}

bool MasterControlLinks::isMenuOpen() const
{
    return menus != nullptr && menus->getCurrentMenuId() != MenuNavigationManager::none;
}

void MasterControlLinks::resetMenuHighlight() const
{
    if (menus != nullptr)
        menus->resetHighlight();
}

void MasterControlLinks::leavePerformanceMode() const
{
    if (modes != nullptr && modes->getMode() != PerformanceModeManager::none)
        modes->setMode (PerformanceModeManager::none);
}

void MasterControlLinks::switchToMode (int mode) const
{
    if (modes == nullptr || modes->getMode() == mode)
        return;
    modes->setMode (mode);
}

bool MasterControlLinks::isSongStepEditing() const
{
    return songEdit != nullptr && songEdit->isEditing();
}

juce::String MasterControlLinks::padDisplayName() const
{
    return pads != nullptr ? padLabel (pads->getSelectedPad()) : juce::String ("A1");
}

// An invalid pad is returned as it is, before any bank is worked out from it. In an active multi
// bank whose first instance exists, bank 1 with source pad 3 gives padsPerBank + 3; the clamp
// keeps the result inside that bank.
int MasterControlLinks::selectedPadForEdit() const
{
    if (pads == nullptr)
        return -1;
    const auto pad = pads->getSelectedPad();
    if (! validPad (pad))
        return pad;
    // A multi bank plays its source pad: that is the pad whose sound is edited.
    if (const auto* multi = pads->getBankMultiMode (pad / padsPerBank); multi != nullptr && multi->getActiveMode() != 0 && multi->getInstance (0) != nullptr)
        return multi->getBankIndex() * padsPerBank + juce::jlimit (0, padsPerBank - 1, multi->getSourcePad());
    return pad;
}

bool MasterControlLinks::padHasSound (int pad) const
{
    return pads != nullptr && effectiveSampleIdForPad (*pads, pad).isNotEmpty();
}

bool MasterControlLinks::padHostsInstrument (int pad) const
{
    return pads != nullptr && padHasInstrument (*pads, pad);
}

// A null loader and one that is not an UndoableSampleLoader both fail the cast, so the pad counts
// as not busy.
bool MasterControlLinks::isPadBusy (int pad) const
{
    const auto* undoable = dynamic_cast<const UndoableSampleLoader*> (loader);
    return undoable != nullptr && undoable->isPadBusy (pad);
}
} // namespace tulo
