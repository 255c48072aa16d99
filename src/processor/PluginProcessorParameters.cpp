/*
 * Sets up the parameters the host can automate and changes which control each macro drives. Every
 * remapping goes through applyHostSlotMappings, which first checks the whole batch, then fills in
 * the old state from a snapshot, adds the macros that lose their target, and performs one undoable
 * command. A refused batch therefore leaves every macro as it was.
 */
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorHostParts.h"

#include "midi/BindingEngine.h"
#include "processor/HostParamBridge.h"
#include "processor/HostParamState.h"
#include "processor/HostSlotMappingCommand.h"
#include "processor/RegistryControlLookup.h"
#include "state/Identifiers.h"

#include <set>

namespace ids = tulo::ids;

namespace
{
const char* stepName (PluginProcessor::MacroEdit kind)
{
    switch (kind)
    {
        case PluginProcessor::MacroEdit::map: return "Map Macro";
        case PluginProcessor::MacroEdit::clear: return "Clear Macro";
        case PluginProcessor::MacroEdit::setDefault: return "Default Macro";
        case PluginProcessor::MacroEdit::resetAll: return "Reset Macros";
    }
    // Reached only by a value outside the enum, as each named kind returns from the switch.
    return "Map Macro";
}
} // namespace

void PluginProcessor::createHostParameters()
{
    // The fixed slots find the master strip's fader and the swing control in the registry,
    // like every macro target.
    hostParamBridge = std::make_unique<tulo::HostParamBridge> (*this, *registryControls);

    tulo::HostParamState::ensure (projectState);
    hostParamBridge->rebindAll (tulo::HostParamState::restore (projectState.getChildWithName (ids::hostParams)));
    hostParamBridge->refreshValues (false);
    hostParamBridge->clearNamesChanged(); // the host reads the first names itself

    // Set before the engine starts, so that the first messages handled already bring the bridge up
    // to date.
    bindingEngine->onMessagesHandled = [this]
    { hostParamBridge->sync(); };
    bindingEngine->start();
}

bool PluginProcessor::mapMacro (int macro, const juce::String& instanceId, const juce::String& paramKey)
{
    // Only the slot and the new target are filled in; applyHostSlotMappings adds the old target
    // and both values.
    tulo::HostSlotChange change;
    change.slot = macro;
    change.newInstanceId = instanceId;
    change.newParamKey = paramKey;
    return applyHostSlotMappings ({ change }, MacroEdit::map);
}

bool PluginProcessor::applyHostSlotMappings (std::vector<tulo::HostSlotChange> changes, MacroEdit kind)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (hostParamBridge == nullptr || changes.empty())
        return false;

    auto& bridge = *hostParamBridge;
    const auto snapshot = bridge.snapshotSlots();
    std::set<int> touched;
    const auto keepsCurrentValue = kind == MacroEdit::map || kind == MacroEdit::clear;

    for (auto& change : changes)
    {
        // Macros run from 1 to numMacros. One out of range, or named twice in the batch, refuses
        // the whole batch, since two changes to one macro would leave its result and its undo
        // state unclear.
        if (change.slot < 1 || change.slot > tulo::HostParamBridge::numMacros || ! touched.insert (change.slot).second)
            return false;
        // A change with both target strings empty clears the macro and needs no target check.
        const auto hasTarget = change.newInstanceId.isNotEmpty() || change.newParamKey.isNotEmpty();
        if (hasTarget)
        {
            // Mapping asks the live bridge whether the target is valid. The other kinds use the
            // static check, which depends on no bridge state.
            const auto passes = kind == MacroEdit::map ? bridge.isValidTarget (change.newInstanceId, change.newParamKey)
                                                       : tulo::HostParamBridge::isAcceptableTarget (change.newInstanceId, change.newParamKey);
            if (! passes)
                return false;
        }
        const auto& current = snapshot[(size_t) change.slot - 1];
        change.oldInstanceId = current.instanceId;
        change.oldParamKey = current.paramKey;
        change.oldValue = current.value;
        // Mapping and clearing leave the macro's value alone; for the other two kinds the value
        // given by the caller stands.
        if (keepsCurrentValue)
            change.newValue = current.value;
    }

    // A target ends on one macro: whoever holds it now lets go, in the same step.
    std::vector<tulo::HostSlotChange> result;
    if (kind == MacroEdit::map || kind == MacroEdit::setDefault)
        for (const auto& change : changes)
        {
            // If macro 3 is given a target that macro 5 holds, a change that empties macro 5 and
            // keeps its value goes into the result ahead of the change to macro 3. A holder that
            // is already in the batch has its own change and gets no second one.
            const auto holder = bridge.slotHoldingTarget (change.newInstanceId, change.newParamKey);
            if (holder == 0 || ! touched.insert (holder).second)
                continue;
            const auto& held = snapshot[(size_t) holder - 1];
            tulo::HostSlotChange displaced;
            displaced.slot = holder;
            displaced.oldInstanceId = held.instanceId;
            displaced.oldParamKey = held.paramKey;
            displaced.oldValue = displaced.newValue = held.value;
            result.push_back (displaced);
        }

    for (const auto& change : changes)
    {
        const auto sameTarget = change.newInstanceId == change.oldInstanceId && change.newParamKey == change.oldParamKey;
        // The bridge's own index is one above the macro number: macro 1 is asked for as 2.
        const auto live = bridge.isBound (change.slot + 1) && bridge.controlForSlot (change.slot + 1) != nullptr;
        // An unchanged target is skipped if its control is live or the value stays the same. What
        // remains is a macro whose control is missing and whose stored value has to change.
        if (sameTarget && (live || change.newValue == change.oldValue))
            continue;
        result.push_back (change);
    }

    // Mapping a macro to the target it already has ends here: false, and no empty undo step.
    if (result.empty())
        return false;

    // Inside a transaction that is already open the command becomes part of that step, and closing
    // it is left to whoever opened it.
    const auto joinsOpenStep = editHistory.isTransactionOpen();
    if (! joinsOpenStep)
        editHistory.beginTransaction (stepName (kind));
    const auto ok = editHistory.perform (new tulo::HostSlotMappingCommand (*this, std::move (result)), -1, stepName (kind));
    if (! joinsOpenStep)
        editHistory.endTransaction();
    return ok;
}
