#include "ui/machine/MachineView.h"
#include "ui/machine/ProjectVerbs.h"

#include "edit/InstrumentController.h"
#include "edit/MidiAssignController.h"
#include "edit/PadLookup.h"
#include "edit/Recorder.h"
#include "edit/ResampleService.h"
#include "engine/AudioEngine.h"
#include "engine/sequencer/CompiledPlayback.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "hosting/EffectPickerModel.h"
#include "hosting/HostedInstrument.h"
#include "hosting/PluginListStore.h"
#include "midi/MidiLearnController.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "project/format/History.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "ui/face/ColourText.h"
#include "ui/face/DragDescriptors.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/PadGridComponent.h"
#include "ui/face/PerformanceComponent.h"
#include "ui/face/ScreenModeManager.h"
#include "ui/machine/ControllerWatch.h"
#include "ui/machine/ExportVerbs.h"
#include "ui/machine/MachinePrompts.h"
#include "ui/machine/MachineSampling.h"
#include "ui/midi/MidiSettingsViewModel.h"
#include "ui/mixer/AssignTargets.h"
#include "ui/rack/EffectPickerComponent.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

namespace
{
constexpr juce::uint32 defaultLcdTextColour = 0xff020202;

/** The connected controllers as the MIDI settings list them: no host input, no empty name,
    each name once. */
juce::StringArray midiControllerNames (PluginProcessor& processor)
{
    const tulo::MidiSettingsViewModel settings (processor);
    juce::StringArray names;
    for (const auto& row : settings.getDevices())
        if (! row.isHost && row.name.isNotEmpty())
            names.addIfNotAlreadyThere (row.name);
    return names;
}

juce::String runMappingItem (PluginProcessor& processor, int item, const juce::String& device)
{
    tulo::MidiSettingsViewModel settings (processor);
    tulo::ActionResult result;
    if (item == 2)
        result = settings.saveMapping (device);
    else if (item == 3)
        result = settings.loadMapping (device);
    else if (item == 4)
        result = settings.clearMapping (device);
    else
        return {};
    if (result.message.isNotEmpty())
        return result.message;
    return (result.ok ? "Done: " : "Failed: ") + device;
}

/** The chosen name with the mapping files' own extension, in the chosen folder. */
juce::File mappingExportTarget (const juce::File& chosen)
{
    auto name = chosen.getFileName();
    if (name.endsWithIgnoreCase (".json"))
        name = name.dropLastCharacters (5);
    if (name.endsWithIgnoreCase (".tulomap"))
        name = name.dropLastCharacters (8);
    return chosen.getParentDirectory().getChildFile (name + tulo::MidiSettingsViewModel::mappingFileExtension());
}
} // namespace

int MachineView::sp1200ModeProvider() const { return processor.getAudioEngine().getSp1200Mode(); }

void MachineView::attachFaceServices()
{
    if (faceplate == nullptr)
        return;
    installPadGridServices (faceplate->getBottom().getPadGrid());
    auto& programming = faceplate->getTop().getProgramming();
    header->onSegSong = [&programming]
    { programming.toggleSongSegmentMode(); };
    programming.onSongModeChanged = [header = header.get()] (bool songMode)
    { header->setSongModeLamps (songMode); };
    header->setSongModeLamps (faceplate->getTop().getScreenModeManager().getMode() == ScreenModeManager::songMode);
    // The Edit key in song mode edits the song's steps.
    faceplate->getBottom().onRecEditOverride = [this]
    {
        auto* panel = getMasterControl();
        return panel != nullptr && panel->toggleSongStepEdit();
    };
    remReadoutSink = [this] (const juce::String& text, juce::Colour colour, bool visible, float fraction)
    { header->setRemReadout (text, colour, visible, fraction); };

    auto* panel = getMasterControl();
    if (panel == nullptr)
        return;
    installLcdLookProviders (panel->getLcd());
    panel->setStandalone (isStandaloneHost());

    // The pad menu's functions that the panel hands on.
    tulo::MasterControlPadServices pads;
    pads.editPadWaveform = [this] (int pad)
    { editPadWaveform (pad); };
    pads.openPadEffectPicker = [this] (int pad)
    { openEffectPicker (pad); };
    pads.openPadInstrumentEditor = [this] (int pad)
    { openPadInstrumentEditor (pad); };
    pads.clearPadInstrument = [this] (int pad)
    { clearPadInstrument (pad); };
    pads.isPadInstrumentReady = [this] (int pad)
    { return isPadInstrumentReady (pad); };
    pads.padInstrumentStatus = [this] (int pad)
    { return padInstrumentStatus (pad); };
    pads.openPadRename = [this] (int pad)
    { renamePadFlow (pad); };
    pads.editPadMidi = [this] (int pad)
    { openPadMidiDialog (pad); };
    pads.assignPadMidi = [this] (int pad)
    { assignPadMidi (pad); };
    pads.chooseSampleFile = [this] (int pad)
    { projectVerbs->chooseSampleFileForPad (pad); };
    // Resampling: the pad through its own voice, back onto the pad as one step.
    pads.requestResample = [this] (int pad)
    {
        if (auto* service = getResampleService())
            service->startResample (pad);
    };
    panel->setServices (std::move (pads));

    // MIDI and the stored mixes.
    tulo::MasterControlMidiServices midi;
    midi.toggleMidiAssign = [this]
    { toggleMidiAssign(); };
    midi.showBluetoothMidiNotice = [this]
    { showBluetoothMidiNotice(); };
    midi.midiInputNames = [this]
    { return midiControllerNames (processor); };
    midi.runMidiMappingItem = [this] (int item, const juce::String& device)
    { return runMappingItem (processor, item, device); };
    const auto lcdNotice = [panel = juce::Component::SafePointer<tulo::MasterControlComponent> (panel)] (const juce::String& text)
    {
        if (panel != nullptr)
            panel->showLcdMessage (text);
    };
    midi.exportMidiMapping = [this, lcdNotice] (const juce::String& device)
    {
        const auto source = juce::File (tulo::MidiSettingsViewModel (processor).mappingFilePath (device));
        // Only a saved mapping has a file to hand over.
        if (device.isEmpty() || ! source.existsAsFile())
        {
            lcdNotice ("Export failed");
            return;
        }
        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        MachinePrompts::Chooser request { "Export MIDI Mapping", documents.getChildFile (juce::File::createLegalFileName (device) + tulo::MidiSettingsViewModel::mappingFileExtension()), "*.json",
                                          juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting };
        controllerWatch->chooseMappingFile (request, [lcdNotice, source] (const juce::File& chosen)
                                            {
                               if (chosen == juce::File())
                                   return;
                               const auto target = mappingExportTarget (chosen);
                               // Exact: on a case-sensitive file system another case is another file the
                               // dialog never asked about overwriting.
                               if (target.getFullPathName() != chosen.getFullPathName() && target.exists())
                                   lcdNotice ("Export failed: file exists");
                               else
                                   lcdNotice (source.copyFileTo (target) ? "Saved " + target.getFileName() : juce::String ("Export failed")); });
    };
    midi.importMidiMapping = [this] (const juce::String& device)
    { controllerWatch->importMidiMappingFromFile (device); };
    midi.clockSyncSource = [this]
    { return clockSyncSource(); };
    midi.setClockSyncSource = [this] (const juce::String& source)
    { setClockSyncSource (source); };
    midi.clockSendEnabled = [this]
    { return clockSendEnabled(); };
    midi.setClockSendEnabled = [this] (bool enabled)
    { setClockSendEnabled (enabled); };
    panel->setServices (std::move (midi));
    // A recalled mix's step calls this from the history, which may outlive the view.
    panel->setMixModels (&processor.getMixesModel(), &processor.getEffectsController(), &processor.getPadGroupModel(), &processor.getMasterStripModel());
}

void MachineView::installPadGridServices (PadGridComponent& grid)
{
    const auto view = juce::Component::SafePointer<MachineView> (this);
    grid.sp1200ModeProvider = [view]
    { return view != nullptr ? view->sp1200ModeProvider() : 0; };
    grid.onHostedEffectDropped = [view] (int pad, const juce::String& pluginId)
    { return view != nullptr && view->onHostedEffectDropped (pad, pluginId); };
    grid.onHostedInstrumentDropped = [view] (int pad, const juce::String& pluginId)
    { return view != nullptr && view->onHostedInstrumentDropped (pad, pluginId); };
    grid.onPadDroppedOnPad = [view] (int fromPad, int toPad)
    {
        if (view != nullptr)
            view->offerPadCopySwap (fromPad, toPad);
    };
    grid.onLibrarySamplesDropped = [view] (int pad, const std::vector<juce::int64>& sampleIds)
    { return view != nullptr && view->loadLibrarySamplesOntoPads (pad, sampleIds); };
    grid.isPadReachedByMidi = [view] (int pad)
    { return view != nullptr && view->isPadReachedByMidi (pad); };
}

bool MachineView::onHostedEffectDropped (int pad, const juce::String& pluginId)
{
    const auto result = dragdrop::addHostedEffectToPad (processor.getEffectsController(), processor.getPluginListStore().knownList, pad, pluginId);
    if (result.added)
        openEffectsRackFor (pad, result.instanceId);
    return result.added;
}

void MachineView::editPadWaveform (int pad)
{
    if (! tulo::validPad (pad))
        return;
    auto& pads = processor.getPadManager();
    if (pads.getSelectedPad() != pad)
        pads.selectPad (pad);
    openView (ViewId::waveformEditor);
}

void MachineView::openEffectPicker (int pad)
{
    if (! tulo::validPad (pad) || instrumentPicker == nullptr)
        return;
    showOnly (instrumentPicker.get());
    effectPickerPad = pad;
    fitEditorToView (instrumentPicker.get());
    instrumentPicker->show();
}

void MachineView::chooseInstrument (const juce::String& identifier)
{
    auto* instruments = processor.getInstrumentController();
    const auto assigned = instruments != nullptr && tulo::validPad (effectPickerPad)
                          && instruments->assignInstrumentById (processor.getPluginListStore().knownList, effectPickerPad, identifier);
    if (! assigned)
    {
        if (instrumentPicker != nullptr)
            instrumentPicker->setNote ("Could not load that instrument.");
        return;
    }
    dismissInstrumentPicker();
}

void MachineView::dismissInstrumentPicker()
{
    if (instrumentPicker != nullptr)
        instrumentPicker->setVisible (false);
    effectPickerPad = -1;
}

void MachineView::showBluetoothMidiNotice()
{
    toast.show ("Bluetooth MIDI pairing is not available on this device.");
}

bool MachineView::onHostedInstrumentDropped (int pad, const juce::String& pluginId)
{
    auto* instruments = processor.getInstrumentController();
    return instruments != nullptr && instruments->assignInstrumentById (processor.getPluginListStore().knownList, pad, pluginId);
}

void MachineView::installLcdLookProviders (LCDDisplayComponent& lcd)
{
    auto& settings = processor.getSettingsStore();
    lcd.setGlareProvider ([&settings]
                          { return static_cast<bool> (settings.get (tulo::ids::lcdGlare)); });
    lcd.setInvertProvider ([&settings]
                           { return static_cast<bool> (settings.get (tulo::ids::lcdInvert)); });
    lcd.setHueProvider ([&settings]
                        { return static_cast<float> (static_cast<double> (settings.get (tulo::ids::lcdBgHue))); });
    lcd.setSaturationProvider ([&settings]
                               { return static_cast<float> (static_cast<double> (settings.get (tulo::ids::lcdBgSat))); });
    lcd.setTextColourProvider ([view = juce::Component::SafePointer<MachineView> (this)]
                               { return view != nullptr ? view->lcdTextColour() : juce::Colour (defaultLcdTextColour); });
}

juce::Colour MachineView::lcdTextColour() const
{
    const auto text = processor.getSettingsStore().get (tulo::ids::lcdTextColor).toString();
    return tulo::parseColourText (text, tulo::ColourTextRule::anyDigits).value_or (juce::Colour (defaultLcdTextColour));
}

void MachineView::clearPadInstrument (int pad)
{
    if (auto* instruments = processor.getInstrumentController())
        instruments->clearInstrument (pad);
}

bool MachineView::isPadInstrumentReady (int pad) const
{
    if (! tulo::validPad (pad))
        return false;
    const auto* instrument = processor.getAudioEngine().instrumentHost().ownedInstrument (pad);
    return instrument != nullptr && instrument->isReady();
}

juce::String MachineView::padInstrumentStatus (int pad) const
{
    if (! tulo::validPad (pad))
        return {};
    const auto* hosted = dynamic_cast<const tulo::HostedInstrument*> (processor.getAudioEngine().instrumentHost().ownedInstrument (pad));
    return hosted != nullptr ? hosted->statusText() : juce::String();
}

void MachineView::assignPadMidi (int pad)
{
    auto& assign = processor.getMidiAssign();
    if (processor.getMidiLearn().getState() != tulo::MidiLearnController::State::idle)
        assign.cancel();
    if (! assign.isAssignMode())
        assign.setAssignMode (true);
    const auto slot = ((pad % tulo::padsPerBank) + tulo::padsPerBank) % tulo::padsPerBank;
    assign.beginLearnFor (tulo::assignTargets::padAssignTarget (&assign, slot, pad));
}

void MachineView::toggleMidiAssign()
{
    auto& assign = processor.getMidiAssign();
    assign.setAssignMode (! assign.isAssignMode());
}

juce::String MachineView::clockSyncSource() const { return processor.getSettingsStore().get (tulo::ids::midiClockSyncSource).toString(); }

void MachineView::setClockSyncSource (const juce::String& source) { processor.getSettingsStore().set (tulo::ids::midiClockSyncSource, source); }

bool MachineView::clockSendEnabled() const { return static_cast<bool> (processor.getSettingsStore().get (tulo::ids::midiClockSendEnabled)); }

void MachineView::setClockSendEnabled (bool enabled) { processor.getSettingsStore().set (tulo::ids::midiClockSendEnabled, enabled); }

bool MachineView::isTempoExternal() const
{
    auto& engine = processor.getAudioEngine();
    return &engine.getCurrentTransport() != &engine.getInternalTransport();
}

double MachineView::currentEngineTempo() const { return processor.getAudioEngine().getCurrentTransport().snapshot().bpm; }

//==============================================================================
void MachineView::refreshFaceAfterResample()
{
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
    sampling->install (*panel, waveformEditor.get());
    auto& engine = processor.getAudioEngine();

    // Transport and tempo.
    tulo::MasterControlTransportServices transport;
    transport.setTimeSignature = [this] (int numerator, int denominator)
    { setTimeSignature (numerator, denominator); };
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
        if (const auto* song = engine.getScheduler().getCurrentPlayback())
            for (const auto& step : song->songSteps)
                lengths.push_back (step.lengthTicks > 0 ? static_cast<juce::int64> (step.lengthTicks) * std::max (1, static_cast<int> (step.repeats)) : 0);
        return lengths;
    };
    transport.isRecorderRecording = [this]
    { return processor.getRecorder().isRecording(); };
    transport.songTime = [this] (juce::int64 tick, double& elapsed, double& total)
    { return songTime (tick, elapsed, total); };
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
        if (! isStandaloneHost())
            projectVerbs->requestOpenProjectFromDisk ("Open Project", tulo::project::projectFilePattern() + ";*.sp12;*.hfe");
        else if (hostFlows.openProjectHook)
            hostFlows.openProjectHook();
    };
    if (! isStandaloneHost())
        disk.saveToDisk = [this]
        { projectVerbs->requestSaveProjectToDisk(); };
    disk.historyRows = [this]
    {
        std::vector<tulo::UndoHistoryRow> rows;
        const auto history = document() != nullptr ? document()->getHistory() : nullptr;
        if (history != nullptr)
            for (const auto& checkpoint : history->checkpoints)
                rows.push_back ({ static_cast<int> (checkpoint->id), 0, checkpoint->label, ! history->missingAudio (*checkpoint) });
        return rows;
    };
    disk.restoreHistoryEntry = [this] (int entry)
    {
        auto* doc = document();
        return doc != nullptr ? doc->restoreCheckpoint (entry) : tulo::project::LoadResult::failure ("Restore unavailable");
    };
    disk.clearHistory = [this]
    { clearHistory(); };
    disk.newProject = [this]
    { handleNewShortcut(); };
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
    { cancelExport(); };
    disk.exportSubject = [this] (int item)
    { return exportSubject (item); };
    disk.exportSp12 = [this]
    { exportVerbs->exportSp12Verb(); };
    disk.exportHfe = [this]
    { exportVerbs->exportHfeVerb(); };
    disk.recordBeatPosition = [this]
    { return sampling->recordBeatPosition(); };
    disk.loadHook = [this] (const juce::File& file)
    { projectVerbs->importSp1200Image (file); };
    panel->setServices (std::move (disk));

    // The Tap key's tempo is the panel's own. Rec/Edit keeps toggling the recorder until the
    // panel edits song steps.
    if (faceplate != nullptr)
    {
        faceplate->getBottom().onTapTempo = [master = juce::Component::SafePointer<tulo::MasterControlComponent> (panel)]
        {
            if (master != nullptr)
                master->handleTapTempo();
        };
    }
}
