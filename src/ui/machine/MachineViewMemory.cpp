/*
 * Forwards the view's bank, memory and pad allowance calls to its memory and sampling helpers, and
 * hooks the view up to the processor's notices. attachServices() installs callbacks that show a
 * memory-full or mode message on the LCD, and a veto that blocks undo and redo during an export.
 */
#include "ui/machine/MachineMemory.h"
#include "ui/machine/MachineView.h"

#include "edit/EditHistory.h"
#include "edit/Recorder.h"
#include "edit/UndoableSampleLoader.h"
#include "processor/PluginProcessor.h"
#include "project/document/ProjectDocument.h"
#include "ui/machine/MachineSampling.h"

//==============================================================================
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
void MachineView::attachServices()
{
    // The notices outlive the view in the processor: each checks that the view is still there.
    juce::Component::SafePointer<MachineView> safe (this);
    // Plain assignment replaces any handler set before, so the view that attached last gets the
    // notices.
    processor.onEnteredSp1200Mode = [safe] (int padsDecayReset)
    {
        if (safe != nullptr)
            safe->showLcdLines (tulo::MachineMemory::sp1200ModeAppliedLines (padsDecayReset), 2000);
    };
    // One callable serves both the sample loader and the recorder, so either kind of full memory
    // shows the same message.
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
                                                    // With no view or no document the veto answers
                                                    // false, so undo and redo stay available.
                                                    auto* doc = safe != nullptr ? safe->document() : nullptr;
                                                    return doc != nullptr && doc->isExporting(); });
}
