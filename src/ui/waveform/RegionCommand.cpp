/*
 * Undoes and redoes an edit of a pad's regions by writing back complete copies of the regions and
 * play range. `perform` and `undo` differ only in which copy they hand to `apply`.
 */
#include "ui/waveform/RegionCommand.h"

#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

namespace tulo
{
RegionCommand::RegionCommand (IPadManager* pads, int padIndex, std::vector<PadRegion> before, std::vector<PadRegion> after, PadPoints pointsBeforeChange, PadPoints pointsAfterChange)
    : padManager (pads),
      pad (padIndex),
      regionsBefore (std::move (before)),
      regionsAfter (std::move (after)),
      pointsBefore (pointsBeforeChange),
      pointsAfter (pointsAfterChange)
{
}

void RegionCommand::apply (const std::vector<PadRegion>& regions, const PadPoints& points)
{
    if (padManager == nullptr || pad < 0 || pad >= numPads)
        return;
    // The pad is looked up on every call, so the command holds no pointer to it between steps.
    auto* target = padManager->getPadParametersByIndex (pad);
    if (target == nullptr)
        return;
    target->setRegions (regions);
    applyPadPoints (*target, points);
}

bool RegionCommand::perform()
{
    apply (regionsAfter, pointsAfter);
    // JUCE's `UndoManager` treats false as a failed action, so true is returned even when there
    // was no pad to write.
    return true;
}

bool RegionCommand::undo()
{
    apply (regionsBefore, pointsBefore);
    return true;
}
} // namespace tulo
