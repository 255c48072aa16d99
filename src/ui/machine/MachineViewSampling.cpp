/*
 * Joins the master control panel to the machine: it fills structs of callbacks for sampling,
 * transport, mix, mode and disk work, hands each to the panel, then sets up the resample service.
 * The callbacks run later, when called, and fetch the document, settings and playback afresh. A
 * recording goes from startRecording to either commitRecording, which keeps the take, or
 * cancelRecording, which resets it. Memory is checked before a take starts or the threshold is
 * armed. Callbacks that the undo history may hold capture the processor's parts instead of the
 * view, which can be deleted first.
 */
#include "ui/machine/MachineView.h"

#include "edit/EditHistory.h"
#include "edit/PadLookup.h"
#include "edit/Recorder.h"
#include "edit/ResampleService.h"
#include "edit/SequenceEditCommand.h"
#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "engine/sampling/AudioInputManager.h"
#include "engine/sequencer/CompiledPlayback.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "midi/MidiRouter.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "project/format/History.h"
#include "sampleproc/FileTypes.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/PadGridComponent.h"
#include "ui/face/PerformanceComponent.h"
#include "ui/lcd/ISampleLoadUI.h"
#include "ui/machine/ExportVerbs.h"
#include "ui/machine/MachinePrompts.h"
#include "ui/machine/ProjectVerbs.h"
#include "ui/mixer/MixerDeskComponent.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

namespace
{
// The length of one sample at 26040 Hz, about 38.4 microseconds. An allowance shorter than this
// cannot hold even a single sample, so it counts as full memory.
constexpr double engineSampleSeconds = 1.0 / 26040.0;

/** The master capture's states the Record Beat page follows. */
constexpr int beatArmed = 1;
// Both values are compared with what getState returns from the master capture, so they must stay
// equal to the capture's own numbering.
constexpr int beatCapturing = 2;
} // namespace

//==============================================================================
void MachineView::refreshFaceAfterResample()
{
    // The performance section and the master panel are each optional, so one is refreshed even
    // when the other is absent.
    if (auto* performance = getPerformance())
    {
        performance->refreshEnvelopeFaders();
        performance->refreshFaderRanges();
        performance->repaint();
    }
    if (auto* master = getMasterControl())
        master->refreshLcdPage();
}

bool MachineView::refuseForFullMemory()
{
    // A negative allowance does not count as full and lets the caller go on. An allowance of 0 or
    // 0.00001 s is below one sample, so the message is shown and the caller must stop; 0.5 s
    // passes.
    const auto allowance = padAllowanceSeconds();
    if (allowance < 0.0 || allowance >= engineSampleSeconds)
        return false;
    showMemoryFull();
    return true;
}

float MachineView::setSamplingLength (float seconds)
{
    // The length is kept as asked for, not as cut down, so that startRecording can work out the
    // limit again from the same wish. The caller gets back the length the engine was really given,
    // which may differ from the request.
    samplingLength = seconds;
    const auto length = static_cast<float> (samplingLengthFor (seconds));
    processor.getAudioEngine().setSamplingMaxSeconds (length);
    return length;
}

void MachineView::startRecording()
{
    if (refuseForFullMemory())
        return;
    auto& engine = processor.getAudioEngine();
    // The limit is worked out anew for each take, and before the capture starts, since the result
    // of samplingLengthFor may have changed after the length was set.
    engine.setSamplingMaxSeconds (static_cast<float> (samplingLengthFor (samplingLength)));
    auto& capture = engine.getSamplingCapture();
    // Without an active capture there is nothing to start, so the call ends here with only the
    // length limit updated.
    if (! capture.isActive())
        return;
    // One compare-and-exchange from idle: a take the audio thread started or stopped meanwhile
    // is left as it is.
    capture.start();
}

void MachineView::setThresholdArmed (bool armed)
{
    // Only arming needs free memory. Disarming goes through even when memory is full, so an armed
    // threshold can be switched off.
    if (armed && refuseForFullMemory())
        return;
    processor.getAudioEngine().setSamplingThresholdArmed (armed);
}

bool MachineView::commitRecording()
{
    auto& engine = processor.getAudioEngine();
    // The take is ended first, then the checkpoint is captured, and only then is the take kept.
    // Keeping it earlier would put the new sample into the checkpoint that is meant to hold the
    // pad's previous one.
    engine.stopSampling();
    const auto pad = engine.samplingTargetPad();
    // A checkpoint is made only when the target is a valid pad that already has a sample. For an
    // empty pad there is no earlier sound to return to, and the take is kept without one.
    if (tulo::validPad (pad))
        if (const auto* parameters = processor.getPadManager().getPadParametersByIndex (pad); parameters != nullptr && parameters->getSampleId().isNotEmpty())
            processor.captureCheckpoint ("Sample " + tulo::padLabel (pad));
    return engine.keepTake();
}

void MachineView::cancelRecording()
{
    auto& engine = processor.getAudioEngine();
    // Sampling is stopped before the take is reset, so the reset does not meet a recording still
    // under way. No checkpoint is needed, as no pad is changed here.
    engine.stopSampling();
    engine.resetTake();
}

bool MachineView::beginFileSampling()
{
    // Refused while the live input is open; a second call leaves the armed run alone.
    return processor.armFileSampling();
}

bool MachineView::isPadReachedByMidi (int pad)
{
    auto& router = processor.getMidiRouter();
    // With absolute mapping the active bank plays no part, so every pad counts as reached.
    if (router.getPadMappingMode() == tulo::MidiRouter::PadMappingMode::absolute)
        return true;
    // Integer division turns a pad index into its bank. With 8 pads to a bank, pad 10 gives 10 / 8
    // = 1 and is reached only while bank 1 is active.
    return pad / tulo::padsPerBank == router.getActiveBank();
}

juce::int64 MachineView::recordBeatPosition()
{
    // The result is a code as well as a time: 0 while armed, 1 or more for the running second of a
    // capture, -2 while a finished capture is still being completed, and -1 when there is nothing
    // to follow.
    const auto& capture = processor.getAudioEngine().getMasterCapture();
    const auto state = capture.getState();
    if (state == beatArmed)
        return 0;
    if (state == beatCapturing)
    {
        const auto rate = static_cast<juce::int64> (processor.getEngineRate());
        // Seconds count from 1, so that a capture which has just begun cannot be taken for the
        // armed state's 0. At a rate of 44100, 110250 frames give 110250 / 44100 = 2, plus 1 = 3.
        // A rate of 0 answers 1 and avoids the division.
        return rate > 0 ? capture.getCapturedFrames() / rate + 1 : 1;
    }
    // Only a beat capture finishes its recording; an offline render shows its progress bar.
    const auto* doc = document();
    return doc != nullptr && doc->isCaptureFinishing() ? -2 : -1;
}

//==============================================================================
void MachineView::installSamplingServices()
{
    auto* panel = getMasterControl();
    // The panel must exist before this runs. Without it nothing below is installed, the resample
    // service included.
    if (panel == nullptr)
        return;
    // The callbacks that capture this by reference refer to the processor's engine itself, not to
    // the local name, so they remain usable after this method returns for as long as the engine
    // exists.
    auto& engine = processor.getAudioEngine();

    tulo::MasterControlSamplingServices s;
    s.openSamplingInput = [this]
    {
        // The result is a code: 1 when not running as the standalone, where the input is not even
        // tried, 0 when the input opened and 2 when opening it failed.
        if (! processor.isStandaloneWrapper())
            return 1;
        return processor.openSamplingInput() ? 0 : 2;
    };
    s.closeSamplingInput = [this]
    { processor.stopSamplingInput(); };
    s.isSamplingSourceOpen = [this]
    { return processor.isSamplingInputActive(); };
    s.startRecording = [this]
    { startRecording(); };
    s.commitRecording = [this]
    { return commitRecording(); };
    s.isRecording = [&engine]
    { return engine.isSamplingRecording(); };
    s.hasWaitingTake = [&engine]
    { return engine.hasTake(); };
    s.cancelRecording = [this]
    { cancelRecording(); };
    s.setSamplingTargetPad = [this, &engine] (int pad)
    {
        // The view keeps the pad exactly as given, while the engine gets it held to the valid
        // range. A pad of -1 is therefore remembered as -1 here but reaches the engine as 0.
        samplingTargetPad = pad;
        engine.setSamplingTargetPad (juce::jlimit (0, tulo::numPads - 1, pad));
    };
    s.setMonitor = [&engine] (bool on)
    { engine.setInputMonitorEnabled (on); };
    s.isMonitorOn = [&engine]
    { return engine.isInputMonitorEnabled(); };
    s.inputLevel = [&engine]
    { return engine.samplingLevel(); };
    // Gain is linear and held between 0 and 10, so a request for 12 is applied as 10.
    s.setInputGain = [&engine] (float gain)
    { engine.setSamplingInputGain (juce::jlimit (0.0f, 10.0f, gain)); };
    s.setThresholdArmed = [this] (bool armed)
    { setThresholdArmed (armed); };
    s.isThresholdArmed = [&engine]
    { return engine.samplingThresholdArmed(); };
    // The level never reaches the engine as zero: it is held between 0.001 and 16, so a request
    // for 0 becomes 0.001.
    s.setThreshold = [&engine] (float level)
    { engine.setSamplingThreshold (juce::jlimit (0.001f, 16.0f, level)); };
    s.setSamplingLength = [this] (float seconds)
    { return setSamplingLength (seconds); };
    s.cycleInputDevice = [this] (int step)
    { return processor.cycleSamplingInputDevice (step); };
    s.inputDeviceName = [this]
    {
        // The input manager can be absent, in which case the name is empty.
        auto* inputs = processor.getAudioInputManager();
        return inputs != nullptr ? inputs->getDeviceName() : juce::String();
    };
    s.closeEditorViews = [this]
    {
        // Hides the covering views but leaves the mixer desk as it is. Entries whose view is gone
        // read null and are skipped.
        for (auto& view : coveringViews)
            if (view != nullptr && view.getComponent() != static_cast<juce::Component*> (getMixerDesk()))
                view->setVisible (false);
    };
    s.beginFileSampling = [this]
    { return beginFileSampling(); };
    s.startFileSampling = [&engine] (const juce::File& file, double speed, std::function<void (bool, const juce::String&)> done)
    {
        // The caller's callback is moved into the wrapper so that it lives until the load reports
        // back. It may be empty, so it is tested before the call; the load then ends without a
        // report.
        engine.startFileSamplingFromFileAsync (
            file, [done = std::move (done)] (bool ok, juce::String message)
            {
                if (done)
                    done (ok, message); },
            speed);
    };
    s.hasSamplingFile = [&engine]
    { return engine.fileSourceLoaded(); };
    s.chooseSamplingFile = [this] (const juce::String& title, std::function<void (const juce::File&)> chosen)
    {
        // The chooser starts in the user's music folder if that exists. Otherwise it gets an empty
        // File, which names no starting folder.
        const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
        MachinePrompts::Chooser request { title, music.isDirectory() ? music : juce::File(), tulo::fileTypes::importWildcards(),
                                          juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles };
        prompts->chooseFile (request, std::move (chosen));
    };
    // The struct is moved away here, so every callback has to be assigned above this call. The
    // same holds for the other structs below.
    panel->setServices (std::move (s));

    // Transport and tempo.
    tulo::MasterControlTransportServices transport;
    transport.setTimeSignature = [this] (int numerator, int denominator)
    { setTimeSignature (numerator, denominator); };
    transport.setGridDivision = [this] (int quantize)
    {
        // The grid editor is looked up at each call, since it may not exist; the change is then
        // dropped.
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
    // Each song step yields exactly one entry, so positions in the list match the song's steps.
    // With no compiled playback the list is empty.
    transport.songStepLengths = [&engine]
    {
        std::vector<juce::int64> lengths;
        // A step lasts its ticks times its repeats, and fewer than 1 repeat counts as 1: 384 ticks
        // with 3 repeats give 1152, with 0 repeats 384. A step without length adds 0 and still
        // takes its place. The cast comes before the product so that a long step does not overflow
        // 32 bits.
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
    // The gain goes into the settings store, held between 0 and 1, and not to the engine from
    // here.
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
    // The document can be null at any of these calls. The callbacks then answer as for an unnamed
    // project with no file, no changes and no save running.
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
    // The standalone lists the project files it finds, while inside a host the list comes from the
    // recent projects.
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
        // Inside a host the file dialog takes project files as well as .sp12 and .hfe images. The
        // standalone relies on its hook instead, and does nothing if none is set.
        if (! isStandaloneHost())
            projectVerbs->requestOpenProjectFromDisk ("Open Project", tulo::project::projectFilePattern() + ";*.sp12;*.hfe");
        else if (openProjectHook)
            openProjectHook();
    };
    // Assigned only inside a host. In the standalone the callback stays unset, so it must be
    // tested before it is called.
    if (! isStandaloneHost())
        disk.saveToDisk = [this]
        { projectVerbs->requestSaveProjectToDisk(); };
    disk.historyRows = [this]
    {
        std::vector<tulo::UndoHistoryRow> rows;
        const auto history = document() != nullptr ? document()->getHistory() : nullptr;
        // Each checkpoint becomes one row, in the history's own order. The last field is true when
        // none of the checkpoint's audio is missing. Without a document or a history the list is
        // empty.
        if (history != nullptr)
            for (const auto& checkpoint : history->checkpoints)
                rows.push_back ({ static_cast<int> (checkpoint->id), 0, checkpoint->label, ! history->missingAudio (*checkpoint) });
        return rows;
    };
    disk.restoreHistoryEntry = [this] (int entry)
    {
        // With no document the caller still gets a result it can report, in the form of a failure
        // with a message.
        auto* doc = document();
        return doc != nullptr ? doc->restoreCheckpoint (entry) : tulo::project::LoadResult::failure ("Restore unavailable");
    };
    disk.clearHistory = [this]
    { clearHistory(); };
    disk.newProject = [this]
    { handleNewShortcut(); };
    // The reverse of saveToDisk: assigned in the standalone only. The override is tested at the
    // call, so it may be set after this method has run.
    if (isStandaloneHost())
        disk.importFromDisk = [this]
        {
            if (hostImportDiskOverride)
                hostImportDiskOverride();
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
    { return recordBeatPosition(); };
    disk.loadHook = [this] (const juce::File& file)
    { projectVerbs->importSp1200Image (file); };
    panel->setServices (std::move (disk));

    // Resampling: the pad through its own voice, back onto the pad as one step.
    if (resampleService == nullptr)
        resampleService = std::make_unique<tulo::ResampleService> (processor.getPadManager());
    // The service is created once and kept if this method runs again; only its connections, from
    // here on, are set anew.
    resampleService->setSampleCommitter (&engine);
    // The editor records each resample in its active history and reloads the pad it shows.
    resampleService->setResampleEditor (waveformEditor.get());
    resampleService->setRequestResample (tulo::ResampleService::engineRequest (engine));
    // The message is shown on the LCD if the sample loading display exists, and is dropped
    // otherwise.
    resampleService->setOnStatus ([this] (const juce::String& text)
                                  {
                                      if (sampleLoadUI != nullptr)
                                          sampleLoadUI->showLcdMessage (text); });
    resampleService->setOnCommitStatus ([this] (const juce::String& label)
                                        { processor.captureCheckpoint (label); });
    resampleService->setEndPointProvider ([this] (int pad, double rate)
                                          { return resampleAllowanceSamples (pad, rate); });
    // A ValueTree is a shared handle, so the chain is copied in full. Without the copy, later
    // edits to the pad's effects would also change the tree handed out here.
    resampleService->setChainTreeProvider ([this] (int pad)
                                           { return processor.getEffectsController().getOrCreateChainTree (tulo::EffectChainTarget::pad, pad).createCopy(); });
    // The undo steps outlive the view: what they call back reaches the processor's parts only.
    resampleService->setOnChainChanged ([&effects = processor.getEffectsController()] (int pad, const juce::ValueTree& chain)
                                        { effects.replaceChainTree (tulo::EffectChainTarget::pad, pad, chain); });
    resampleService->setExtraActionsProvider ([this] (int pad, float semitones)
                                              {
                                                  std::vector<std::unique_ptr<juce::UndoableAction>> actions;
                                                  // A resample that leaves the pitch alone needs no
                                                  // change to the sequence, so no extra actions are
                                                  // returned.
                                                  if (semitones == 0.0f)
                                                      return actions;
                                                  // Each command moves notes of the resampled pad by
                                                  // the given semitones. They are returned as undoable
                                                  // actions, so the notes can be undone along with the
                                                  // sample.
                                                  for (auto& command : tulo::SequenceEditCommand::transposePadNotes (&processor.getSequencerModel(), pad, semitones))
                                                  {
                                                      // Playback must be compiled again whenever the
                                                      // command changes the notes. The callback is set
                                                      // before the command is moved into the list, and
                                                      // captures the processor because the command may
                                                      // outlive the view.
                                                      command->onChanged = [&owner = processor]
                                                      { owner.recompilePlayback(); };
                                                      actions.push_back (std::move (command));
                                                  }
                                                  return actions; });
    resampleService->setOnPadResampled ([this] (int)
                                        { refreshFaceAfterResample(); });
    // The editor is optional. When it reloads a resampled pad, the faders and the LCD page are
    // refreshed just as after a direct resample.
    if (waveformEditor != nullptr)
        waveformEditor->setOnResampleReloaded ([this]
                                               { refreshFaceAfterResample(); });

    // The Tap key's tempo is the panel's own. Rec/Edit keeps toggling the recorder until the
    // panel edits song steps.
    if (faceplate != nullptr)
    {
        // The key's callback is stored outside the panel, so it holds a SafePointer and does
        // nothing once the panel is deleted.
        faceplate->getBottom().onTapTempo = [master = juce::Component::SafePointer<tulo::MasterControlComponent> (panel)]
        {
            if (master != nullptr)
                master->handleTapTempo();
        };
    }
}
