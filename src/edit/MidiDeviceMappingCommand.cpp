/*
 * Replaces the complete mapping of one or more ports through a single router change set, for both
 * perform and undo. Each direction first puts its port states live and, only if that succeeded,
 * writes or deletes the device's saved file. The constructor takes both states ready made, so
 * nothing is captured here.
 */
#include "edit/MidiDeviceMappingCommand.h"

#include "midi/MappingChangeSet.h"
#include "midi/MidiRouter.h"

namespace tulo
{
MidiDeviceMappingCommand::MidiDeviceMappingCommand (MidiRouter* routerToUse, std::vector<MidiPortState> statesBefore,
                                                    std::vector<MidiPortState> statesAfter)
    : router (routerToUse), before (std::move (statesBefore)), after (std::move (statesAfter))
{
}

int MidiDeviceMappingCommand::getSizeInUnits()
{
    // Two states with 10 bindings each and a 640-byte saved file cost 128 + 160 + 10 + 480 = 778
    // units. File bytes count in whole blocks of 64.
    auto units = baseUnits + unitsPerMapping * static_cast<int> (before.size() + after.size());
    for (const auto* contents : { &fileChange.before, &fileChange.after })
        if (contents->has_value())
            units += static_cast<int> ((*contents)->getSize() / 64);
    for (const auto* states : { &before, &after })
        for (const auto& state : *states)
            units += unitsPerBinding * static_cast<int> (state.bindings.size());
    return units;
}

bool MidiDeviceMappingCommand::putFile (const juce::File& file, const std::optional<juce::MemoryBlock>& contents)
{
    if (file == juce::File())
        return true;
    // No contents means the file must not exist, so one that is already gone counts as success.
    if (! contents.has_value())
        return ! file.exists() || file.deleteFile();
    if (! file.getParentDirectory().createDirectory().wasOk())
        return false;
    return file.replaceWithData (contents->getData(), contents->getSize());
}

bool MidiDeviceMappingCommand::putFile (const std::optional<juce::MemoryBlock>& contents) const
{
    return putFile (fileChange.file, contents);
}

bool MidiDeviceMappingCommand::apply (const std::vector<MidiPortState>& states)
{
    if (router == nullptr || states.empty())
        return false;

    MappingChangeSet changes;
    for (const auto& state : states)
    {
        // A state lists only present bindings. Without the reset, a binding made since the capture
        // would survive because no edit below mentions it.
        changes.routeResets.push_back (state.port);
        changes.bindingResets.push_back (state.port);
        for (int channel = 1; channel <= midiPorts::numChannels; ++channel)
        {
            const auto& route = state.routes[static_cast<size_t> (channel - 1)];
            changes.routeEdits.push_back ({ state.port, channel, route.kind, route.instrumentPad, route.thru });
        }
        for (const auto& binding : state.bindings)
            changes.bindingEdits.push_back ({ binding.port, binding.messageClass, binding.channel, binding.number, binding.entry });
    }

    const auto applied = router->applyMappingChanges (changes);
    // Whatever the result, notes held under the old mapping must not hang.
    for (const auto& state : states)
        router->markPortDirty (state.port);

    // A separate pass, so every port is already marked dirty when the first callback runs.
    if (applied && onPortChanged)
        for (const auto& state : states)
            onPortChanged (state.port);
    return applied;
}
} // namespace tulo
