#include "ui/machine/MachineMemory.h"
#include "ui/machine/MachineView.h"

#include "edit/EditHistory.h"
#include "edit/Recorder.h"
#include "edit/UndoableSampleLoader.h"
#include "engine/AudioEngine.h"
#include "engine/sequencer/CompiledPlayback.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ExportPlan.h"
#include "project/document/ProjectDocument.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "ui/machine/MachineSampling.h"
#include "ui/machine/SongViewPlayback.h"

//==============================================================================
juce::String MachineView::exportSubject (int item)
{
    auto* doc = document();
    if (item == 3)
    {
        const auto pad = processor.getPadManager().getSelectedPad();
        const auto* parameters = processor.getPadManager().getPadParametersByIndex (pad);
        const auto name = parameters != nullptr ? parameters->getPadName() : juce::String();
        return name.isNotEmpty() ? name : tulo::project::padSlotName (pad);
    }
    if ((item == 13 || item == 14) && doc != nullptr)
        return "WON'T EXPORT: " + juce::String (doc->sp12ExportLossCount());
    if (processor.isSongMode())
        return "Song " + juce::String (tulo::readActiveSong (processor.getSongModel())).paddedLeft ('0', 2);
    return "Seg " + juce::String (tulo::readActiveSegment (processor.getSequencerModel())).paddedLeft ('0', 2);
}

void MachineView::clearHistory()
{
    if (auto* doc = document())
        doc->clearHistory();
}

void MachineView::cancelExport()
{
    // A live Record Beat capture is no `isExporting` job, yet it is what the page shows: the
    // document's cancel ends either, and does nothing when neither runs.
    if (auto* doc = document())
        doc->cancelExport();
}

bool MachineView::clearBank (int bank) { return memory->clearBank (bank); }
bool MachineView::clearAllBanks() { return memory->clearAllBanks(); }
bool MachineView::clearSegmentsAndSongs() { return memory->clearSegmentsAndSongs(); }
void MachineView::requestSp1200Mode (int mode) { memory->requestSp1200Mode (mode); }
bool MachineView::sp1200KitFitsOriginal() { return memory->sp1200KitFitsOriginal(); }
void MachineView::updateRemReadout() { memory->updateRemReadout(); }
double MachineView::padAllowanceSeconds() { return sampling->padAllowanceSeconds(); }

void MachineView::showMemoryFull()
{
    showLcdLines ({ "MEMORY FULL!" }, 1800);
}

//==============================================================================
void MachineView::setTimeSignature (int numerator, int denominator)
{
    auto& transport = processor.getAudioEngine().getInternalTransport();
    transport.numerator.store (numerator > 0 ? numerator : 4);
    transport.denominator.store (denominator > 0 ? denominator : 4);
}

bool MachineView::songTime (juce::int64 tick, double& elapsed, double& total) const
{
    return tulo::SongViewPlayback::songTimeOf (processor.getAudioEngine().getScheduler().getCurrentPlayback(), tick, elapsed, total);
}

void MachineView::attachServices()
{
    // The notices outlive the view in the processor: each checks that the view is still there.
    juce::Component::SafePointer<MachineView> safe (this);
    processor.onEnteredSp1200Mode = [safe] (int padsDecayReset)
    {
        if (safe != nullptr)
            safe->showLcdLines (tulo::MachineMemory::sp1200ModeAppliedLines (padsDecayReset), 2000);
    };
    auto memoryFull = [safe]
    {
        if (safe != nullptr)
            safe->showMemoryFull();
    };
    processor.getUndoableSampleLoader().memoryHooks.onMemoryFull = memoryFull;
    processor.getRecorder().onSequenceFull = memoryFull;

    // Undo and redo wait while an export renders the project.
    processor.getEditHistory().setUndoRedoVeto ([safe]
                                                {
                                                    auto* doc = safe != nullptr ? safe->document() : nullptr;
                                                    return doc != nullptr && doc->isExporting(); });
}
