#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace tulo
{
/** One macro slot's mapping and value, as the project keeps it. */
struct HostSlotMapping
{
    juce::String instanceId;
    juce::String paramKey;
    float value = 0.0f;

    bool operator== (const HostSlotMapping&) const = default;
};

using HostSlotMappings = std::array<HostSlotMapping, 64>;

/** The macro mappings in the project tree: the "hostParams" node with one "hostParamSlot"
    per macro. */
namespace HostParamState
{
    /** Creates the node and its 64 slots, holding the default map, when the state has no slot
        of its own; a saved map, unmapped slots and all, is left as it is. */
    void ensure (juce::ValueTree& projectState);
    /** Writes every slot's mapping and value; a property is written only when it changes. */
    void storeMappings (juce::ValueTree& projectState, const HostSlotMappings& mappings);
    /** Writes the last value of each existing slot. */
    void storeValues (juce::ValueTree& projectState, const std::array<float, 64>& values);
    /** The 64 slots of a "hostParams" node: slots outside 1..64 and repeats are skipped, values
    limited to 0..1 (NaN gives 0), a half-empty target is cleared. */
    HostSlotMappings restore (const juce::ValueTree& hostParams);
} // namespace HostParamState
} // namespace tulo
