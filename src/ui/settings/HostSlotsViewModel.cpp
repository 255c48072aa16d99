/*
 * Turns the processor's host macro slots into display rows and sends edits of them back. An edit
 * becomes one or more HostSlotChange entries, goes to applyHostSlotMappings with the kind of edit
 * it is, and is followed by refresh, which rebuilds the rows from the bridge and tells the
 * listeners if they differ. The edit methods never write to the rows themselves, so what is shown
 * comes from the bridge. Learning only arms the MIDI assign controller, and the picker methods
 * turn the control registry into a searchable list of targets.
 */
#include "ui/settings/HostSlotsViewModel.h"

#include "edit/MidiAssignController.h"
#include "edit/effects/EffectsController.h"
#include "processor/HostParamBridge.h"
#include "processor/HostSlotMappingCommand.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace tulo
{
namespace
{
    // Slots count from 1 while the arrays that hold them start at 0: slot 1 is index 0 and slot 64
    // is index 63. A number that passes here can be used as an index once 1 is subtracted.
    bool isSlot (int slot) noexcept { return slot >= 1 && slot <= HostSlotsViewModel::numSlots; }

    HostSlotChange changeFor (int slot, const juce::String& instanceId, const juce::String& paramKey, float value)
    {
        HostSlotChange change;
        change.slot = slot;
        change.newInstanceId = instanceId;
        change.newParamKey = paramKey;
        change.newValue = value;
        return change;
    }
} // namespace

HostSlotsViewModel::HostSlotsViewModel (PluginProcessor& p) : processor (p)
{
    // The first rows are set without a notification, since no listener can have been added yet.
    rows = buildRows();
}

std::vector<HostSlotsViewModel::Row> HostSlotsViewModel::buildRows() const
{
    auto& bridge = processor.getHostParamBridge();
    const auto defaults = HostParamBridge::defaultSlotMappings();
    const auto slots = bridge.snapshotSlots();
    std::vector<Row> built;
    built.reserve (numSlots);
    for (int slot = 1; slot <= numSlots; ++slot)
    {
        const auto& stored = slots[static_cast<size_t> (slot - 1)];
        const auto& standard = defaults[static_cast<size_t> (slot - 1)];
        Row row;
        row.slot = slot;
        const auto state = bridge.slotState (slot);
        // State 0 leaves the row as constructed: unmapped, with an empty path and label.
        if (state != 0)
        {
            // Instance "fx.3" with key "mix" gives "fx.3/mix". The path is set before the status
            // is chosen, so a missing row carries it too.
            row.targetPath = stored.instanceId + "/" + stored.paramKey;
            if (const auto* control = bridge.controlForSlot (slot + 1))
            {
                row.status = Row::Status::mapped;
                row.label = control->name;
            }
            else
                row.status = Row::Status::missing;
        }
        // Only the target counts here, not the value: a slot whose value has moved still shows as
        // default.
        row.isDefault = stored.instanceId == standard.instanceId && stored.paramKey == standard.paramKey;
        built.push_back (std::move (row));
    }
    return built;
}

void HostSlotsViewModel::refresh()
{
    auto built = buildRows();
    // Compares every field of every row, so a new label alone is enough to notify.
    if (built == rows)
        return;
    rows = std::move (built);
    // A callback may add or remove listeners, which would invalidate iterators into the live list.
    // The loop walks a copy and looks each pointer up in the live list first, so a listener
    // removed by an earlier callback is not called. One added meanwhile waits for the next change.
    const auto copy = listeners;
    for (auto* listener : copy)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->hostSlotsChanged();
}

juce::String HostSlotsViewModel::targetText (const Row& row)
{
    switch (row.status)
    {
        // A control without a name falls back to its path, so a mapped row does not show as blank.
        case Row::Status::mapped: return row.label.isNotEmpty() ? row.label : row.targetPath;
        case Row::Status::missing: return "Missing";
        case Row::Status::unmapped: break;
    }
    return "Unmapped";
}

bool HostSlotsViewModel::assignSlot (int slot, const juce::String& instanceId, const juce::String& paramKey)
{
    // An empty id and key are what clearSlot sends, so they are refused here as a target.
    if (! isSlot (slot) || instanceId.isEmpty() || paramKey.isEmpty())
        return false;
    const auto done = processor.applyHostSlotMappings ({ changeFor (slot, instanceId, paramKey, 0.0f) }, PluginProcessor::MacroEdit::map);
    // Runs whatever the result, so the rows match the bridge even when the change was turned down.
    refresh();
    return done;
}

bool HostSlotsViewModel::clearSlot (int slot)
{
    const auto done = processor.applyHostSlotMappings ({ changeFor (slot, {}, {}, 0.0f) }, PluginProcessor::MacroEdit::clear);
    refresh();
    return done;
}

bool HostSlotsViewModel::resetSlotToDefault (int slot)
{
    if (! isSlot (slot))
        return false;
    const auto defaults = HostParamBridge::defaultSlotMappings();
    const auto& standard = defaults[static_cast<size_t> (slot - 1)];
    // Restores the standard value along with the target.
    const auto done = processor.applyHostSlotMappings ({ changeFor (slot, standard.instanceId, standard.paramKey, standard.value) },
                                                       PluginProcessor::MacroEdit::setDefault);
    refresh();
    return done;
}

bool HostSlotsViewModel::resetAllToDefaults()
{
    const auto defaults = HostParamBridge::defaultSlotMappings();
    // The changes for all slots travel in one call, so they are applied together and not as 64
    // separate edits.
    std::vector<HostSlotChange> changes;
    changes.reserve (numSlots);
    for (int slot = 1; slot <= numSlots; ++slot)
    {
        const auto& standard = defaults[static_cast<size_t> (slot - 1)];
        changes.push_back (changeFor (slot, standard.instanceId, standard.paramKey, standard.value));
    }
    const auto done = processor.applyHostSlotMappings (std::move (changes), PluginProcessor::MacroEdit::resetAll);
    refresh();
    return done;
}

bool HostSlotsViewModel::learnSlot (int slot)
{
    if (! isSlot (slot))
        return false;
    // Arming maps nothing yet, so the rows are not refreshed; true means the slot is armed, not
    // that it has a target.
    processor.getMidiAssign().beginMacroAssign (slot);
    if (onLearnStarted)
        onLearnStarted();
    return true;
}

std::vector<MacroTargetPickerModel::Candidate> HostSlotsViewModel::pickerCandidates() const
{
    auto& bridge = processor.getHostParamBridge();
    std::vector<MacroTargetPickerModel::Candidate> candidates;
    for (const auto& control : processor.getControlRegistry().allControls())
    {
        const auto& address = control.address;
        // A slot stores an instance id and a parameter key, so a control that lacks either could
        // not be written to one.
        if (address.kind != ControlAddress::Kind::stableIdentity || address.instanceId.isEmpty() || address.paramKey.isEmpty())
            continue;
        if (bridge.isValidTarget (address.instanceId, address.paramKey))
            candidates.push_back ({ address.instanceId, address.paramKey, control.name });
    }
    return candidates;
}

MacroTargetPickerModel HostSlotsViewModel::buildPickerModel (const std::vector<MacroTargetPickerModel::Candidate>& candidates, const juce::String& query) const
{
    auto& effects = processor.getEffectsController();
    return buildMacroTargetPickerModel (
        candidates, [&effects] (const juce::String& instanceId) -> juce::String
        {
            // The number after "fx." picks the effect: "fx.12" gives 12 and its label. An id
            // without "fx." gets an empty label.
            const auto at = instanceId.indexOf ("fx.");
            if (at < 0)
                return {};
            const auto number = instanceId.substring (at + 3);
            // The empty check is needed because containsOnly is true for an empty string, which
            // would then be read as effect 0.
            if (number.isEmpty() || ! number.containsOnly ("-0123456789"))
                return {};
            return effects.targetLabel (number.getLargeIntValue()); },
        query);
}

void HostSlotsViewModel::addListener (Listener* listener)
{
    // Adding the same listener twice has no effect, so it is called once per change and one
    // removal is enough.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void HostSlotsViewModel::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}
} // namespace tulo
