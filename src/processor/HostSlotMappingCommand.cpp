/*
 * Applies a list of macro remappings through the bridge and, once a whole side has been accepted,
 * copies the bridge's snapshot into the project tree.
 */
#include "processor/HostSlotMappingCommand.h"

#include "processor/HostParamBridge.h"
#include "processor/PluginProcessor.h"

namespace tulo
{
HostSlotMappingCommand::HostSlotMappingCommand (PluginProcessor& p, std::vector<HostSlotChange> list)
    : processor (p), changes (std::move (list))
{
}

bool HostSlotMappingCommand::applySide (bool newSide)
{
    // The new side applies in order, the old side in reverse.
    auto& bridge = processor.getHostParamBridge();
    const auto count = static_cast<int> (changes.size());
    for (int i = 0; i < count; ++i)
    {
        // Reversing matters when one macro appears twice: for A to B, then B to C, undo must
        // finish on A, while list order would finish on B.
        const auto& c = changes[(size_t) (newSide ? i : count - 1 - i)];
        const auto ok = newSide ? bridge.mapSlot (c.slot, c.newInstanceId, c.newParamKey, c.newValue)
                                : bridge.mapSlot (c.slot, c.oldInstanceId, c.oldParamKey, c.oldValue);
        if (! ok)
            return false;
    }
    return true;
}

bool HostSlotMappingCommand::switchTo (bool newSide)
{
    if (applySide (newSide))
    {
        // Stored only after full success, so a refused side never reaches the project tree.
        HostParamState::storeMappings (processor.getProjectState(), processor.getHostParamBridge().snapshotSlots());
        return true;
    }
    applySide (! newSide);
    processor.getHostParamBridge().refreshNames();
    return false;
}

bool HostSlotMappingCommand::perform()
{
    return switchTo (true);
}

bool HostSlotMappingCommand::undo()
{
    return switchTo (false);
}

// A rough weight for the undo manager's limit; the text held by the id strings is not counted.
int HostSlotMappingCommand::getSizeInUnits()
{
    return static_cast<int> (sizeof (*this) + changes.size() * sizeof (HostSlotChange));
}
} // namespace tulo
