/*
 * Connects the face to the machine in two steps. attachFaceServices wires the pad grid, header,
 * programming section and memory readout, while installPanelServices fills the master panel's
 * structs of callbacks for transport, mix, mode and disk work and leaves recording to the sampling
 * part. The callbacks are run later by the panel and fetch the document, settings and playback at
 * each call, so a missing document gives an empty or neutral answer. Calls about instruments, pad
 * MIDI and clock sync pass straight to faceServices.
 */
#include "ui/machine/MachineView.h"
#include "ui/machine/ProjectVerbs.h"

#include "edit/PadLookup.h"
#include "edit/Recorder.h"
#include "engine/AudioEngine.h"
#include "engine/sequencer/CompiledPlayback.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ExportPlan.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "project/format/History.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/PadGridComponent.h"
#include "ui/face/PerformanceComponent.h"
#include "ui/face/ScreenModeManager.h"
#include "ui/machine/ExportVerbs.h"
#include "ui/machine/MachineFaceServices.h"
#include "ui/machine/MachineMemory.h"
#include "ui/machine/MachineSampling.h"
#include "ui/machine/SongViewPlayback.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

namespace
{
/** The export pages' second line: Disk item 3 the pad's name or slot, 13 and 14 the SP-1200
    losses, else the segment or song. */
juce::String exportSubjectOf (PluginProcessor& processor, tulo::project::ProjectDocument* doc, int item)
{
    // The pad case comes first and needs no document. Items 13 and 14 do need one; without it they
    // fall through to the song or segment line.
    if (item == 3)
    {
        const auto pad = processor.getPadManager().getSelectedPad();
        const auto* parameters = processor.getPadManager().getPadParametersByIndex (pad);
        const auto name = parameters != nullptr ? parameters->getPadName() : juce::String();
        // A pad without parameters or without a name is shown by its slot name, so the line is
        // never blank for lack of a name.
        return name.isNotEmpty() ? name : tulo::project::padSlotName (pad);
    }
    if ((item == 13 || item == 14) && doc != nullptr)
        return "WON'T EXPORT: " + juce::String (doc->sp12ExportLossCount());
    // Numbers are padded to two digits: song 7 reads "Song 07", while 12 stays "12".
    if (processor.isSongMode())
        return "Song " + juce::String (tulo::readActiveSong (processor.getSongModel())).paddedLeft ('0', 2);
    return "Seg " + juce::String (tulo::readActiveSegment (processor.getSequencerModel())).paddedLeft ('0', 2);
}
} // namespace

void MachineView::attachFaceServices()
{
    // The face must have been built before this runs, or nothing is wired. The header, the memory
    // part and faceServices are used below without a test, so they have to exist as well.
    if (faceplate == nullptr)
        return;
    faceServices->installPadGridServices (faceplate->getBottom().getPadGrid());
    auto& programming = faceplate->getTop().getProgramming();
    // The key and the lamps form a loop: the header's key toggles the mode in the programming
    // section, which reports the new mode back to the header through the callback below.
    header->onSegSong = [&programming]
    { programming.toggleSongSegmentMode(); };
    // The callback holds a plain pointer to the header, so the header must live as long as the
    // programming section can call it.
    programming.onSongModeChanged = [header = header.get()] (bool songMode)
    { header->setSongModeLamps (songMode); };
    // The callback only covers later changes, so the lamps are set once here from the mode already
    // in force.
    header->setSongModeLamps (faceplate->getTop().getScreenModeManager().getMode() == ScreenModeManager::songMode);
    // The Edit key in song mode edits the song's steps.
    faceplate->getBottom().onRecEditOverride = [this]
    {
        // The answer is the panel's own, telling whether it took the key for song steps. With no
        // panel it is false.
        auto* panel = getMasterControl();
        return panel != nullptr && panel->toggleSongStepEdit();
    };
    memory->setRemReadoutSink ([this] (const juce::String& text, juce::Colour colour, bool visible, float fraction)
                               { header->setRemReadout (text, colour, visible, fraction); });

    auto* panel = getMasterControl();
    // Everything above works without a master panel; only the LCD and panel services below depend
    // on one.
    if (panel == nullptr)
        return;
    faceServices->installLcdLookProviders (panel->getLcd());
    panel->setStandalone (isStandaloneHost());

    faceServices->installPanelServices (*panel);
}

// The face's services, carried out by its parts.
bool MachineView::onHostedInstrumentDropped (int pad, const juce::String& pluginId) { return faceServices->onHostedInstrumentDropped (pad, pluginId); }
bool MachineView::onHostedEffectDropped (int pad, const juce::String& pluginId) { return faceServices->onHostedEffectDropped (pad, pluginId); }
void MachineView::showBluetoothMidiNotice() { faceServices->showBluetoothMidiNotice(); }
void MachineView::clearPadInstrument (int pad) { faceServices->clearPadInstrument (pad); }
bool MachineView::isPadInstrumentReady (int pad) const { return faceServices->isPadInstrumentReady (pad); }
juce::String MachineView::padInstrumentStatus (int pad) const { return faceServices->padInstrumentStatus (pad); }
void MachineView::assignPadMidi (int pad) { faceServices->assignPadMidi (pad); }
void MachineView::toggleMidiAssign() { faceServices->toggleMidiAssign(); }
juce::String MachineView::clockSyncSource() const { return faceServices->clockSyncSource(); }
void MachineView::setClockSyncSource (const juce::String& source) { faceServices->setClockSyncSource (source); }
bool MachineView::clockSendEnabled() const { return faceServices->clockSendEnabled(); }
void MachineView::setClockSendEnabled (bool enabled) { faceServices->setClockSendEnabled (enabled); }
// The transport callbacks in installPanelServices use this and currentEngineTempo, so the panel
// follows a change of clock source without being installed again.
bool MachineView::isTempoExternal() const { return faceServices->isTempoExternal(); }
double MachineView::currentEngineTempo() const { return faceServices->currentEngineTempo(); }

void MachineView::editPadWaveform (int pad)
{
    if (! tulo::validPad (pad))
        return;
    auto& pads = processor.getPadManager();
    // The pad is selected before the editor opens, because openView is given no pad. A pad that is
    // already selected is not selected a second time.
    if (pads.getSelectedPad() != pad)
        pads.selectPad (pad);
    openView (ViewId::waveformEditor);
}

//==============================================================================
void MachineView::refreshFaceAfterResample()
{
    // Either part may be missing; the other is still refreshed.
    if (auto* performance = getPerformance())
    {
        performance->refreshEnvelopeFaders();
        performance->refreshFaderRanges();
        performance->repaint();
    }
    if (auto* master = getMasterControl())
        master->refreshLcdPage();
}

void MachineView::installPanelServices()
{
    auto* panel = getMasterControl();
    if (panel == nullptr)
        return;
    // The editor is passed as a plain pointer and may be null. The sampling part also serves
    // recordBeatPosition further down.
    sampling->install (*panel, waveformEditor.get());
    auto& engine = processor.getAudioEngine();

    // Transport and tempo.
    tulo::MasterControlTransportServices transport;
    transport.setTimeSignature = [&engine] (int numerator, int denominator)
    {
        // A part of 0 or less counts as 4.
        auto& internal = engine.getInternalTransport();
        // Each part is judged on its own, so 3/0 becomes 3/4 and 0/8 becomes 4/8. Both are stored
        // in the engine's internal transport.
        internal.numerator.store (numerator > 0 ? numerator : 4);
        internal.denominator.store (denominator > 0 ? denominator : 4);
    };
    transport.setGridDivision = [this] (int quantize)
    {
        if (drumGridEditor != nullptr)
            drumGridEditor->setDivision (quantize);
    };
    transport.projectTempo = [this]
    { return processor.getProjectBpm(); };
    transport.onTempoChanged = [this] (double bpm)
    { processor.setProjectBpm (bpm); };
    transport.isTransportPlaying = [&engine]
    { return engine.getCurrentTransport().snapshot().playing; };
    transport.transportPosition = [&engine]
    { return engine.getPlayPositionQuarterNotes(); };
    transport.songTickPosition = [&engine]
    { return static_cast<juce::int64> (engine.getScheduler().getSongTickPosition()); };
    transport.songStepLengths = [&engine]
    {
        std::vector<juce::int64> lengths;
        // The list keeps one entry for each song step, in order, and is empty when nothing is
        // compiled. 192 ticks with 4 repeats give 768; a repeat count of 0 is taken as 1 and gives
        // 192; a step with no length gives 0. Widening to 64 bits before the product prevents
        // overflow.
        if (const auto* song = engine.getScheduler().getCurrentPlayback())
            for (const auto& step : song->songSteps)
                lengths.push_back (step.lengthTicks > 0 ? static_cast<juce::int64> (step.lengthTicks) * std::max (1, static_cast<int> (step.repeats)) : 0);
        return lengths;
    };
    transport.isRecorderRecording = [this]
    { return processor.getRecorder().isRecording(); };
    // The times are written to elapsed and total, which the caller owns. The playback is fetched
    // at each call, so a newly compiled song is picked up.
    transport.songTime = [&engine] (juce::int64 tick, double& elapsed, double& total)
    { return tulo::SongViewPlayback::songTimeOf (engine.getScheduler().getCurrentPlayback(), tick, elapsed, total); };
    transport.recompileSequence = [this]
    { processor.recompilePlayback(); };
    transport.isExternalSyncActive = [this]
    { return isTempoExternal(); };
    transport.externalTempo = [this]
    { return currentEngineTempo(); };
    panel->setServices (std::move (transport));

    // The knobs, mute and solo, and the stored mixes.
    tulo::MasterControlMixServices mix;
    // The panel's mute, solo and mix steps call these from the history, which may outlive the
    // view: they reach the processor's parts only.
    mix.recountMuteSolo = [&engine, &sequencer = processor.getSequencerModel()]
    { engine.applyMuteSoloFromMix (sequencer); };
    // A gain of 1.5 is stored as 1, and a negative one as 0.
    mix.setMetronomeGain = [this] (float gain)
    { processor.getSettingsStore().set (tulo::ids::metronomeGain, juce::jlimit (0.0f, 1.0f, gain)); };
    mix.setMasterFader = [&engine] (float gain)
    { engine.setMasterFaderGain (gain); };
    mix.onMixStripsApplied = [&owner = processor]
    { owner.pushMixSnapshot (true); };
    panel->setServices (std::move (mix));

    // The SP-1200 mode.
    tulo::MasterControlModeServices mode;
    mode.sp1200ModeSetting = [this]
    { return static_cast<int> (processor.getSettingsStore().get (tulo::ids::sp1200Mode)); };
    mode.requestSp1200Mode = [this] (int wanted)
    { requestSp1200Mode (wanted); };
    panel->setServices (std::move (mode));

    // Clears, disk, project, export and history.
    tulo::MasterControlDiskServices disk;
    disk.clearBank = [this] (int bank)
    { return clearBank (bank); };
    disk.clearAllBanks = [this]
    { return clearAllBanks(); };
    disk.clearSegmentsAndSongs = [this]
    { return clearSegmentsAndSongs(); };
    // Each of these asks for the document again and allows for null, which reads as an empty name,
    // no file, no changes and a progress of 0.
    disk.projectName = [this]
    { return document() != nullptr ? document()->getName() : juce::String(); };
    disk.hasProjectFile = [this]
    { return document() != nullptr && document()->getCurrentFile() != juce::File(); };
    disk.hasUnsavedChanges = [this]
    { return document() != nullptr && document()->isModified(); };
    disk.isSaving = [this]
    { return document() != nullptr && document()->isSaving(); };
    disk.saveProgress = [this]
    { return document() != nullptr ? document()->getSaveProgress() : 0.0f; };
    disk.saveInPlace = [this]
    { saveProjectInPlace(); };
    disk.openSaveNameDialog = [this] (juce::String name)
    { openSaveProjectNameDialog (name); };
    disk.savedProjectFiles = [this]
    { return isStandaloneHost() ? tulo::project::listProjectFiles() : recentProjects(); };
    disk.importSp1200File = [this] (const juce::File& file)
    { projectVerbs->importDiskImageNow (file); };
    disk.isRecording = [this]
    { return processor.getRecorder().isRecording(); };
    disk.discardChanges = [this]
    {
        if (auto* doc = document())
            doc->notifyChangesDiscarded();
    };
    disk.openFromDisk = [this]
    {
        // The order decides who opens the project: a host override wins in either kind of build,
        // then the file dialog inside a host, then the standalone's hook. In the standalone with
        // neither set, nothing happens.
        if (hostFlows.hostOpenProjectOverride)
            hostFlows.hostOpenProjectOverride();
        else if (! isStandaloneHost())
            projectVerbs->requestOpenProjectFromDisk ("Open Project", tulo::project::projectFilePattern() + ";*.sp12;*.hfe");
        else if (hostFlows.openProjectHook)
            hostFlows.openProjectHook();
    };
    // Left unset in the standalone, so a caller has to test it first.
    if (! isStandaloneHost())
        disk.saveToDisk = [this]
        { projectVerbs->requestSaveProjectToDisk(); };
    disk.historyRows = [this]
    {
        std::vector<tulo::UndoHistoryRow> rows;
        const auto history = document() != nullptr ? document()->getHistory() : nullptr;
        // The checkpoint's id is narrowed to int for the row, and the final field tells whether
        // all its audio is present.
        if (history != nullptr)
            for (const auto& checkpoint : history->checkpoints)
                rows.push_back ({ static_cast<int> (checkpoint->id), 0, checkpoint->label, ! history->missingAudio (*checkpoint) });
        return rows;
    };
    disk.restoreHistoryEntry = [this] (int entry)
    {
        // A missing document is reported as a failed load, so the caller handles both cases in the
        // same way.
        auto* doc = document();
        return doc != nullptr ? doc->restoreCheckpoint (entry) : tulo::project::LoadResult::failure ("Restore unavailable");
    };
    disk.clearHistory = [this]
    {
        if (auto* doc = document())
            doc->clearHistory();
    };
    disk.newProject = [this]
    { handleNewShortcut(); };
    // Assigned in the standalone only, while the override itself is looked up at the call and may
    // be set later.
    if (isStandaloneHost())
        disk.importFromDisk = [this]
        {
            if (hostFlows.hostImportDiskOverride)
                hostFlows.hostImportDiskOverride();
        };
    disk.exportRecordBeat = [this]
    { exportVerbs->exportMixdownVerb(); };
    disk.exportStems = [this]
    { exportVerbs->exportStemsVerb(); };
    disk.exportPad = [this]
    { exportVerbs->exportPadVerb(); };
    disk.exportProgress = [this]
    { return document() != nullptr ? document()->getExportProgress() : 0.0f; };
    disk.cancelExport = [this]
    {
        // A live Record Beat capture is no `isExporting` job, yet it is what the page shows: the
        // document's cancel ends either, and does nothing when neither runs.
        if (auto* doc = document())
            doc->cancelExport();
    };
    // The document is passed as it is at the time of the call, and may be null.
    disk.exportSubject = [this] (int item)
    { return exportSubjectOf (processor, document(), item); };
    disk.exportSp12 = [this]
    { exportVerbs->exportSp12Verb(); };
    disk.exportHfe = [this]
    { exportVerbs->exportHfeVerb(); };
    // Read from the sampling part, so install must have been given the panel before this is
    // called.
    disk.recordBeatPosition = [this]
    { return sampling->recordBeatPosition(); };
    disk.loadHook = [this] (const juce::File& file)
    { projectVerbs->importSp1200Image (file); };
    panel->setServices (std::move (disk));

    // The Tap key's tempo is the panel's own. Rec/Edit keeps toggling the recorder until the
    // panel edits song steps.
    if (faceplate != nullptr)
    {
        // The SafePointer turns null if the panel is deleted before the face, and a tap then has
        // no effect.
        faceplate->getBottom().onTapTempo = [master = juce::Component::SafePointer<tulo::MasterControlComponent> (panel)]
        {
            if (master != nullptr)
                master->handleTapTempo();
        };
    }
}
