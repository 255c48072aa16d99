#include "processor/HostSlotMappingCommand.h"

#include "processor/HostParamBridge.h"
#include "processor/PluginProcessor.h"

namespace tulo
{
HostSlotMappingCommand::HostSlotMappingCommand (PluginProcessor& p, std::vector<HostSlotChange> list)
    : processor (p), changes (std::move (list))
{
}

bool HostSlotMappingCommand::applySide (bool newSide, bool reverseOrder)
{
    auto& bridge = processor.getHostParamBridge();
    const auto count = static_cast<int> (changes.size());
    for (int i = 0; i < count; ++i)
    {
        const auto& c = changes[(size_t) (reverseOrder ? count - 1 - i : i)];
        const auto ok = newSide ? bridge.mapSlot (c.slot, c.newInstanceId, c.newParamKey, c.newValue)
                                : bridge.mapSlot (c.slot, c.oldInstanceId, c.oldParamKey, c.oldValue);
        if (! ok)
            return false;
    }
    return true;
}

void HostSlotMappingCommand::storeMappings()
{
    HostParamState::storeMappings (processor.getProjectState(), processor.getHostParamBridge().snapshotSlots());
}

bool HostSlotMappingCommand::perform()
{
    if (applySide (true, false))
    {
        storeMappings();
        return true;
    }
    applySide (false, true);
    processor.getHostParamBridge().refreshNames();
    return false;
}

bool HostSlotMappingCommand::undo()
{
    if (applySide (false, true))
    {
        storeMappings();
        return true;
    }
    applySide (true, false);
    processor.getHostParamBridge().refreshNames();
    return false;
}

int HostSlotMappingCommand::getSizeInUnits()
{
    return static_cast<int> (sizeof (*this) + changes.size() * sizeof (HostSlotChange));
}
} // namespace tulo
