/*
 * Keeps the macro mappings in the project tree and reads them back as plain arrays. ensure fills a
 * tree that has no slots, storeMappings and storeValues write the current state into it, and
 * restore turns a saved node into checked mappings. Slots are matched by their macro number, not
 * by their position in the node.
 */
#include "processor/HostParamState.h"

#include "processor/HostParamBridge.h"
#include "state/Identifiers.h"
#include "state/StateTree.h"

#include <cmath>
#include <set>

namespace tulo::HostParamState
{
namespace
{
    // A juce::var compares across types, so a number that was loaded as text and still equals the
    // new value is not rewritten.
    void setIfChanged (juce::ValueTree& node, const juce::Identifier& key, const juce::var& value)
    {
        if (! node.hasProperty (key) || node[key] != value)
            node.setProperty (key, value, nullptr);
    }
} // namespace

void ensure (juce::ValueTree& projectState)
{
    auto node = state::getOrCreateChild (projectState, ids::hostParams);
    // One slot of any kind counts as a saved map. Unmapped macros are stored as slots with empty
    // ids, so a cleared map is not refilled with defaults.
    if (node.getChildWithName (ids::hostParamSlot).isValid())
        return;
    // A state with no map of its own (a new instance, an older project) starts where "Reset
    // All" would put it, so host automation drives something from the first block.
    node.setProperty (ids::schemaVersion, 1, nullptr);
    const auto defaults = HostParamBridge::defaultSlotMappings();
    for (int macro = 1; macro <= 64; ++macro)
    {
        const auto& mapping = defaults[(size_t) macro - 1];
        juce::ValueTree child (ids::hostParamSlot);
        child.setProperty (ids::slot, macro, nullptr);
        child.setProperty (ids::instanceId, mapping.instanceId, nullptr);
        child.setProperty (ids::paramKey, mapping.paramKey, nullptr);
        child.setProperty (ids::lastValue, static_cast<double> (mapping.value), nullptr);
        // Added only once its properties are set, so tree listeners see a complete slot.
        node.appendChild (child, nullptr);
    }
}

void storeMappings (juce::ValueTree& projectState, const HostSlotMappings& mappings)
{
    auto node = state::getOrCreateChild (projectState, ids::hostParams);
    setIfChanged (node, ids::schemaVersion, 1);
    for (int macro = 1; macro <= 64; ++macro)
    {
        const auto& mapping = mappings[(size_t) macro - 1];
        auto child = state::getOrCreateChildWithKey (node, ids::hostParamSlot, ids::slot, macro);
        setIfChanged (child, ids::instanceId, mapping.instanceId);
        setIfChanged (child, ids::paramKey, mapping.paramKey);
        setIfChanged (child, ids::lastValue, static_cast<double> (mapping.value));
    }
}

// Creates nothing: a missing node ends the loop at once, and a missing slot is passed over.
void storeValues (juce::ValueTree& projectState, const std::array<float, 64>& values)
{
    auto node = projectState.getChildWithName (ids::hostParams);
    for (int macro = 1; macro <= 64 && node.isValid(); ++macro)
        if (auto child = state::findChildWithKey (node, ids::hostParamSlot, ids::slot, macro); child.isValid())
            setIfChanged (child, ids::lastValue, static_cast<double> (values[(size_t) macro - 1]));
}

HostSlotMappings restore (const juce::ValueTree& hostParams)
{
    HostSlotMappings mappings {};
    std::set<int> seen;
    for (const auto& child : hostParams)
    {
        if (! child.hasType (ids::hostParamSlot))
            continue;
        const auto macro = static_cast<int> (child[ids::slot]);
        // The first slot with a given number wins. Of saved numbers 3, 70 and 3, only the first 3
        // is used, and macros without a slot stay unmapped at 0.
        if (macro < 1 || macro > 64 || ! seen.insert (macro).second)
            continue;
        auto& mapping = mappings[(size_t) macro - 1];
        mapping.instanceId = child[ids::instanceId].toString();
        mapping.paramKey = child[ids::paramKey].toString();
        const auto stored = static_cast<double> (child[ids::lastValue]);
        // NaN is tested separately because it fails every comparison and would pass through
        // jlimit. Otherwise 1.7 becomes 1 and -0.2 becomes 0.
        mapping.value = std::isnan (stored) ? 0.0f : static_cast<float> (juce::jlimit (0.0, 1.0, stored));
        if (mapping.instanceId.isEmpty() || mapping.paramKey.isEmpty())
            mapping.instanceId = mapping.paramKey = {};
    }
    return mappings;
}
} // namespace tulo::HostParamState
