#pragma once

#include "ui/waveform/ExportPadState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace tulo
{
class IPadManager;
class ISampleCommitter;
class PadParameters;

/** "Export Chops": the target bank's pads before and after a chop export, and the bank that
    was active. The export itself has already written the pads, cut their voices and switched
    the bank, so the first perform only rewrites the pads; a redo does all three again. The
    chops stay in the sample cache after an undo: only the pads' references change. */
class ExportCommand : public juce::UndoableAction
{
public:
    ExportCommand (IPadManager* padManager, ISampleCommitter* sampleCommitter, std::vector<ExportPadState> statesBefore, std::vector<ExportPadState> statesAfter, int previousBank, int targetBank);

    /** The record one pad is captured in; the same as captureExportPadState. */
    static ExportPadState captureSnapshot (const PadParameters& pad, int padIndex) { return captureExportPadState (pad, padIndex); }

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

private:
    void apply (const std::vector<ExportPadState>& states, bool cutVoices);

    IPadManager* padManager;
    ISampleCommitter* sampleCommitter;
    std::vector<ExportPadState> statesBefore;
    std::vector<ExportPadState> statesAfter;
    int previousBank;
    int targetBank;
    bool performedOnce = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportCommand)
};
} // namespace tulo
