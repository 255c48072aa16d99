/*
 * Watches for MIDI controllers and offers each new one a mapping. pollMidiControllers() compares
 * the connected devices with the previous poll, shows toasts, loads saved mappings and fills
 * promptQueue. showNextConnectPrompt() takes one entry when nothing holds it back, and
 * handleConnectOutcome() acts on the answer and asks for the next. promptShowing and
 * promptDeviceId track the open prompt, and mappingChooserOpen holds prompts back while a file is
 * being chosen.
 */
#include "ui/machine/MachineView.h"

#include "edit/MidiAssignController.h"
#include "midi/MidiConnectAck.h"
#include "processor/PluginProcessor.h"
#include "ui/dialogs/CopySwapPadDialog.h"
#include "ui/dialogs/LoadSoundSourceDialog.h"
#include "ui/dialogs/PadMidiDialog.h"
#include "ui/dialogs/ProjectLoadDialog.h"
#include "ui/dialogs/RenamePadDialog.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/midi/MidiConnectPromptComponent.h"
#include "ui/midi/MidiSettingsViewModel.h"

#include <algorithm>

//==============================================================================
// The controller watch: newly plugged controllers are offered a mapping one at a time.

void MachineView::ensureMidiSettingsModel()
{
    if (midiSettingsModel == nullptr)
        midiSettingsModel = std::make_unique<tulo::MidiSettingsViewModel> (processor);
}

// Also false before the model exists, so pollMidiControllers() creates the model first.
bool MachineView::shouldWatchMidiControllers() const { return midiSettingsModel != nullptr && midiSettingsModel->hasOutputPort(); }

// An id not in the device list counts as not connected.
bool MachineView::isMidiDeviceConnected (const juce::String& deviceId) const
{
    if (midiSettingsModel != nullptr)
        for (const auto& row : midiSettingsModel->getDevices())
            if (row.identifier == deviceId)
                return row.connected;
    return false;
}

// Falls back to the id itself, so a toast about a device that has left the list still names
// something.
juce::String MachineView::midiDeviceName (const juce::String& deviceId) const
{
    if (midiSettingsModel != nullptr)
        for (const auto& row : midiSettingsModel->getDevices())
            if (row.identifier == deviceId)
                return row.name;
    return deviceId;
}

// Meant to be called repeatedly: the work is done on the difference between two polls, and a
// prompt held back in one poll gets another chance in the next.
void MachineView::pollMidiControllers()
{
    ensureMidiSettingsModel();
    if (! shouldWatchMidiControllers())
        return;
    midiSettingsModel->refreshIfRoutingChanged();

    juce::StringArray current;
    // The host's own row, rows without an id and disconnected devices are not controllers to offer
    // a mapping to.
    for (const auto& row : midiSettingsModel->getDevices())
        if (! row.isHost && row.identifier.isNotEmpty() && row.connected)
            current.add (row.identifier);

    for (const auto& id : connectedDeviceIds)
        if (! current.contains (id))
            toast.show (midiDeviceName (id) + " disconnected");

    auto& ack = processor.getMidiConnectAck();
    for (const auto& id : current)
    {
        if (connectedDeviceIds.contains (id))
            continue;
        // seenDeviceIds keeps ids after they are unplugged, while connectedDeviceIds holds just
        // the last poll. The pair tells a first appearance from a reconnection.
        const auto seenBefore = seenDeviceIds.contains (id);
        if (! seenBefore)
            seenDeviceIds.add (id);
        const auto name = midiDeviceName (id);

        if (id.isEmpty() || ! ack.isAcknowledged (id))
        {
            const auto queued = std::any_of (promptQueue.begin(), promptQueue.end(), [&id] (const auto& entry)
                                             { return entry.first == id; });
            // The first poll queues nothing: with A connected at the start and C plugged in later,
            // C is queued and A is not. If A is unplugged and returns unacknowledged, it is queued
            // then. The other two tests prevent a second prompt for the same id.
            if (initialScanDone && ! queued && ! (promptShowing && promptDeviceId == id))
                promptQueue.emplace_back (id, name);
        }
        else if (! seenBefore)
        {
            // A remembered controller's first appearance loads its saved mapping by itself.
            if (juce::File (midiSettingsModel->mappingFilePath (name)).existsAsFile())
            {
                midiSettingsModel->findConnectedDevice (name);
                const auto result = midiSettingsModel->loadMapping (name);
                toast.show (result.ok ? "Loaded mapping: " + name : (result.message.isNotEmpty() ? result.message : name + " map failed"));
            }
        }
        else
        {
            toast.show (name + " reconnected");
        }
    }

    // Replaced after both comparisons above, which need the previous poll's list.
    connectedDeviceIds = current;
    initialScanDone = true;

    // A controller unplugged while waiting loses its place in the queue.
    promptQueue.erase (std::remove_if (promptQueue.begin(), promptQueue.end(), [&current] (const auto& entry)
                                       { return ! current.contains (entry.first); }),
                       promptQueue.end());

    // The open prompt is closed if its controller has gone, and the state is cleared so that the
    // call below can show the next one.
    if (promptShowing && promptDeviceId.isNotEmpty() && ! current.contains (promptDeviceId))
    {
        if (midiConnectPrompt != nullptr)
            midiConnectPrompt->dismissWithoutAnswer();
        promptShowing = false;
        promptDeviceId.clear();
    }

    showNextConnectPrompt();
}

void MachineView::showNextConnectPrompt()
{
    // Returning early leaves the queue untouched, so the entry waits for a later call.
    if (midiConnectPrompt == nullptr || promptShowing || isAnyEditorShowing() || mappingChooserOpen)
        return;
    // The generic confirm box does not hold a prompt back; the other dialogs do.
    const juce::Component* holding[] = { renamePadDialog.get(), copySwapPadDialog.get(), loadSoundDialog.get(), projectLoadDialog.get(), padMidiDialog.get() };
    for (const auto* dialog : holding)
        if (dialog != nullptr && dialog->isVisible())
            return;
    // Assign mode holds prompts back as well, so one does not cover the controls being mapped.
    if (processor.getMidiAssign().isAssignMode())
        return;

    // Each entry is removed before it is checked; those no longer connected are dropped until one
    // can be shown.
    while (! promptQueue.empty())
    {
        const auto entry = promptQueue.front();
        promptQueue.erase (promptQueue.begin());
        if (isMidiDeviceConnected (entry.first))
        {
            showConnectPrompt (entry.first, entry.second);
            return;
        }
    }
}

void MachineView::showConnectPrompt (const juce::String& deviceId, const juce::String& deviceName)
{
    if (midiConnectPrompt == nullptr)
        return;
    ensureMidiSettingsModel();
    using Source = tulo::MidiSettingsViewModel::MappingSource;
    // The source decides both the wording and, through the last argument of show(), whether there
    // is a mapping to load.
    const auto source = midiSettingsModel->mappingSource (deviceName);
    const auto title = deviceName.isNotEmpty() ? deviceName : juce::String ("MIDI Controller");
    juce::String body = "\"" + deviceName;
    if (source == Source::saved)
        body += "\" is connected and has a saved mapping. Load it, map it yourself with MIDI Assign, or load a mapping file?";
    else if (source == Source::builtIn)
        body += "\" is connected and has a built-in mapping. Load it, map it yourself with MIDI Assign, or load a mapping file?";
    else
        body += "\" is connected and has no mapping yet. Map it with MIDI Assign (touch an on-screen control, then move a knob or hit a pad), or load a mapping file?";

    promptShowing = true;
    promptDeviceId = deviceId;
    // Set anew for each prompt, with the id and name held by value, because the queue entry is
    // gone by the time an answer comes.
    midiConnectPrompt->onOutcome = [this, deviceId, deviceName] (tulo::MidiConnectPromptComponent::Outcome outcome, bool dontAskAgain)
    { handleConnectOutcome (deviceId, deviceName, outcome, dontAskAgain); };
    fitDialogToView (midiConnectPrompt.get());
    midiConnectPrompt->show (title, body, source != Source::none);
}

void MachineView::handleConnectOutcome (const juce::String& deviceId, const juce::String& deviceName, int outcome, bool dontAskAgain)
{
    using Prompt = tulo::MidiConnectPromptComponent;
    // The acknowledgement is stored whatever the outcome was. An id already acknowledged is not
    // stored again.
    auto& ack = processor.getMidiConnectAck();
    // An id the file cannot take is dropped again, so memory never holds an unsaved answer.
    if (dontAskAgain && deviceId.isNotEmpty() && ! ack.isAcknowledged (deviceId))
        ack.acknowledge (deviceId);
    // Cleared before the call at the end, which returns at once while promptShowing is true.
    promptShowing = false;
    promptDeviceId.clear();

    ensureMidiSettingsModel();
    switch (outcome)
    {
        case Prompt::load:
        {
            midiSettingsModel->findConnectedDevice (deviceName);
            const auto result = midiSettingsModel->loadMapping (deviceName);
            if (result.message.isNotEmpty())
                toast.show (result.message);
            break;
        }
        case Prompt::mapIt:
        {
            auto& assign = processor.getMidiAssign();
            // Pending changes are flushed before assign mode is entered; if the mode is already
            // on, it is left on and listeners are not told again.
            assign.flushPending();
            if (! assign.isAssignMode())
            {
                assign.setAssignMode (true);
                assign.notifyListeners();
            }
            break;
        }
        // While the chooser is open, mappingChooserOpen makes the call below return without
        // showing another prompt.
        case Prompt::loadFromFile: importMidiMappingFromFile (deviceName); break;
        default: break;
    }
    showNextConnectPrompt();
}

void MachineView::importMidiMappingFromFile (const juce::String& deviceName)
{
    // The panel is held by a safe pointer, so a notice after it is gone does nothing.
    const auto lcdNotice = [panel = juce::Component::SafePointer<tulo::MasterControlComponent> (getMasterControl())] (const juce::String& text)
    {
        if (panel != nullptr && text.isNotEmpty())
            panel->showLcdMessage (text);
    };
    MachinePrompts::Chooser request { "Load MIDI Mapping", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.json",
                                      juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles };
    chooseMappingFile (request, [view = juce::Component::SafePointer<MachineView> (this), lcdNotice, deviceName] (const juce::File& chosen)
                       {
                           // An empty File means the chooser was cancelled, which needs no
                           // message.
                           if (view == nullptr || chosen == juce::File())
                               return;
                           juce::FileInputStream stream (chosen);
                           if (! chosen.existsAsFile() || ! stream.openedOk())
                           {
                               lcdNotice ("Could not read file");
                               return;
                           }
                           const auto result = tulo::MidiSettingsViewModel (view->processor).loadMappingFromFile (stream.readEntireStreamAsString(), deviceName);
                           // The long success text is cut to fit a short notice: "Loaded the
                           // mapping..." becomes "Loaded: " and the device name. The test relies
                           // on that exact opening, so rewording the message in the model would
                           // send the full text to the LCD instead.
                           if (result.ok && result.message.startsWith ("Loaded the mapping"))
                               lcdNotice ("Loaded: " + deviceName);
                           else if (result.message.isEmpty())
                               lcdNotice ((result.ok ? "Loaded: " : "Failed: ") + deviceName);
                           else
                               lcdNotice (result.message); });
}

void MachineView::chooseMappingFile (const MachinePrompts::Chooser& request, std::function<void (const juce::File&)> onChosen)
{
    // The focused component is remembered only if it is this view or inside it; focus elsewhere is
    // not ours to restore.
    juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());
    if (focused != nullptr && focused != this && ! isParentOf (focused))
        focused = nullptr;
    mappingChooserOpen = true;
    prompts->chooseFile (request, [view = juce::Component::SafePointer<MachineView> (this), focused, onChosen = std::move (onChosen)] (const juce::File& chosen)
                         {
                             if (view == nullptr)
                                 return;
                             // Cleared before onChosen runs, and on a cancelled choice too, so
                             // prompts cannot stay blocked.
                             view->mappingChooserOpen = false;
                             if (onChosen)
                                 onChosen (chosen);
                             // Checked again because onChosen may have deleted the view.
                             if (view == nullptr)
                                 return;
                             // A component that was hidden or deleted meanwhile cannot take the
                             // focus back, so the view is asked to take it instead.
                             if (focused != nullptr && focused->isShowing())
                                 focused->grabKeyboardFocus();
                             else
                                 view->takeFocusIfShowing(); });
}
