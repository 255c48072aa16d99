/*
 * Turns the router's current table, the device slots and the control registry into display rows,
 * and turns the page's edits into calls on the mapping editor, the output port and the settings
 * store. refresh() caches the devices and the binding rows of each slot and then notifies the
 * listeners, while route rows are read from the router's table on demand. A successful edit
 * refreshes or notifies before it returns its ActionResult, so listeners have already run when the
 * caller sees the answer. The cached rows have no lock, so all calls belong on one thread.
 */
#include "ui/midi/MidiSettingsViewModel.h"

#include "edit/MidiMappingEditor.h"
#include "midi/MidiDeviceManager.h"
#include "midi/MidiMappingStore.h"
#include "midi/MidiRouter.h"
#include "midi/StandaloneDeviceMidiOutputPort.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"

#include <algorithm>

namespace tulo
{
namespace
{
    // The hardware slots, as the warning states them: a fixed number in the text.
    constexpr const char* hardwareSlotsText = "7";

    // Classes from program change to pitch bend are treated as having one binding per channel.
    // Their label omits the number, and buildBindingRows() looks only at number 0 for them.
    bool isSingleValueClass (int messageClass) noexcept
    {
        return messageClass >= static_cast<int> (MessageClass::programChange) && messageClass <= static_cast<int> (MessageClass::pitchBend);
    }

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text + "\"";
    }
} // namespace

juce::String routeKindLabel (int kind)
{
    switch (kind)
    {
        case 1: return "Pads";
        case 2: return "Instrument";
        case 3: return "Controls";
        case 4: return "Pads + Controls";
        default: return "Off";
    }
}

juce::String messageClassLabel (int messageClass)
{
    switch (messageClass)
    {
        case 0: return "Note";
        case 1: return "CC";
        case 2: return "Program";
        case 3: return "Pressure";
        case 4: return "Pitch Bend";
        default: return "Unknown";
    }
}

// CC 74 on channel 3 reads "Ch 3 CC 74", while pitch bend on channel 1 reads just "Ch 1 Pitch
// Bend".
juce::String bindingSourceLabel (int messageClass, int channel, int number)
{
    auto label = "Ch " + juce::String (channel) + " " + messageClassLabel (messageClass);
    if (! isSingleValueClass (messageClass))
        label << " " << number;
    return label;
}

//==============================================================================
MidiSettingsViewModel::MidiSettingsViewModel (PluginProcessor& owner) : processor (owner)
{
    // The registry keeps a pointer to this object, so the destructor has to take it out again. The
    // refresh that follows fills the rows before anyone can read them; no listener is registered
    // yet to hear it.
    processor.getControlRegistry().addListener (this);
    refresh();
}

MidiSettingsViewModel::~MidiSettingsViewModel()
{
    processor.getControlRegistry().removeListener (this);
}

void MidiSettingsViewModel::addListener (Listener* listener)
{
    // Null and repeated registrations are ignored, so a listener gets one call per change and one
    // removal is enough.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void MidiSettingsViewModel::removeListener (Listener* listener)
{
    if (const auto found = std::find (listeners.begin(), listeners.end(), listener); found != listeners.end())
        listeners.erase (found);
}

// Runs the listeners on the caller's stack, inside the edit that caused the change. Looping over a
// copy lets a listener add or remove entries without invalidating the iteration; one added during
// a pass is first called in the next.
void MidiSettingsViewModel::notifyListeners()
{
    // A listener removed by an earlier one in this pass is not called.
    const auto copy = listeners;
    for (auto* listener : copy)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->midiSettingsChanged();
}

//==============================================================================
std::vector<MidiSettingsViewModel::RouteRow> MidiSettingsViewModel::routeRows (int slot) const
{
    std::vector<RouteRow> rows;
    // The unsigned cast covers both ends in one comparison: slot -1 becomes a huge number and
    // fails like one that is too large.
    if (static_cast<unsigned> (slot) >= static_cast<unsigned> (numSlots))
        return rows;
    const auto& routing = processor.getMidiRouter().snapshot();
    rows.reserve (numChannels);
    for (int channel = 1; channel <= numChannels; ++channel)
    {
        // A route packs the pad into bits 0 to 7, the kind into 8 to 10 and the thru mask into 11
        // to 13. For example 0x0A05 is pad 5, kind 2 (Instrument) and thru 1 (Notes). The pad byte
        // is read as signed, so a stored 255 comes out as -1, no pad.
        const auto bits = routing.route (slot, channel).bits;
        rows.push_back ({ channel, static_cast<std::uint8_t> ((bits >> 8) & 7), static_cast<std::uint8_t> ((bits >> 11) & 7),
                          static_cast<std::int8_t> (bits & 0xFF) });
    }
    return rows;
}

std::vector<MidiSettingsViewModel::BindingRow> MidiSettingsViewModel::bindingRows (int slot) const
{
    if (static_cast<unsigned> (slot) >= static_cast<unsigned> (numSlots))
        return {};
    // Returns a copy of the rows from the last refresh, so the caller's rows survive the next one.
    return bindingRowsBySlot[static_cast<std::size_t> (slot)];
}

bool MidiSettingsViewModel::isThruAvailable (int slot) noexcept
{
    // Slots 0 to 6 qualify; a negative slot wraps to a large number and does not.
    return static_cast<unsigned> (slot) <= 6u;
}

juce::String MidiSettingsViewModel::thruUnavailableReason (int slot)
{
    if (isThruAvailable (slot))
        return {};
    return "MIDI Thru is not available on this slot. Messages from unrecognised devices are also handled here, so a Thru "
           "setting would pass them on unexpectedly.";
}

//==============================================================================
bool MidiSettingsViewModel::hasOutputPort() const noexcept
{
    return processor.getStandaloneMidiOutputPort() != nullptr;
}

juce::String MidiSettingsViewModel::outputHostNote() const
{
    if (! isPluginBuild())
        return {};
    return "Your host carries MIDI out of this plugin. Pick a MIDI output device in the standalone app.";
}

juce::String MidiSettingsViewModel::hostInputNote() const
{
    if (! isPluginBuild())
        return {};
    return "Plugin build: your host forwards MIDI to this plugin, so \"Host\" is the only input listed. Connect hardware "
           "controllers directly in the standalone app.";
}

int MidiSettingsViewModel::unusableDeviceCount() const
{
    return processor.getMidiDeviceManager().getUnusableDevices().size();
}

juce::String MidiSettingsViewModel::unusableDevicesWarning() const
{
    const auto count = unusableDeviceCount();
    if (count <= 0)
        return {};
    return juce::String (count) + (count == 1 ? " MIDI device could not be used: " : " MIDI devices could not be used: ")
           + "this app supports " + hardwareSlotsText + " hardware controllers at once. Unplug one to make room.";
}

juce::String MidiSettingsViewModel::duplicateDeviceWarning() const
{
    juce::StringArray sentences;
    // One warning per shared name, so two different pairs of twins give two warnings joined by a
    // space.
    for (const auto& shared : processor.getMidiMappingStore().devicesOnSeveralPorts())
        sentences.add ("Two or more units named " + quoted (shared.name) + " are connected (" + juce::String (static_cast<int> (shared.ports.size()))
                       + " of them). They share ONE saved mapping and will drive the same controls together. Set each unit to a "
                         "different MIDI channel to tell them apart.");
    return sentences.joinIntoString (" ");
}

//==============================================================================
std::vector<std::pair<juce::String, juce::String>> MidiSettingsViewModel::availableOutputs() const
{
    std::vector<std::pair<juce::String, juce::String>> outputs;
    if (isPluginBuild())
        return outputs;
    for (const auto& device : juce::MidiOutput::getAvailableDevices())
        outputs.emplace_back (device.identifier, device.name);
    return outputs;
}

// Looks the name up in a fresh device list on each call. An identifier that is not in the list,
// such as that of an unplugged device, is returned as it is, so the page still has something to
// show.
juce::String MidiSettingsViewModel::outputNameForId (const juce::String& identifier) const
{
    if (identifier.isEmpty())
        return {};
    for (const auto& [id, name] : availableOutputs())
        if (id == identifier)
            return name;
    return identifier;
}

juce::String MidiSettingsViewModel::currentOutputId() const
{
    const auto* port = processor.getStandaloneMidiOutputPort();
    return port != nullptr ? port->getDeviceIdentifier() : juce::String();
}

juce::String MidiSettingsViewModel::currentOutputName() const
{
    return outputNameForId (currentOutputId());
}

bool MidiSettingsViewModel::isOutputOpen() const
{
    const auto* port = processor.getStandaloneMidiOutputPort();
    return port != nullptr && port->isOpen();
}

ActionResult MidiSettingsViewModel::closeOutput()
{
    auto* port = processor.getStandaloneMidiOutputPort();
    if (port == nullptr)
        return { false, outputHostNote() };
    // The port and the saved setting change together, before the listeners look at either.
    port->closeDevice();
    processor.getSettingsStore().set (ids::midiOutputDevice, juce::String());
    notifyListeners();
    return { true, "MIDI output closed." };
}

ActionResult MidiSettingsViewModel::setOutputDevice (const juce::String& identifier)
{
    auto* port = processor.getStandaloneMidiOutputPort();
    if (port == nullptr)
        return { false, outputHostNote() };
    // An empty identifier is the request for no output and takes the same path as the close
    // action.
    if (identifier.isEmpty())
        return closeOutput();

    if (! port->openDevice (identifier))
    {
        // Opening closed the old device: the setting must not name it, or the next start would
        // open a device the page shows as closed.
        processor.getSettingsStore().set (ids::midiOutputDevice, juce::String());
        notifyListeners();
        return { false, "Could not open that MIDI output device." };
    }

    // Saves the identifier the port reports after opening, not the argument.
    processor.getSettingsStore().set (ids::midiOutputDevice, port->getDeviceIdentifier());
    notifyListeners();
    // The device is open at this point, so a possible loop is reported as a success whose message
    // is the warning.
    if (const auto warning = feedbackLoopWarning (identifier); warning.isNotEmpty())
        return { true, warning };
    return { true, "MIDI output set to " + quoted (currentOutputName()) + "." };
}

juce::String MidiSettingsViewModel::feedbackLoopWarning (const juce::String& identifier) const
{
    const auto name = outputNameForId (identifier);
    if (name.isEmpty())
        return {};
    juce::StringArray inputs;
    // Uses the device list of the last refresh and leaves out the host's input and devices that
    // are not connected, as neither can feed this app's output back from hardware.
    for (const auto& row : devices)
        if (row.connected && ! row.isHost)
            inputs.addIfNotAlreadyThere (row.name);
    return feedbackLoopWarningFor (name, inputs);
}

juce::String MidiSettingsViewModel::feedbackLoopWarningFor (const juce::String& name, const juce::StringArray& inputNames)
{
    // Input and output are matched by name. The false argument means case is not ignored, so only
    // an exact match warns.
    if (name.isEmpty() || ! inputNames.contains (name, false))
        return {};
    return quoted (name)
           + " is also open as a MIDI INPUT. Anything this app sends will come straight back in and can retrigger pads in a "
             "loop. Use a different output, or turn that input's routing Off.";
}

//==============================================================================
ActionResult MidiSettingsViewModel::checkedRouteEdit (int slot, int channel, RouteRow& row) const
{
    // An invalid slot yields no rows, so any channel fails the check below. The row is written
    // only on success and holds the current route, which lets each setter change one field and
    // keep the others.
    const auto rows = routeRows (slot);
    if (channel < 1 || channel > static_cast<int> (rows.size()))
        return { false, "Channel " + juce::String (channel) + " is not a MIDI channel." };
    row = rows[static_cast<std::size_t> (channel - 1)];
    return { true, {} };
}

ActionResult MidiSettingsViewModel::setRouteThru (int slot, int channel, int thruMask)
{
    if (! isThruAvailable (slot))
        return { false, thruUnavailableReason (slot) };
    RouteRow edit;
    if (auto checked = checkedRouteEdit (slot, channel, edit); ! checked.ok)
        return checked;
    // Only the three thru bits are kept; a mask of 13 becomes 5.
    edit.thru = static_cast<std::uint8_t> (thruMask & 7);
    return applyRouteEdit (slot, { edit });
}

ActionResult MidiSettingsViewModel::setRouteKind (int slot, int channel, int kind)
{
    RouteRow edit;
    if (auto checked = checkedRouteEdit (slot, channel, edit); ! checked.ok)
        return checked;
    edit.kind = static_cast<std::uint8_t> (kind);
    return applyRouteEdit (slot, { edit });
}

ActionResult MidiSettingsViewModel::setRouteTargetPad (int slot, int channel, int pad)
{
    RouteRow edit;
    if (auto checked = checkedRouteEdit (slot, channel, edit); ! checked.ok)
        return checked;
    // The kind comes from the router's current table, not from what the page last displayed.
    if (edit.kind != static_cast<std::uint8_t> (RouteKind::instrument))
        return { false, "The target pad only applies to an Instrument route." };
    // Adding 1 before the cast admits -1 for no pad: -1 to 31 map to 0 to 32 and pass, 32 maps to
    // 33, and -2 wraps to a huge number.
    if (static_cast<unsigned> (pad + 1) > 32u)
        return { false, "Pad " + juce::String (pad) + " is not a pad." };
    edit.targetPad = pad;
    return applyRouteEdit (slot, { edit });
}

ActionResult MidiSettingsViewModel::applyRouteEdit (int slot, const std::vector<RouteRow>& edits)
{
    if (edits.empty())
        return { false, "Nothing to change." };

    const auto& routing = processor.getMidiRouter().snapshot();
    // The clamped index serves only the table lookup below; the edits keep the slot as it was
    // given.
    const auto port = juce::jlimit (0, numSlots - 1, slot);
    std::vector<MappingChangeSet::RouteEdit> changes;
    changes.reserve (edits.size());
    for (const auto& edit : edits)
    {
        // Returning from inside the loop drops the whole batch: nothing reaches the editor until
        // each edit has been checked.
        if (edit.channel < 1 || edit.channel > numChannels)
            return { false, "Channel " + juce::String (edit.channel) + " is not a MIDI channel." };
        const auto current = routing.route (port, edit.channel);
        // An Instrument route takes the edit's pad, with 255 standing for none. Other kinds write
        // back the pad already stored, so switching a channel from Instrument with pad 5 to Pads
        // and back again finds pad 5 still there.
        const auto pad = edit.kind == static_cast<std::uint8_t> (RouteKind::instrument)
                             ? (edit.targetPad >= 0 && edit.targetPad < 32 ? static_cast<std::uint8_t> (edit.targetPad) : std::uint8_t { 255 })
                             : static_cast<std::uint8_t> (current.instrumentPad());
        // Where thru is unavailable the stored mask is carried over, so a kind edit on such a slot
        // does not change it.
        const auto thru = isThruAvailable (slot) ? static_cast<std::uint8_t> (edit.thru & 7) : current.thru();
        changes.push_back ({ slot, edit.channel, edit.kind, pad, thru });
    }

    if (! processor.getMidiMappingEditor().setRoute (slot, changes))
        return { false, "Nothing changed." };

    refresh();
    if (edits.size() == 1)
        return { true, "Channel " + juce::String (edits.front().channel) + " set to " + routeKindLabel (edits.front().kind) + "." };
    return { true, "Updated " + juce::String (static_cast<int> (edits.size())) + " channels." };
}

//==============================================================================
ActionResult MidiSettingsViewModel::updateBinding (const BindingRow& row, std::uint8_t mode, std::uint8_t relativeEncoding, bool invert,
                                                   bool softTakeover)
{
    // The flags are rebuilt from nothing, so the LSB-half bit, which the page does not edit, has
    // to be copied from the row or the update would clear it.
    const auto flags = static_cast<std::uint8_t> ((invert ? BindingEntry::invert : 0) | (row.isLsbHalf ? BindingEntry::isLsbHalf : 0)
                                                  | (softTakeover ? BindingEntry::softTakeover : 0));
    if (! processor.getMidiMappingEditor().setBinding (static_cast<int> (row.slot), row.messageClass, row.channel, row.number, mode,
                                                       relativeEncoding, flags))
        return { false, "Nothing changed." };
    // Listeners run inside refresh(), and the row's label is read after it. The row passed in must
    // therefore stay alive through their callbacks; the same holds in removeBinding().
    refresh();
    return { true, "Updated " + row.sourceLabel + "." };
}

ActionResult MidiSettingsViewModel::removeBinding (const BindingRow& row)
{
    if (! processor.getMidiMappingEditor().clearBinding (static_cast<int> (row.slot), row.messageClass, row.channel, row.number))
        return { false, "That binding could not be removed." };
    refresh();
    return { true, "Removed " + row.sourceLabel + "." };
}

//==============================================================================
void MidiSettingsViewModel::refresh()
{
    if (refreshing)
        return;
    // The flag covers only the rebuilding of the rows. It is lowered before the listeners run, so
    // a refresh requested by a listener is carried out, and one that refreshed on each
    // notification would recurse.
    refreshing = true;

    devices.clear();
    for (const auto& entry : processor.getMidiDeviceManager().getSlotEntries())
        devices.push_back ({ entry.identifier, entry.name, entry.slot, entry.active, entry.slot == MidiDeviceManager::hostSlot });
    for (int slot = 0; slot < numSlots; ++slot)
        bindingRowsBySlot[static_cast<std::size_t> (slot)] = buildBindingRows (slot);
    // Remembers which table the rows came from, for the address comparison in
    // refreshIfRoutingChanged().
    lastRouteTable = &processor.getMidiRouter().snapshot();

    refreshing = false;
    notifyListeners();
}

void MidiSettingsViewModel::refreshIfRoutingChanged()
{
    const auto& entries = processor.getMidiDeviceManager().getSlotEntries();
    // Compares the table's address and the device list in order, so listeners are not disturbed
    // while nothing has changed. The size test comes first because the loop indexes both lists
    // with the same i. The same devices in another order count as a change. A control renamed in
    // the registry is not noticed here.
    auto same = lastRouteTable == &processor.getMidiRouter().snapshot() && entries.size() == devices.size();
    for (std::size_t i = 0; same && i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto& row = devices[i];
        same = entry.identifier == row.identifier && entry.name == row.name && entry.slot == row.slot && entry.active == row.connected;
    }
    if (! same)
        refresh();
}

std::vector<MidiSettingsViewModel::BindingRow> MidiSettingsViewModel::buildBindingRows (int slot) const
{
    std::vector<BindingRow> rows;
    if (static_cast<unsigned> (slot) >= static_cast<unsigned> (numSlots))
        return rows;

    const auto& routing = processor.getMidiRouter().snapshot();
    const auto& registry = processor.getControlRegistry();
    for (int cls = 0; cls < midiPorts::numMessageClasses; ++cls)
    {
        // The scan visits each possible source, so the rows come out ordered by class, then
        // channel, then number, whatever order the bindings were made in.
        const auto numbers = isSingleValueClass (cls) ? 1 : midiPorts::numNumbers;
        for (int channel = 1; channel <= numChannels; ++channel)
            for (int number = 0; number < numbers; ++number)
            {
                const auto& entry = routing.binding (static_cast<MessageClass> (cls), channel, number, slot);
                if (! entry.isPresent())
                    continue;

                BindingRow row;
                row.slot = static_cast<std::uint32_t> (slot);
                row.messageClass = static_cast<std::uint8_t> (cls);
                row.channel = channel;
                row.number = number;
                row.classLabel = messageClassLabel (cls);
                row.sourceLabel = bindingSourceLabel (cls, channel, number);
                // A binding whose control is not in the registry is still listed, with a
                // placeholder for its target, so the user can see and delete it.
                if (const auto* control = registry.controlForId (entry.handle))
                {
                    row.targetLabel = control->name;
                    row.targetFound = true;
                }
                else
                {
                    row.targetLabel = "(unassigned target)";
                }
                row.mode = entry.mode;
                row.relativeEncoding = entry.encoding;
                row.invert = (entry.flags & BindingEntry::invert) != 0;
                row.softTakeover = (entry.flags & BindingEntry::softTakeover) != 0;
                row.isLsbHalf = (entry.flags & BindingEntry::isLsbHalf) != 0;
                row.singleValueClass = isSingleValueClass (cls);
                rows.push_back (std::move (row));
            }
    }
    return rows;
}
} // namespace tulo
