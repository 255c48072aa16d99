/*
 * Connects the step grid to the running machine and describes it as rows of the view table.
 * Binding fills one services object with pointers to the machine's models and with closures that
 * ask the processor or the engine when they are called, so the grid sees their current state. A
 * row holds callbacks that open, close and test the grid; they refer to the grid itself, which has
 * to outlive them.
 */
#include "ui/machine/DrumGridBinder.h"

#include "edit/Recorder.h"
#include "engine/AudioEngine.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "state/SongModel.h"
#include "ui/dialogs/ToastComponent.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/sequencer/DrumGridEditorServices.h"

namespace tulo
{
void DrumGridBinder::bind (DrumGridEditorComponent& grid, const Machine& machine)
{
    // The closures below capture these references, which binds them to the processor and the
    // engine themselves and not to local variables, so they stay valid after this function
    // returns.
    auto& processor = machine.processor;
    auto& engine = processor.getAudioEngine();
    DrumGridEditorServices gridServices;
    gridServices.sequencerModel = &processor.getSequencerModel();
    gridServices.editHistory = &processor.getEditHistory();
    gridServices.internalTransport = &engine.getInternalTransport();
    gridServices.padTrigger = &engine;
    gridServices.sampleCache = &engine.getSampleCache();
    gridServices.padManager = &processor.getPadManager();
    gridServices.captureCheckpoint = [&processor] (const juce::String& label)
    { return processor.captureCheckpoint (label); };
    gridServices.recompilePlayback = [&processor]
    { processor.recompilePlayback(); };
    gridServices.isRecording = [&processor]
    { return processor.getRecorder().isRecording(); };
    gridServices.startRecording = [&processor]
    { processor.getRecorder().startRecording(); };
    gridServices.stopRecording = [&processor]
    { processor.getRecorder().stopRecording(); };
    // Captures the toast itself, not `machine`, which may be gone once bind returns.
    gridServices.showStatus = [&toast = machine.toast] (const juce::String& text)
    { toast.show (text); };
    gridServices.sp1200Mode = [&engine]
    { return engine.getSp1200Mode(); };
    gridServices.isTransportPlaying = [&engine]
    { return engine.wasLastBlockPlaying(); };
    gridServices.transportPosition = [&engine]
    { return engine.getPlayPositionQuarterNotes(); };
    gridServices.isExternalClock = [&engine]
    { return engine.isFollowingExternalTransport(); };
    // The tempo of the transport the engine uses now; the project's own tempo has the separate
    // getter and setter below.
    gridServices.transportTempo = [&engine]
    { return engine.getCurrentTransport().snapshot().bpm; };
    gridServices.getProjectTempo = [&processor]
    { return processor.getProjectBpm(); };
    gridServices.setProjectTempo = [&processor] (double bpm)
    { processor.setProjectBpm (bpm); };
    gridServices.playingSongStep = [&engine]
    { return engine.getScheduler().getCurrentSongStep(); };
    // Asked from the grid's timer: a lookup that never adds the song.
    gridServices.segmentOfSongStep = [&processor] (int step)
    {
        auto& songs = processor.getSongModel();
        return songs.segmentOfStep (readActiveSong (songs), step);
    };
    gridServices.onMuteSoloChanged = [&processor]
    { processor.getAudioEngine().applyMuteSoloFromMix (processor.getSequencerModel()); };
    grid.setServices (std::move (gridServices));
    // The machine view has no compact layout for the grid.
    grid.setMinimumRowHeights (0, 0);
    grid.setMidiAssignController (&processor.getMidiAssign());
    grid.setControlRegistry (&processor.getControlRegistry());
    grid.getHelpButton().setHelpModeViewModel (&machine.helpMode);
}

// Rows made for different modes share this one grid, so closing through one of them closes it for
// the others too.
ViewRow DrumGridBinder::row (DrumGridEditorComponent& grid, ViewRow::FitToView fit, ViewId id, std::optional<int> mode, int statusNumber, ViewRow::MenuEntry menu)
{
    return { .id = id,
             .component = [&grid]
             { return static_cast<juce::Component*> (&grid); },
             .open = [&grid, fit, mode]
             {
                 // A grid already on screen is neither fitted nor opened again, only switched. If
                 // it shows in mode 0 and a row with mode 1 is opened, this block is skipped and
                 // setMode (1) runs; that row then counts as showing and a mode 0 row no longer
                 // does.
                 if (! grid.isVisible())
                 {
                     fit (grid);
                     grid.open();
                 }
                 if (mode.has_value())
                     grid.setMode (*mode); },
             .close = [&grid]
             { grid.close(); },
             .showing = [&grid, mode]
             { return grid.isVisible() && (! mode.has_value() || grid.getMode() == *mode); },
             .repaintsOnEdit = true,
             .statusNumber = statusNumber,
             .menu = menu };
}
} // namespace tulo
