/*
 * Moves a bank's pads between two snapshots: perform writes the later one and undo the earlier,
 * both through apply, which skips invalid or absent pads. The active bank follows the snapshot on
 * undo and redo. performedOnce tells a redo from the run that records the step.
 */
#include "ui/waveform/ExportCommand.h"

#include "engine/interfaces/ISampleCommitter.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

namespace tulo
{
ExportCommand::ExportCommand (IPadManager* pads, ISampleCommitter* committer, std::vector<ExportPadState> before, std::vector<ExportPadState> after, int bankBefore, int bankAfter)
    : padManager (pads),
      sampleCommitter (committer),
      statesBefore (std::move (before)),
      statesAfter (std::move (after)),
      previousBank (bankBefore),
      targetBank (bankAfter)
{
}

void ExportCommand::apply (const std::vector<ExportPadState>& states, bool cutVoices)
{
    if (padManager == nullptr)
        return;
    for (const auto& state : states)
        if (validPad (state.pad))
            if (auto* pad = padManager->getPadParametersByIndex (state.pad))
                applyExportPadState (*pad, state);

    // A second pass, so cutting starts only after the states have been written to the pads.
    if (cutVoices && sampleCommitter != nullptr)
        for (const auto& state : states)
            if (validPad (state.pad))
                sampleCommitter->cutPadForCommit (state.pad);
}

bool ExportCommand::perform()
{
    // On the first run the export has already written and cut these pads, so voices are cut and
    // the bank switched only on a redo.
    apply (statesAfter, performedOnce);
    if (performedOnce && padManager != nullptr)
        padManager->setActiveBank (targetBank);
    performedOnce = true;
    return true;
}

bool ExportCommand::undo()
{
    apply (statesBefore, true);
    if (padManager != nullptr)
        padManager->setActiveBank (previousBank);
    return true;
}

int ExportCommand::getSizeInUnits()
{
    // Three pads before and three after give 96 + 200 × 6 = 1296 units.
    return 96 + 200 * static_cast<int> (statesBefore.size() + statesAfter.size());
}
} // namespace tulo
