/*
 * Compares the connected MIDI devices of one poll with those of the last and answers the
 * differences with toasts, automatic mapping loads or a connect prompt. pollMidiControllers queues
 * the devices that have no remembered answer, and showNextConnectPrompt opens one prompt at a time
 * from that queue. The answer returns through handleConnectOutcome, which acts on it and then
 * tries the next prompt. A file chooser may finish after this object is gone, so its callbacks
 * hold weak references and check them before use.
 */
#include "ui/machine/ControllerWatch.h"

#include "edit/MidiAssignController.h"
#include "midi/MidiConnectAck.h"
#include "processor/PluginProcessor.h"
#include "ui/dialogs/ToastComponent.h"
#include "ui/midi/MidiConnectPromptComponent.h"
#include "ui/midi/MidiSettingsViewModel.h"

#include <algorithm>

namespace tulo
{
ControllerWatch::ControllerWatch (PluginProcessor& processorToUse, juce::Component& viewToUse, ToastComponent& toastToUse, Host& hostToUse)
    : processor (processorToUse), view (viewToUse), toast (toastToUse), host (hostToUse), prompt (std::make_unique<MidiConnectPromptComponent>())
{
}

// Defined where the prompt and model types are complete, as deleting them through a unique_ptr
// requires.
ControllerWatch::~ControllerWatch() = default;

void ControllerWatch::ensureMidiSettingsModel()
{
    if (midiSettingsModel == nullptr)
        midiSettingsModel = std::make_unique<MidiSettingsViewModel> (processor);
}

// False until the model exists, so pollMidiControllers builds it before asking.
bool ControllerWatch::shouldWatchMidiControllers() const { return midiSettingsModel != nullptr && midiSettingsModel->hasOutputPort(); }

bool ControllerWatch::isMidiDeviceConnected (const juce::String& deviceId) const
{
    if (midiSettingsModel != nullptr)
        for (const auto& row : midiSettingsModel->getDevices())
            if (row.identifier == deviceId)
                return row.connected;
    return false;
}

juce::String ControllerWatch::midiDeviceName (const juce::String& deviceId) const
{
    if (midiSettingsModel != nullptr)
        for (const auto& row : midiSettingsModel->getDevices())
            if (row.identifier == deviceId)
                return row.name;
    // A device the model does not list is named by its id, so the disconnect toast still has
    // something to show.
    return deviceId;
}

void ControllerWatch::pollMidiControllers()
{
    ensureMidiSettingsModel();
    // Without an output port the poll ends before it touches any state: the last device list and
    // the queue stay as they were.
    if (! shouldWatchMidiControllers())
        return;
    midiSettingsModel->refreshIfRoutingChanged();

    juce::StringArray current;
    for (const auto& row : midiSettingsModel->getDevices())
        if (! row.isHost && row.identifier.isNotEmpty() && row.connected)
            current.add (row.identifier);

    // Needs the list of the previous poll, so it runs before connectedDeviceIds is replaced below.
    // From {A, B} to {B, C}, A is reported gone here, and the next loop skips B and treats C as
    // new.
    for (const auto& id : connectedDeviceIds)
        if (! current.contains (id))
            toast.show (midiDeviceName (id) + " disconnected");

    auto& ack = processor.getMidiConnectAck();
    for (const auto& id : current)
    {
        if (connectedDeviceIds.contains (id))
            continue;
        // Ids stay in seenDeviceIds when a device goes, which tells a reconnection from a first
        // appearance.
        const auto seenBefore = seenDeviceIds.contains (id);
        if (! seenBefore)
            seenDeviceIds.add (id);
        const auto name = midiDeviceName (id);

        if (id.isEmpty() || ! ack.isAcknowledged (id))
        {
            const auto queued = std::any_of (promptQueue.begin(), promptQueue.end(), [&id] (const auto& entry)
                                             { return entry.first == id; });
            // Devices found by the first completed poll get no prompt; they count as connected
            // from then on, so they are asked about only after leaving and coming back. A device
            // already queued or on show is not queued twice.
            if (initialScanDone && ! queued && ! (promptShowing && promptDeviceId == id))
                promptQueue.emplace_back (id, name);
        }
        else if (! seenBefore)
        {
            // A remembered controller's first appearance loads its saved mapping by itself.
            if (juce::File (midiSettingsModel->mappingFilePath (name)).existsAsFile())
            {
                // initialScanDone does not hold this back: a remembered controller that is already
                // plugged in at the first poll gets its mapping too.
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

    connectedDeviceIds = current;
    initialScanDone = true;

    // A device unplugged while it waits in the queue loses its place, and is queued again if it
    // returns unacknowledged.
    promptQueue.erase (std::remove_if (promptQueue.begin(), promptQueue.end(), [&current] (const auto& entry)
                                       { return ! current.contains (entry.first); }),
                       promptQueue.end());

    // Closing the prompt of a device that has left frees promptShowing, so the next one in the
    // queue can open below.
    if (promptShowing && promptDeviceId.isNotEmpty() && ! current.contains (promptDeviceId))
    {
        prompt->dismissWithoutAnswer();
        promptShowing = false;
        promptDeviceId.clear();
    }

    // Runs at the end of each full poll, not only after a change, so a prompt held back earlier
    // gets another try.
    showNextConnectPrompt();
}

// While something stands in the way it returns without touching the queue, so waiting devices keep
// their order.
void ControllerWatch::showNextConnectPrompt()
{
    if (promptShowing || mappingChooserOpen || host.holdsConnectPrompts())
        return;
    if (processor.getMidiAssign().isAssignMode())
        return;

    while (! promptQueue.empty())
    {
        // Copied, because the erase below destroys the front entry. A device no longer connected
        // is dropped and the loop goes on to the next.
        const auto entry = promptQueue.front();
        promptQueue.erase (promptQueue.begin());
        if (isMidiDeviceConnected (entry.first))
        {
            showConnectPrompt (entry.first, entry.second);
            return;
        }
    }
}

void ControllerWatch::showConnectPrompt (const juce::String& deviceId, const juce::String& deviceName)
{
    ensureMidiSettingsModel();
    using Source = MidiSettingsViewModel::MappingSource;
    // Decides the wording of the body and, through the last argument of show, whether a mapping is
    // reported as available.
    const auto source = midiSettingsModel->mappingSource (deviceName);
    const auto title = deviceName.isNotEmpty() ? deviceName : juce::String ("MIDI Controller");
    juce::String body = "\"" + deviceName;
    if (source == Source::saved)
        body += "\" is connected and has a saved mapping. Load it, map it yourself with MIDI Assign, or load a mapping file?";
    else if (source == Source::builtIn)
        body += "\" is connected and has a built-in mapping. Load it, map it yourself with MIDI Assign, or load a mapping file?";
    else
        body += "\" is connected and has no mapping yet. Map it with MIDI Assign (touch an on-screen control, then move a knob or hit a pad), or load a mapping file?";

    // Set before the prompt opens, so that an answer arriving during show would clear these fields
    // and not be overwritten by them.
    promptShowing = true;
    promptDeviceId = deviceId;
    // Id and name are captured by value: the references point into a local entry of
    // showNextConnectPrompt, which is gone by the time the user answers.
    prompt->onOutcome = [this, deviceId, deviceName] (MidiConnectPromptComponent::Outcome outcome, bool dontAskAgain)
    { handleConnectOutcome (deviceId, deviceName, outcome, dontAskAgain); };
    host.fitDialogToView (*prompt);
    prompt->show (title, body, source != Source::none);
}

void ControllerWatch::handleConnectOutcome (const juce::String& deviceId, const juce::String& deviceName, int outcome, bool dontAskAgain)
{
    using Prompt = MidiConnectPromptComponent;
    auto& ack = processor.getMidiConnectAck();
    // An id the file cannot take is dropped again, so memory never holds an unsaved answer.
    if (dontAskAgain && deviceId.isNotEmpty() && ! ack.isAcknowledged (deviceId))
        ack.acknowledge (deviceId);
    // Cleared before acting on the answer, or the showNextConnectPrompt call at the end would
    // return at once.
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
            assign.flushPending();
            // Listeners are told only when the mode really changes.
            if (! assign.isAssignMode())
            {
                assign.setAssignMode (true);
                assign.notifyListeners();
            }
            break;
        }
        case Prompt::loadFromFile: importMidiMappingFromFile (deviceName); break;
        default: break;
    }
    // After mapIt, assign mode holds the next prompt back, and after loadFromFile the open chooser
    // does; a later poll then shows it.
    showNextConnectPrompt();
}

void ControllerWatch::importMidiMappingFromFile (const juce::String& deviceName)
{
    const auto lcdNotice = [watch = juce::WeakReference<ControllerWatch> (this)] (const juce::String& text)
    {
        if (watch != nullptr && text.isNotEmpty())
            watch->host.showLcdNotice (text);
    };
    MachinePrompts::Chooser request { "Load MIDI Mapping", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.json",
                                      juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles };
    chooseMappingFile (request, [watch = juce::WeakReference<ControllerWatch> (this), lcdNotice, deviceName] (const juce::File& chosen)
                       {
                           // An empty File means the chooser was cancelled, which ends the import
                           // without a notice.
                           if (watch == nullptr || chosen == juce::File())
                               return;
                           juce::FileInputStream stream (chosen);
                           if (! chosen.existsAsFile() || ! stream.openedOk())
                           {
                               lcdNotice ("Could not read file");
                               return;
                           }
                           const auto result = MidiSettingsViewModel (watch->processor).loadMappingFromFile (stream.readEntireStreamAsString(), deviceName);
                           // Depends on the exact opening words of the result's message: if they
                           // change, a successful load shows the whole message in place of the
                           // short "Loaded: " notice.
                           if (result.ok && result.message.startsWith ("Loaded the mapping"))
                               lcdNotice ("Loaded: " + deviceName);
                           else if (result.message.isEmpty())
                               lcdNotice ((result.ok ? "Loaded: " : "Failed: ") + deviceName);
                           else
                               lcdNotice (result.message); });
}

void ControllerWatch::chooseMappingFile (const MachinePrompts::Chooser& request, std::function<void (const juce::File&)> onChosen)
{
    // The SafePointer turns null if the focused component is deleted while the chooser is open.
    // Focus held outside the view is not remembered.
    juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());
    if (focused != nullptr && focused != &view && ! view.isParentOf (focused))
        focused = nullptr;
    // Keeps connect prompts from opening until the callback below clears it.
    mappingChooserOpen = true;
    host.getPrompts().chooseFile (request, [watch = juce::WeakReference<ControllerWatch> (this), focused, onChosen = std::move (onChosen)] (const juce::File& chosen)
                                  {
                                      if (watch == nullptr)
                                          return;
                                      watch->mappingChooserOpen = false;
                                      if (onChosen)
                                          onChosen (chosen);
                                      // Checked again because onChosen may have led to this
                                      // object's deletion.
                                      if (watch == nullptr)
                                          return;
                                      // Focus goes back to the control that had it if that is
                                      // still showing, otherwise the host decides.
                                      if (focused != nullptr && focused->isShowing())
                                          focused->grabKeyboardFocus();
                                      else
                                          watch->host.takeFocusIfShowing(); });
}
} // namespace tulo
