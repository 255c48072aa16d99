/*
 * Connects the pad grid, the LCD and the master control panel to the processor by filling their
 * callback slots with lambdas. After an install method has run, a drop, a menu choice or a repaint
 * comes back through its lambda, which either works on the settings, the engine or the controllers
 * here or passes the request to Host. No setting is kept in this object, so each call answers with
 * the current value. The grid's callbacks and the LCD's text colour hold a weak reference; the
 * panel's capture `this` plainly, so these services must be alive whenever the panel calls one.
 */
#include "ui/machine/MachineFaceServices.h"

#include "edit/InstrumentController.h"
#include "edit/MidiAssignController.h"
#include "edit/PadLookup.h"
#include "engine/AudioEngine.h"
#include "hosting/HostedInstrument.h"
#include "hosting/PluginListStore.h"
#include "midi/MidiLearnController.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "ui/dialogs/ToastComponent.h"
#include "ui/face/ColourText.h"
#include "ui/face/DragDescriptors.h"
#include "ui/face/LCDDisplayComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/PadGridComponent.h"
#include "ui/midi/MidiSettingsViewModel.h"
#include "ui/mixer/AssignTargets.h"

namespace tulo
{
namespace
{
    // Opaque and nearly black; it also stands in when the LCD asks after the services are gone.
    constexpr juce::uint32 defaultLcdTextColour = 0xff020202;

    /** The connected controllers as the MIDI settings list them: no host input, no empty name,
        each name once. */
    juce::StringArray midiControllerNames (PluginProcessor& processor)
    {
        // Built for this call and dropped again, so no list of devices is held between two
        // requests.
        const MidiSettingsViewModel settings (processor);
        juce::StringArray names;
        for (const auto& row : settings.getDevices())
            if (! row.isHost && row.name.isNotEmpty())
                names.addIfNotAlreadyThere (row.name);
        return names;
    }

    // Items 2, 3 and 4 save, load and clear the device's mapping; another number touches nothing
    // and gives an empty text.
    juce::String runMappingItem (PluginProcessor& processor, int item, const juce::String& device)
    {
        MidiSettingsViewModel settings (processor);
        ActionResult result;
        if (item == 2)
            result = settings.saveMapping (device);
        else if (item == 3)
            result = settings.loadMapping (device);
        else if (item == 4)
            result = settings.clearMapping (device);
        else
            return {};
        // The model's own message goes first. Only when it has none is a text made from the
        // outcome, such as "Done: Keys" for a device called Keys.
        if (result.message.isNotEmpty())
            return result.message;
        return (result.ok ? "Done: " : "Failed: ") + device;
    }

    /** The chosen name with the mapping files' own extension, in the chosen folder. */
    juce::File mappingExportTarget (const juce::File& chosen)
    {
        // Endings come off from the outside in, so the order of the two tests matters:
        // "Keys.tulomap.json" loses 5 characters, then 8, and leaves "Keys". "Keys.json" and plain
        // "Keys" end up the same, and the extension is then added exactly once.
        auto name = chosen.getFileName();
        if (name.endsWithIgnoreCase (".json"))
            name = name.dropLastCharacters (5);
        if (name.endsWithIgnoreCase (".tulomap"))
            name = name.dropLastCharacters (8);
        return chosen.getParentDirectory().getChildFile (name + MidiSettingsViewModel::mappingFileExtension());
    }
} // namespace

// Only references are kept, so the processor, the toast and the host must all outlive this object.
MachineFaceServices::MachineFaceServices (PluginProcessor& p, ToastComponent& t, Host& h) : processor (p), toast (t), host (h) {}

//==============================================================================
void MachineFaceServices::installPadGridServices (PadGridComponent& grid)
{
    // The grid may outlive these services in teardown: each call checks they are still there.
    const auto self = juce::WeakReference<MachineFaceServices> (this);
    // Each lambda holds its own copy of the weak reference. Once the services are gone the mode
    // reads as 0.
    grid.sp1200ModeProvider = [self]
    { return self != nullptr ? self->sp1200ModeProvider() : 0; };
    // The grid gets false both for a refused drop and when nobody is left to take it.
    grid.onHostedEffectDropped = [self] (int pad, const juce::String& pluginId)
    { return self != nullptr && self->onHostedEffectDropped (pad, pluginId); };
    grid.onHostedInstrumentDropped = [self] (int pad, const juce::String& pluginId)
    { return self != nullptr && self->onHostedInstrumentDropped (pad, pluginId); };
    // No pad is changed here: the host is asked to offer the copy or swap, and the grid gets no
    // answer back.
    grid.onPadDroppedOnPad = [self] (int fromPad, int toPad)
    {
        if (self != nullptr)
            self->host.offerPadCopySwap (fromPad, toPad);
    };
    grid.onLibrarySamplesDropped = [self] (int pad, const std::vector<juce::int64>& sampleIds)
    { return self != nullptr && self->host.loadLibrarySamplesOntoPads (pad, sampleIds); };
    grid.isPadReachedByMidi = [self] (int pad)
    { return self != nullptr && self->host.isPadReachedByMidi (pad); };
}

void MachineFaceServices::installLcdLookProviders (LCDDisplayComponent& lcd)
{
    // These four providers capture the settings store and not `this`, so they still work when the
    // services are gone, but the store must outlive the LCD's use of them.
    auto& settings = processor.getSettingsStore();
    lcd.setGlareProvider ([&settings]
                          { return static_cast<bool> (settings.get (ids::lcdGlare)); });
    lcd.setInvertProvider ([&settings]
                           { return static_cast<bool> (settings.get (ids::lcdInvert)); });
    lcd.setHueProvider ([&settings]
                        { return static_cast<float> (static_cast<double> (settings.get (ids::lcdBgHue))); });
    lcd.setSaturationProvider ([&settings]
                               { return static_cast<float> (static_cast<double> (settings.get (ids::lcdBgSat))); });
    // The text colour needs a member function to parse it, hence the weak reference and the
    // fallback colour.
    lcd.setTextColourProvider ([self = juce::WeakReference<MachineFaceServices> (this)]
                               { return self != nullptr ? self->lcdTextColour() : juce::Colour (defaultLcdTextColour); });
}

void MachineFaceServices::installPanelServices (MasterControlComponent& panel)
{
    // The pad menu's functions that the panel hands on.
    MasterControlPadServices pads;
    pads.editPadWaveform = [this] (int pad)
    { host.editPadWaveform (pad); };
    pads.openPadEffectPicker = [this] (int pad)
    { host.openEffectPicker (pad); };
    pads.openPadInstrumentEditor = [this] (int pad)
    { host.openPadInstrumentEditor (pad); };
    // Clearing an instrument and the two queries after it are answered in this class; the menu
    // functions that open something go to the host.
    pads.clearPadInstrument = [this] (int pad)
    { clearPadInstrument (pad); };
    pads.isPadInstrumentReady = [this] (int pad)
    { return isPadInstrumentReady (pad); };
    pads.padInstrumentStatus = [this] (int pad)
    { return padInstrumentStatus (pad); };
    pads.openPadRename = [this] (int pad)
    { host.renamePad (pad); };
    pads.editPadMidi = [this] (int pad)
    { host.editPadMidi (pad); };
    pads.assignPadMidi = [this] (int pad)
    { assignPadMidi (pad); };
    pads.chooseSampleFile = [this] (int pad)
    { host.chooseSampleFileForPad (pad); };
    // Resampling: the pad through its own voice, back onto the pad as one step.
    pads.requestResample = [this] (int pad)
    { host.requestResample (pad); };
    // The record is moved away here, so every slot must be filled before this line.
    panel.setServices (std::move (pads));

    // MIDI and the stored mixes.
    MasterControlMidiServices midi;
    midi.toggleMidiAssign = [this]
    { toggleMidiAssign(); };
    midi.showBluetoothMidiNotice = [this]
    { showBluetoothMidiNotice(); };
    midi.midiInputNames = [this]
    { return midiControllerNames (processor); };
    midi.runMidiMappingItem = [this] (int item, const juce::String& device)
    { return runMappingItem (processor, item, device); };
    // A file chooser may answer after the panel has been deleted. The safe pointer is null by then
    // and the message is dropped.
    const auto lcdNotice = [safePanel = juce::Component::SafePointer<MasterControlComponent> (&panel)] (const juce::String& text)
    {
        if (safePanel != nullptr)
            safePanel->showLcdMessage (text);
    };
    // The notice is copied into the lambda and handed on by value, so it can outlast this
    // function.
    midi.exportMidiMapping = [this, lcdNotice] (const juce::String& device)
    { exportMidiMapping (device, lcdNotice); };
    midi.importMidiMapping = [this] (const juce::String& device)
    { host.importMidiMapping (device); };
    midi.clockSyncSource = [this]
    { return clockSyncSource(); };
    midi.setClockSyncSource = [this] (const juce::String& source)
    { setClockSyncSource (source); };
    midi.clockSendEnabled = [this]
    { return clockSendEnabled(); };
    midi.setClockSendEnabled = [this] (bool enabled)
    { setClockSendEnabled (enabled); };
    panel.setServices (std::move (midi));
    // A recalled mix's step calls this from the history, which may outlive the view.
    panel.setMixModels (&processor.getMixesModel(), &processor.getEffectsController(), &processor.getPadGroupModel(), &processor.getMasterStripModel());
}

// Copies the mapping file already on disk to a place the user picks; it does not write out the
// mapping in use, so changes not yet saved are left out. The outcome is told through `lcdNotice`,
// at once when there is no file and otherwise after the choice.
void MachineFaceServices::exportMidiMapping (const juce::String& device, std::function<void (const juce::String&)> lcdNotice)
{
    const auto source = juce::File (MidiSettingsViewModel (processor).mappingFilePath (device));
    // Only a saved mapping has a file to hand over.
    if (device.isEmpty() || ! source.existsAsFile())
    {
        lcdNotice ("Export failed");
        return;
    }
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // A device name may hold characters a file name cannot, so "USB: Keys" is suggested as "USB
    // Keys". The overwrite warning covers only the name the dialog itself returns.
    MachinePrompts::Chooser request { "Export MIDI Mapping", documents.getChildFile (juce::File::createLegalFileName (device) + MidiSettingsViewModel::mappingFileExtension()), "*.json",
                                      juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting };
    // The callback holds copies of the notice and the source file and no `this`, so it can run
    // whenever the dialog closes.
    host.chooseMappingFile (request, [lcdNotice, source] (const juce::File& chosen)
                            {
                                // An empty file means the dialog was cancelled, which is not a
                                // failure and shows nothing.
                                if (chosen == juce::File())
                                    return;
                                // The target can differ from the chosen file: typing "Keys" adds
                                // the extension, and the dialog asked only about "Keys". An
                                // existing target under the longer name is therefore refused,
                                // while one chosen exactly is replaced.
                                const auto target = mappingExportTarget (chosen);
                                // Exact: on a case-sensitive file system another case is another file the
                                // dialog never asked about overwriting.
                                if (target.getFullPathName() != chosen.getFullPathName() && target.exists())
                                    lcdNotice ("Export failed: file exists");
                                else
                                    lcdNotice (source.copyFileTo (target) ? "Saved " + target.getFileName() : juce::String ("Export failed")); });
}

//==============================================================================
int MachineFaceServices::sp1200ModeProvider() const { return processor.getAudioEngine().getSp1200Mode(); }

bool MachineFaceServices::onHostedEffectDropped (int pad, const juce::String& pluginId)
{
    // The rack is opened only after the effect went in, because it needs the id of the new
    // instance.
    const auto result = dragdrop::addHostedEffectToPad (processor.getEffectsController(), processor.getPluginListStore().knownList, pad, pluginId);
    if (result.added)
        host.openEffectsRackFor (pad, result.instanceId);
    return result.added;
}

bool MachineFaceServices::onHostedInstrumentDropped (int pad, const juce::String& pluginId)
{
    // Without an instrument controller the drop counts as refused; the `&&` keeps the null pointer
    // from being used.
    auto* instruments = processor.getInstrumentController();
    return instruments != nullptr && instruments->assignInstrumentById (processor.getPluginListStore().knownList, pad, pluginId);
}

void MachineFaceServices::showBluetoothMidiNotice()
{
    toast.show ("Bluetooth MIDI pairing is not available on this device.");
}

juce::Colour MachineFaceServices::lcdTextColour() const
{
    // Text the parser cannot read as a colour gives the default too, so a damaged setting still
    // leaves the LCD with a colour.
    const auto text = processor.getSettingsStore().get (ids::lcdTextColor).toString();
    return parseColourText (text, ColourTextRule::anyDigits).value_or (juce::Colour (defaultLcdTextColour));
}

void MachineFaceServices::clearPadInstrument (int pad)
{
    // Without a controller there is nothing to clear, and the request passes silently.
    if (auto* instruments = processor.getInstrumentController())
        instruments->clearInstrument (pad);
}

bool MachineFaceServices::isPadInstrumentReady (int pad) const
{
    // The range is tested before the pad number reaches the instrument host.
    if (! validPad (pad))
        return false;
    // False covers a pad without an instrument as well as one whose instrument is not ready yet,
    // so it cannot tell the two apart.
    const auto* instrument = processor.getAudioEngine().instrumentHost().ownedInstrument (pad);
    return instrument != nullptr && instrument->isReady();
}

juce::String MachineFaceServices::padInstrumentStatus (int pad) const
{
    if (! validPad (pad))
        return {};
    // The cast gives null for a pad without an instrument and for an instrument of another type,
    // so one test covers both.
    const auto* hosted = dynamic_cast<const HostedInstrument*> (processor.getAudioEngine().instrumentHost().ownedInstrument (pad));
    return hosted != nullptr ? hosted->statusText() : juce::String();
}

void MachineFaceServices::assignPadMidi (int pad)
{
    auto& assign = processor.getMidiAssign();
    // A learn still waiting for its control is ended first, so that it cannot overlap with the one
    // begun below.
    if (processor.getMidiLearn().getState() != MidiLearnController::State::idle)
        assign.cancel();
    // Assign mode is only ever turned on here: a plain toggle would switch it off when it was
    // already active.
    if (! assign.isAssignMode())
        assign.setAssignMode (true);
    // The pad's place within its bank. `%` keeps the sign of a negative number, so the bank size
    // is added and the remainder taken again: with banks of 8, pad 10 gives slot 2 and pad -1
    // gives slot 7.
    const auto slot = ((pad % padsPerBank) + padsPerBank) % padsPerBank;
    assign.beginLearnFor (assignTargets::padAssignTarget (&assign, slot, pad));
}

void MachineFaceServices::toggleMidiAssign()
{
    auto& assign = processor.getMidiAssign();
    // The mode is read from the controller and not from a flag here, so the toggle agrees with a
    // mode that assignPadMidi turned on.
    assign.setAssignMode (! assign.isAssignMode());
}

juce::String MachineFaceServices::clockSyncSource() const { return processor.getSettingsStore().get (ids::midiClockSyncSource).toString(); }

// The settings store is the only record of the choice; clockSyncSource reads it back from there.
void MachineFaceServices::setClockSyncSource (const juce::String& source) { processor.getSettingsStore().set (ids::midiClockSyncSource, source); }

bool MachineFaceServices::clockSendEnabled() const { return static_cast<bool> (processor.getSettingsStore().get (ids::midiClockSendEnabled)); }

void MachineFaceServices::setClockSendEnabled (bool enabled) { processor.getSettingsStore().set (ids::midiClockSendEnabled, enabled); }

bool MachineFaceServices::isTempoExternal() const
{
    auto& engine = processor.getAudioEngine();
    // Compares the addresses of the transports, not their tempos: an external clock running at the
    // internal tempo still counts as external.
    return &engine.getCurrentTransport() != &engine.getInternalTransport();
}

// Read from the transport in use, so it follows an external tempo whenever isTempoExternal is
// true.
double MachineFaceServices::currentEngineTempo() const { return processor.getAudioEngine().getCurrentTransport().snapshot().bpm; }
} // namespace tulo
