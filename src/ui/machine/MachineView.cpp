/*
 * Builds the main screen in one long constructor, keeps it in step with the engine and the edit
 * history, and unhooks it in the destructor before any member is destroyed. A timer polls what
 * sends no message here, such as triggered pads and the deck's phase, while change callbacks bring
 * edits and master strip changes. Much of the rest hands calls on to parts such as the project
 * verbs, the export verbs and the sampling, often without a null check. Those calls therefore need
 * a finished constructor, and the order in which it makes the parts matters.
 */
#include "ui/machine/MachineView.h"

#include "diskimage/import/DiskImport.h"
#include "edit/EditHistory.h"
#include "edit/Recorder.h"
#include "edit/ResampleService.h"
#include "edit/UndoableSampleLoader.h"
#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "hosting/HostedEffect.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ExportPlan.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SongModel.h"
#include "ui/dialogs/ConfirmDialog.h"
#include "ui/dialogs/CopySwapPadDialog.h"
#include "ui/dialogs/LoadSoundSourceDialog.h"
#include "ui/dialogs/PadMidiDialog.h"
#include "ui/dialogs/ProjectLoadDialog.h"
#include "ui/dialogs/RenamePadDialog.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/FooterComponent.h"
#include "ui/face/HeaderComponent.h"
#include "ui/face/PadGridComponent.h"
#include "ui/face/PadMenuLookAndFeel.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/machine/ExportVerbs.h"
#include "ui/machine/MachineDialogs.h"
#include "ui/machine/MachineFaceArt.h"
#include "ui/machine/MachineFaceServices.h"
#include "ui/machine/MachineLayout.h"
#include "ui/machine/MachineMemory.h"
#include "ui/machine/MachinePads.h"
#include "ui/machine/MachineSampling.h"
#include "ui/machine/MachineViewHosts.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/machine/MixerDeskBinder.h"
#include "ui/machine/ProjectVerbs.h"
#include "ui/machine/SongViewPlayback.h"
#include "ui/midi/MidiAssignToggle.h"
#include "ui/midi/MidiConnectPromptComponent.h"
#include "ui/midi/MidiSettingsViewModel.h"
#include "ui/mixer/MixerDeskComponent.h"
#include "ui/mixer/MixerViewModel.h"
#include "ui/plugins/EmbeddedPluginEditorOverlay.h"
#include "ui/plugins/HostedEditorWindowManager.h"
#include "ui/plugins/PluginBrowserComponent.h"
#include "ui/rack/EffectsRackComponent.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/sequencer/SongTimelineComponent.h"
#include "ui/sequencer/SongTimelineViewModel.h"
#include "ui/sequencer/SongTrackerComponent.h"
#include "ui/sequencer/SongTrackerViewModel.h"
#include "ui/settings/CustomImageLibrary.h"
#include "ui/settings/SettingsView.h"
#include "ui/turntable/TurntableComponent.h"
#include "ui/turntable/TurntableViewModel.h"
#include "ui/waveform/WaveformEditorComponent.h"

namespace
{
// The tick runs about 12 times a second, and every twelfth tick does the slow check: 12 x 83 ms =
// 996 ms, so about once a second. Changing either constant changes the controller polling rate
// too.
constexpr int tickIntervalMs = 83;
constexpr int slowTickPeriod = 12;
} // namespace

MachineView::MachineView (PluginProcessor& owner) : processor (owner), editHistory (&owner.getEditHistory())
{
    // Hundreds of controls register below: the assign listeners refresh once, when all are in.
    const tulo::MidiAssignController::ScopedNotificationHold buildingTheFace { processor.getMidiAssign() };
    pluginPanelWidth = libraryPanelWidth = tulo::MachineLayout::preferredSidePanelWidth;
    setComponentID ("machineView");
    setOpaque (true);
    setWantsKeyboardFocus (true);
    tulo::MachineFaceArt::applyTints (processor.getSettingsStore());
    // The parts made below are handed members of this object, so it has to exist before the first
    // of them.
    hosts = std::make_unique<Hosts> (*this);
    faceServices = std::make_unique<tulo::MachineFaceServices> (processor, toast, hosts->faceServices);
    songViewPlayback = std::make_unique<tulo::SongViewPlayback> (processor);
    memory = std::make_unique<tulo::MachineMemory> (processor, hosts->memory);
    padVerbs = std::make_unique<tulo::MachinePads> (processor, hosts->pads);

    contentContainer.setComponentID ("contentContainer");
    addAndMakeVisible (contentContainer);
    header = std::make_unique<tulo::HeaderComponent>();
    faceplate = std::make_unique<tulo::FaceplateComponent> (tulo::FaceServices::of (processor));
    // The effect fader modes edit the processor's chains.
    faceplate->getTop().getPerformanceModeManager().setEffectsController (&processor.getEffectsController());
    footer = std::make_unique<tulo::FooterComponent>();
    footer->setComponentID ("footer");
    // The casts give the three pointers one common type, without which the braced list could not
    // be deduced.
    for (auto* part : { static_cast<juce::Component*> (header.get()), static_cast<juce::Component*> (faceplate.get()), static_cast<juce::Component*> (footer.get()) })
        contentContainer.addAndMakeVisible (*part);
    // The master control's LCD shows the project reports and the drops' messages.
    setProjectLcd (getMasterControl());
    padVerbs->setSampleLoadUI (getMasterControl());
    helpToggle = std::make_unique<tulo::help::HelpToggleButton>();
    helpToggle->setHelpModeViewModel (&helpMode);
    contentContainer.addChildComponent (*helpToggle);

    // These callbacks capture the view and look its members up only when called. The switcher, the
    // dialogs, the hosted editor windows and the export verbs need not exist yet, but a callback
    // that dereferences one of them must not run before it is made. hasNameDialog lets the binder
    // ask first whether askName can work.
    mixerDeskBinder = std::make_unique<tulo::MixerDeskBinder> (tulo::MixerDeskBinder::Machine {
        .processor = processor,
        .toast = toast,
        .helpMode = helpMode,
        .hasNameDialog = [this]
        { return dialogs != nullptr; },
        .askName = [this] (const juce::String& title, const juce::String& text, std::function<void (juce::String)> commit)
        { dialogs->showNameDialog (title, text, std::move (commit)); },
        .renamePad = [this] (int pad)
        { renamePadFlow (pad); },
        .fit = [this] (juce::Component& desk)
        { fitEditorToView (&desk); },
        .openEffectsRack = [this] (tulo::EffectChainTarget target, int index)
        { switcher->openEffectsRack (target, index); },
        .openEffectFaceplate = [this] (tulo::EffectChainTarget target, int index, int slot)
        { switcher->openEffectFaceplate (target, index, slot); },
        .hostedEditors = [this]
        { return hostedEditorWindows.get(); },
        .exportMixdown = [this]
        { exportVerbs->exportMixdownVerb(); },
        .exportStems = [this]
        { exportVerbs->exportStemsVerb(); },
        .adopt = [this] (juce::Component&)
        { switcher->adoptLateView (ViewId::mixer); } });
    // Needed before the views are made, because the view switcher takes a reference to the
    // launcher.
    editorLauncher = std::make_unique<tulo::EditorLauncherComponent>();
    editorLauncher->onOpenEditor = [this] (tulo::EditorLauncherComponent::Editor entry)
    { openView (tulo::MachineViewSwitcher::viewIdForLauncherEntry (static_cast<int> (entry))); };
    makeFaceAndViews();
    // The destructor undoes each of these registrations by hand. Both broadcasters are reached
    // through the processor, which does not belong to the view.
    editHistory->addChangeListener (this);
    processor.getAudioEngine().getChangeBroadcaster().addChangeListener (this);

    wireHeaderButtons();
    header->getHelpButton().setHelpModeViewModel (&helpMode);

    processor.getAudioEngine().addHostedPluginsListener (this);

    // Children added later lie in front of earlier ones, so the toast and the MIDI assign toggle,
    // added further down, start above the launcher, the browsers and the dialogs.
    addAndMakeVisible (*editorLauncher);
    addChildComponent (*pluginBrowser);
    if (libraryBrowser != nullptr)
        addChildComponent (*libraryBrowser);
    makeDialogs();

    auto& grid = faceplate->getBottom().getPadGrid();
    grid.setEditHistory (editHistory);
    grid.setGroupResetContext (mixerDeskBinder->makeGroupResetContext());
    grid.setActivitySource (&processor.getAudioEngine());
    attachFaceServices();
    // Starting from the present count keeps the first tick from acting on old hits: with 40
    // triggers played before the view opened, the tick compares 40 with 40 and leaves the selected
    // pad alone.
    lastTriggerSerial = processor.getAudioEngine().getTriggerSequence();
    // Ticks are delivered by the message loop, so none arrives in the middle of this constructor.
    // The tick uses the controller watch unchecked, which makeDialogs has already made.
    startTimer (tickIntervalMs);

    switcher->watchViews();

    sampling = std::make_unique<tulo::MachineSampling> (processor, hosts->sampling);
    addChildComponent (toast);
    mixerDeskBinder->build();
    attachProjectVerbs();
    attachServices();
    processor.getMidiAssign().addListener (this);
    mixerDeskBinder->attachControls();
    midiAssignToggle = std::make_unique<tulo::MidiAssignToggle> (processor.getMidiAssign());
    addAndMakeVisible (*midiAssignToggle);
    installPanelServices();
    setFaceAssignController (&processor.getMidiAssign());
    watchProjectMetadata();
    // Change messages report only later changes, so the knob is given the engine's present master
    // gain once here.
    if (auto* panel = getMasterControl())
    {
        panel->syncMetronomeKnob();
        panel->setMixVolumeKnob (processor.getAudioEngine().getMasterFaderGain());
    }
    // Comes last because only views that exist by now can be offered.
    enableLauncherViews();
}

// Members are destroyed in reverse order of declaration, after this body has run. Whatever is
// registered with the processor or its engine must be withdrawn here, since those objects could
// otherwise call a view that is half gone.
MachineView::~MachineView()
{
    // Everything that could still call into the view lets go of it before any child goes.
    midiAssignToggle.reset();
    processor.getAudioEngine().removeHostedPluginsListener (this);
    unbindViews();
    // The service outlives the editor by one member: it must not reach it meanwhile.
    if (sampling != nullptr)
        sampling->releaseEditor();
    processor.getMidiAssign().removeListener (this);
    setFaceAssignController (nullptr);
    {
        // The braces end the hold as soon as the desk's controls are detached, so the assign
        // listeners are not notified control by control.
        const tulo::MidiAssignController::ScopedNotificationHold leavingTheDesk { processor.getMidiAssign() };
        mixerDeskBinder->detachControls();
    }
    detachProjectVerbs();
    // The history belongs to the processor, so a veto left in it could still be called once the
    // view is gone.
    processor.getEditHistory().setUndoRedoVeto ({});
    editHistory->removeChangeListener (this);
    processor.getAudioEngine().getChangeBroadcaster().removeChangeListener (this);
    switcher->releaseViews();
    // The timer is a base class and would outlive the members; stopping it here means no tick can
    // read a destroyed one.
    stopTimer();
}

void MachineView::pollMidiControllers() { controllerWatch->pollMidiControllers(); }

void MachineView::bringMidiAssignToggleToFront()
{
    // Over the view just opened, without taking the keyboard from it.
    if (midiAssignToggle != nullptr)
        midiAssignToggle->toFront (false);
}

void MachineView::midiAssignResult (const juce::String& text, bool success)
{
    // Failures and successes look the same in the toast, so the text itself must say which it is.
    juce::ignoreUnused (success);
    toast.show (text);
}

void MachineView::showPendingProcessorNotice()
{
    if (const auto notice = processor.takePendingNotice(); notice.has_value() && notice->isNotEmpty())
        toast.show (*notice);
}

//==============================================================================
void MachineView::timerCallback()
{
    // The controller watch joins the slow check with the controller connection.
    if (slowTickCountdown <= 0)
    {
        // The countdown starts at 0, so the very first tick polls. It is then set to 12 and
        // reduced to 11 below, reaches 0 on the twelfth tick, and the thirteenth polls again.
        slowTickCountdown = slowTickPeriod;
        pollMidiControllers();
    }
    --slowTickCountdown;

    updateRemReadout();

    // The launcher's deck light follows a deck voice that plays, whether the deck shows or not.
    if (editorLauncher != nullptr)
        editorLauncher->setTurntableLit (processor.getAudioEngine().getTurntable().getDeckPlatterPhase() >= 0.0f);

    // Several triggers between two ticks select only the last pad.
    auto& engine = processor.getAudioEngine();
    // The serial is read before the pad. If another trigger lands between the two reads, the older
    // serial is the one remembered, so the next tick sees a difference and reads the pad again; in
    // the opposite order that trigger could be missed.
    const auto serial = engine.getTriggerSequence();
    // Tested for any difference rather than for a larger value, so a count that wraps round is
    // still noticed.
    if (serial != lastTriggerSerial)
    {
        lastTriggerSerial = serial;
        const auto pad = engine.getLastTriggeredPad();
        auto& pads = processor.getPadManager();
        if (tulo::validPad (pad) && pad != pads.getSelectedPad())
            pads.selectPad (pad);
    }
}

// Serves two broadcasters and ignores others. An edit recompiles playback in every case but one:
// recording is on and the change is not an undo or redo. The buttons, the edited views and the
// assign listeners are refreshed even then.
void MachineView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.getAudioEngine().getChangeBroadcaster())
    {
        // The Mix Volume knob follows with its hookup; the desk's master strip here.
        mixerDeskBinder->refreshMasterStrip();
        return;
    }

    if (source != editHistory)
        return;

    updateUndoRedoButtons();
    // A hit recorded live must not recompile under the recorder; an undo or redo always does.
    if (! processor.getRecorder().isRecording() || editHistory->isApplyingUndoRedo())
        processor.recompilePlayback();
    switcher->repaintEditedViews();
    processor.getMidiAssign().notifyListeners();
}

void MachineView::componentVisibilityChanged (juce::Component& component)
{
    juce::ignoreUnused (component);
    // Asks about all the editors, not just the one that changed: if one closes while another still
    // shows, the face stays hidden.
    const auto any = isAnyEditorShowing();
    contentContainer.setVisible (! any);
    updateSidePanels();
    repaintShadedFace (faceArea);
}

void MachineView::repaintShadedFace (juce::Rectangle<float> face)
{
    // Rounds outward to whole pixels and adds two more on each side: a shaded area from x = 10.4
    // to 200.6 becomes 10 to 201, then 8 to 203. An empty area, as before a layout, repaints
    // nothing.
    const auto shaded = faceAreaWithMargins (face);
    if (! shaded.isEmpty())
        repaint (shaded.getSmallestIntegerContainer().expanded (2));
}

juce::Component* MachineView::getFooter() noexcept
{
    return footer.get();
}

tulo::PerformanceModeManager* MachineView::getPerformanceModeManager() noexcept
{
    // The face top owns the performance modes and wires them to the performance section.
    return faceplate != nullptr ? &faceplate->getTop().getPerformanceModeManager() : nullptr;
}

tulo::MasterControlComponent* MachineView::getMasterControl() noexcept
{
    return faceplate != nullptr ? &faceplate->getTop().getMasterControl() : nullptr;
}

tulo::PerformanceComponent* MachineView::getPerformance() noexcept
{
    return faceplate != nullptr ? &faceplate->getTop().getPerformance() : nullptr;
}

// This and getMixerModel need the binder, which the constructor makes only after the face.
tulo::MixerDeskComponent* MachineView::getMixerDesk() noexcept { return mixerDeskBinder->getDesk(); }

tulo::MixerViewModel* MachineView::getMixerModel() noexcept { return mixerDeskBinder->getModel(); }

const juce::UndoManager& MachineView::getUndoManager() const noexcept
{
    return processor.getEditHistory().getUndoManager();
}

void MachineView::performUndo()
{
    // The editor names the step and follows its pad, whether it shows or not.
    waveformEditor->performUndo();
}

void MachineView::performRedo()
{
    waveformEditor->performRedo();
}

//==============================================================================
void MachineView::makeDialogs()
{
    // From this point hasNameDialog answers true, and dialogComponents has dialogs to list.
    dialogs = std::make_unique<tulo::MachineDialogs> (processor, hosts->dialogs);
    for (auto* dialog : dialogComponents())
        addChildComponent (*dialog);
    controllerWatch = std::make_unique<tulo::ControllerWatch> (processor, *this, toast, hosts->controllerWatch);
    addChildComponent (controllerWatch->getPrompt());
}

void MachineView::makeViewSwitcher()
{
    // Every part passed by reference must already exist. The library browser goes as a plain
    // pointer because it may be null.
    switcher = std::make_unique<tulo::MachineViewSwitcher> (tulo::MachineViewSwitcher::Parts { .header = *header, .faceplate = *faceplate, .helpMode = helpMode, .launcher = *editorLauncher, .pluginBrowser = *pluginBrowser, .libraryBrowser = libraryBrowser.get(), .effectsRack = *effectsRack }, hosts->switcher);
}

// Unlike getResampleService, which returns null until the sampling is made, this and
// isPadReachedByMidi must not be called before then.
void MachineView::setSamplingTargetPad (int pad) noexcept { sampling->setSamplingTargetPad (pad); }
bool MachineView::isPadReachedByMidi (int pad) { return sampling->isPadReachedByMidi (pad); }
tulo::ResampleService* MachineView::getResampleService() noexcept { return sampling != nullptr ? &sampling->getResampleService() : nullptr; }

void MachineView::attachProjectVerbs()
{
    // MachineVerbsHost hands the prompts out by reference, so they have to exist before any verb
    // can ask for them.
    prompts = MachinePrompts::createFramework();
    if (auto* doc = document())
        doc->addListener (&hosts->documentListener);
    projectVerbs = std::make_unique<tulo::ProjectVerbs> (processor, *this, toast, hosts->projectVerbs);
    projectVerbs->attach();
    exportVerbs = std::make_unique<tulo::ExportVerbs> (processor, *this, toast, hosts->exportVerbs);
}

void MachineView::detachProjectVerbs()
{
    projectVerbs->detach();
    if (auto* doc = document())
        doc->removeListener (&hosts->documentListener);
}

void MachineView::setPrompts (std::unique_ptr<MachinePrompts> replacement)
{
    // Null brings back the framework's prompts, so the pointer never becomes empty here. The
    // former object is destroyed at once, and references to it must not be kept across this call.
    prompts = replacement != nullptr ? std::move (replacement) : MachinePrompts::createFramework();
}

void MachineView::showLcdLines (const juce::StringArray& lines, int durationMs)
{
    if (projectLcd != nullptr)
        projectLcd->showLcdLinesTransient (lines, durationMs);
}

void MachineView::takeFocusIfShowing()
{
    // JUCE asserts when a component that is not on screen asks for the keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
}

bool MachineView::isStandaloneHost() const
{
    return processor.isStandaloneWrapper();
}

void MachineView::handleSaveShortcut (bool saveAs)
{
    // An installed override takes over both kinds of save and learns from the flag which one was
    // asked for.
    if (hostFlows.hostSaveOverride)
        hostFlows.hostSaveOverride (saveAs);
    else if (saveAs)
        projectVerbs->requestSaveProjectToDisk();
    else
        projectVerbs->saveProjectInPlace();
}

void MachineView::handleNewShortcut()
{
    // Pressing the shortcut again while the prompt is up does nothing. That check covers only the
    // built-in flow; an override is called on each press.
    if (hostFlows.hostNewProjectOverride)
        hostFlows.hostNewProjectOverride();
    else if (! projectVerbs->isFreshProjectPromptRunning())
        projectVerbs->beginFreshProjectWithPrompt (0);
}

// The forwards below rely on the project verbs, which attachProjectVerbs makes late in the
// constructor.
void MachineView::beginFreshProjectWithPrompt (int variant) { projectVerbs->beginFreshProjectWithPrompt (variant); }
void MachineView::applySp1200Mode (int variant) { projectVerbs->applySp1200Mode (variant); }
void MachineView::saveProjectInPlace() { projectVerbs->saveProjectInPlace(); }
void MachineView::openSaveProjectNameDialog (const juce::String& name) { projectVerbs->openSaveProjectNameDialog (name); }
void MachineView::documentChanged() { projectVerbs->documentChanged(); }
void MachineView::loadFinished (const tulo::project::LoadResult& result) { projectVerbs->loadFinished (result); }
void MachineView::saveStarted() { projectVerbs->saveStarted(); }
void MachineView::saveFinished (const tulo::project::LoadResult& result) { projectVerbs->saveFinished (result); }
void MachineView::maybeOfferPluginRecovery() { projectVerbs->maybeOfferPluginRecovery(); }
juce::Array<juce::File> MachineView::recentProjects() { return tulo::ProjectVerbs::recentProjects(); }

void MachineView::exportStarted (const juce::String& title, const juce::String& detail) { exportVerbs->exportStarted (title, detail); }
void MachineView::exportFinished (const tulo::project::ExportOutcome& outcome) { exportVerbs->exportFinished (outcome); }

tulo::project::ProjectDocument* MachineView::document() const
{
    // Fetched anew on each call and possibly null, which is why the callers above test it before
    // use.
    return processor.getProjectDocument();
}

void MachineView::report (const tulo::project::LoadResult& result, const juce::String& successText)
{
    // A failure is always reported, while a success with an empty text stays silent, so a caller
    // can pass an empty text to hear of failures only.
    if (! result.ok)
        toast.show (result.message);
    else if (successText.isNotEmpty())
        toast.show (successText);
}
