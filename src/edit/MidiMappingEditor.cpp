/*
 * Turns edits of the live MIDI mapping into commands on the edit history. Single bindings go
 * through a command that holds the old and new entry. Routes and whole devices are changed in the
 * router first, with the port states captured before and after, and both captures then form the
 * command. Learn commits arrive through a callback installed in the constructor, are written as
 * bindings and are reported to the listeners. Commands that should trigger a save carry a hook
 * that refers to the editor weakly.
 */
#include "edit/MidiMappingEditor.h"

#include "edit/EditHistory.h"
#include "edit/MidiBindingCommand.h"
#include "midi/ControlRegistry.h"
#include "midi/MidiMappingStore.h"
#include "midi/MidiRouter.h"

#include <algorithm>

namespace tulo
{
namespace
{
    constexpr int noPad = -1;

    // Only classes 0 and 1 have their number checked. For higher classes any number passes, even
    // -1, because they do not use one slot per number.
    bool isValidSlot (int port, std::uint8_t messageClass, int channel, int number) noexcept
    {
        return messageClass < midiPorts::numMessageClasses && port >= 0 && port < midiPorts::numPorts && channel >= 1
               && channel <= midiPorts::numChannels && (messageClass > 1 || (number >= 0 && number < midiPorts::numNumbers));
    }
} // namespace

std::vector<MidiPortState> captureMidiPortStates (const MidiRouter& router, const std::vector<int>& ports)
{
    std::vector<MidiPortState> states;
    const auto& routing = router.snapshot();
    for (const auto port : ports)
    {
        // Ports out of range are skipped, so the result can be shorter than the list: { 2, 9 }
        // gives one state, for port 2.
        if (port < 0 || port >= midiPorts::numPorts)
            continue;
        MidiPortState state;
        state.port = port;
        for (int channel = 1; channel <= midiPorts::numChannels; ++channel)
        {
            const auto route = routing.route (port, channel);
            // Channels count from 1 and the array from 0, so channel 10 is stored in element 9.
            state.routes[static_cast<size_t> (channel - 1)] = { route.rawKind(), static_cast<std::uint8_t> (route.instrumentPad()), route.thru() };
        }
        for (int cls = 0; cls < midiPorts::numMessageClasses; ++cls)
        {
            // Classes after controlChange are read at number 0 only, which gives one binding per
            // channel.
            const auto numbers = cls <= static_cast<int> (MessageClass::controlChange) ? midiPorts::numNumbers : 1;
            for (int channel = 1; channel <= midiPorts::numChannels; ++channel)
                for (int number = 0; number < numbers; ++number)
                {
                    const auto& entry = routing.binding (static_cast<MessageClass> (cls), channel, number, port);
                    if (entry.isPresent())
                        state.bindings.push_back ({ port, static_cast<std::uint8_t> (cls), channel, number, entry });
                }
        }
        states.push_back (std::move (state));
    }
    return states;
}

MidiMappingEditor::MidiMappingEditor (EditHistory& historyToUse, MidiRouter& routerToUse, MidiMappingStore& storeToUse,
                                      ControlRegistry& registryToUse, MidiLearnController& learnToUse)
    : history (historyToUse), router (routerToUse), store (storeToUse), registry (registryToUse), learn (learnToUse), self (std::make_shared<MidiMappingEditor*> (this))
{
    learn.onCommit = [this] (const MidiLearnController::LearnCommit& commit)
    { commitLearn (commit); };
}

MidiMappingEditor::~MidiMappingEditor()
{
    // The callback captured a raw pointer to this editor, and the learn controller is only
    // referenced here, so it may live on and must not call it again.
    learn.onCommit = nullptr;
    listeners.clear();
}

std::function<void (int)> MidiMappingEditor::autoSaveHook() const
{
    // A strong pointer here would keep the shared cell alive after the editor, and lock would then
    // hand out a dangling pointer.
    return [weak = std::weak_ptr<MidiMappingEditor*> (self)] (int port)
    {
        if (const auto editor = weak.lock(); editor != nullptr && (*editor)->onMappingChanged)
            (*editor)->onMappingChanged (port);
    };
}

// Runs a store action that changes the router directly, then records the difference as one
// command. Returns false, with the given file contents put back, when the action fails, publishes
// nothing or is refused by the history.
bool MidiMappingEditor::applyDeviceChange (const juce::String& name, const juce::String& undoName, const std::function<bool()>& action,
                                           std::optional<MappingFileChange> fileChange)
{
    const auto ports = store.portsForDevice (name);
    if (ports.empty())
        return false;
    // Must be captured before the action runs, since the store overwrites the live tables that
    // undo has to restore.
    auto before = captureMidiPortStates (router, ports);
    const auto* liveBefore = &router.snapshot();
    // A step that is not recorded must not have changed the file either.
    const auto putFileBack = [&fileChange]
    {
        if (fileChange.has_value())
            MidiDeviceMappingCommand::putFile (fileChange->file, fileChange->before);
    };
    // The snapshot's address serves as the change test: if it is the same after the action,
    // nothing new was published and an undo step would be empty.
    if (! action() || &router.snapshot() == liveBefore)
    {
        putFileBack();
        return false;
    }
    auto after = captureMidiPortStates (router, ports);
    // The command's port callback stays unset, which is what keeps whole-device steps from
    // triggering a save.
    auto* command = new MidiDeviceMappingCommand (&router, std::move (before), std::move (after));
    if (fileChange.has_value())
        command->setFileChange (*fileChange);
    if (history.perform (command, noPad, undoName))
        return true;
    putFileBack();
    return false;
}

bool MidiMappingEditor::loadMapForDevice (const juce::String& name)
{
    return applyDeviceChange (name, loadName, [this, &name]
                              { return store.applyToDevice (name); });
}

bool MidiMappingEditor::clearMappingForDevice (const juce::String& name)
{
    return applyDeviceChange (name, clearMappingName, [this, &name]
                              { return store.clearDevice (name); });
}

bool MidiMappingEditor::resetToFactoryForDevice (const juce::String& name)
{
    if (! store.factoryMapForDevice (name).has_value() || store.portsForDevice (name).empty())
        return false;

    // The third member stays empty, so redoing the reset removes the file again. When no file
    // exists the second stays empty too, and undo leaves none behind.
    MappingFileChange fileChange { store.fileForDevice (name), {}, {} };
    if (fileChange.file.existsAsFile())
    {
        juce::MemoryBlock saved;
        if (! fileChange.file.loadFileAsData (saved))
            return false; // what could not be read could not be put back
        fileChange.before = std::move (saved);
    }
    return applyDeviceChange (
        name, resetName, [this, &name]
        { return store.resetDeviceToFactory (name); },
        std::move (fileChange));
}

bool MidiMappingEditor::setRoute (int port, const std::vector<MappingChangeSet::RouteEdit>& edits)
{
    if (port < 0 || port >= midiPorts::numPorts || edits.empty())
        return false;
    auto before = captureMidiPortStates (router, { port });

    MappingChangeSet changes;
    for (auto edit : edits)
    {
        // The port argument wins over whatever port the caller's edits carry, so the one captured
        // state covers every route that can change.
        edit.port = port;
        changes.routeEdits.push_back (edit);
    }
    const auto* liveBefore = &router.snapshot();
    if (! router.applyMappingChanges (changes) || &router.snapshot() == liveBefore)
        return false;

    // The edits are live by now. The command applies this same state once more when performed, and
    // its hook then reports the port.
    auto after = captureMidiPortStates (router, { port });
    auto* command = new MidiDeviceMappingCommand (&router, std::move (before), std::move (after));
    command->onPortChanged = autoSaveHook();
    return history.perform (command, noPad, routingName);
}

// Gives null for an invalid slot as well as for an empty one. The pointer leads into the current
// snapshot, so callers copy the entry before a command replaces it.
const BindingEntry* MidiMappingEditor::liveBinding (int port, std::uint8_t messageClass, int channel, int number) const
{
    if (! isValidSlot (port, messageClass, channel, number))
        return nullptr;
    const auto& entry = router.snapshot().binding (static_cast<MessageClass> (messageClass), channel, number, port);
    return entry.isPresent() ? &entry : nullptr;
}

bool MidiMappingEditor::performBinding (int port, std::uint8_t messageClass, int channel, int number, BindingEntry before,
                                        BindingEntry after, const juce::String& undoName)
{
    auto* command = new MidiBindingCommand (&router, port, messageClass, channel, number, before, after);
    command->onPortChanged = autoSaveHook();
    return history.perform (command, noPad, undoName);
}

bool MidiMappingEditor::setBinding (int port, std::uint8_t messageClass, int channel, int number, std::uint8_t mode,
                                    std::uint8_t relative, std::uint8_t flags)
{
    const auto* live = liveBinding (port, messageClass, channel, number);
    if (live == nullptr)
        return false;
    // Copied whole, so the target handle and every field not set below carry over into the new
    // entry.
    const auto before = *live;
    auto after = before;
    after.mode = mode;
    after.encoding = relative;
    after.flags = flags;
    // Setting the values a binding already has adds no undo step and triggers no save.
    if (after == before)
        return false;
    return performBinding (port, messageClass, channel, number, before, after, editBindingName);
}

bool MidiMappingEditor::clearBinding (int port, std::uint8_t messageClass, int channel, int number)
{
    const auto* live = liveBinding (port, messageClass, channel, number);
    if (live == nullptr)
        return false;
    return performBinding (port, messageClass, channel, number, *live, {}, clearBindingName);
}

bool MidiMappingEditor::clearBindingsForTarget (const ControlAddress& target)
{
    auto removed = false;
    // The call stands left of the || so that it runs for every message; the other way round, the
    // first success would skip the remaining removals.
    for (const auto& message : learn.bindingsForTarget (target))
        removed = clearBinding (message.port, message.messageClass, message.channel, message.number) || removed;
    return removed;
}

void MidiMappingEditor::commitLearn (const MidiLearnController::LearnCommit& commit)
{
    const auto& m = commit.message;
    auto success = false;
    // The target may have gone since learning began. It is accepted under its address or its
    // stable identity; otherwise nothing is written and the listeners hear of a failure.
    if (registry.findControl (commit.target) != nullptr || registry.findByStableIdentity (commit.target) != nullptr)
    {
        performBinding (m.port, m.messageClass, m.channel, m.number, commit.previousEntry, commit.newEntry, learnName);
        // Success is judged by reading the slot back and comparing handles, not by the command's
        // return value.
        const auto* live = liveBinding (m.port, m.messageClass, m.channel, m.number);
        success = live != nullptr && live->handle == commit.newEntry.handle;

        // The target's other bindings go only after the new one is in place, so a failed learn
        // keeps them. The learned slot itself is skipped, or a control learned again on the same
        // message would lose its new binding.
        if (success && commit.removeOthers)
            for (const auto& other : commit.otherBindings)
                if (other.port != m.port || other.messageClass != m.messageClass || other.channel != m.channel || other.number != m.number)
                    clearBinding (other.port, other.messageClass, other.channel, other.number);
    }
    notifyLearnResult (commit, success);
}

int MidiMappingEditor::addAssignListener (LearnResultCallback callback)
{
    // Ids only count up and are not reused after a removal, so an old id cannot match a newer
    // listener.
    const auto id = nextListenerId++;
    listeners.push_back ({ id, std::move (callback) });
    return id;
}

void MidiMappingEditor::removeAssignListener (int id)
{
    listeners.erase (std::remove_if (listeners.begin(), listeners.end(), [id] (const Listener& l)
                                     { return l.id == id; }),
                     listeners.end());
}

void MidiMappingEditor::notifyLearnResult (const MidiLearnController::LearnCommit& commit, bool success)
{
    // Callbacks may add or remove listeners, which would invalidate iteration over the member. One
    // removed during the round is not called any more, and one added waits for the next result.
    const auto copy = listeners;
    for (const auto& listener : copy)
    {
        const auto stillThere = std::any_of (listeners.begin(), listeners.end(), [&] (const Listener& l)
                                             { return l.id == listener.id; });
        if (stillThere && listener.callback)
            listener.callback (commit, success);
    }
}
} // namespace tulo
