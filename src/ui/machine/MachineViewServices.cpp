#include "ui/machine/MachineView.h"
#include "ui/machine/ProjectVerbs.h"

#include "edit/InstrumentController.h"
#include "edit/MidiAssignController.h"
#include "edit/PadLookup.h"
#include "edit/ResampleService.h"
#include "engine/AudioEngine.h"
#include "hosting/EffectPickerModel.h"
#include "hosting/HostedInstrument.h"
#include "hosting/PluginListStore.h"
#include "midi/MidiLearnController.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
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
#include "ui/face/ScreenModeManager.h"
#include "ui/machine/ControllerWatch.h"
#include "ui/machine/MachinePrompts.h"
#include "ui/midi/MidiSettingsViewModel.h"
#include "ui/mixer/AssignTargets.h"
#include "ui/rack/EffectPickerComponent.h"
#include "ui/sequencer/DrumGridEditorComponent.h"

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
        if (resampleService != nullptr)
            resampleService->startResample (pad);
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
