#pragma once

#include "midi/ControlRegistry.h"
#include "processor/HostControlLookup.h"

#include <map>
#include <utility>

namespace tulo::test
{
/** Controls a test registers by identity in a control registry, each holding its own value
    and counting its sets. They replace a control of the same identity for their lifetime. */
struct FakeControls
{
    struct Entry
    {
        float value = 0.0f;
        int sets = 0;
    };

    explicit FakeControls (ControlRegistry& registryToUse) : registry (registryToUse) {}

    ~FakeControls()
    {
        for (const auto& [identity, entry] : entries)
            registry.unregisterControl (ControlAddress::makeNamed (identity.first, identity.second));
    }

    Entry& add (const juce::String& instanceId, const juce::String& key, const juce::String& name,
                HostControlKind kind = HostControlKind::continuous, float minValue = 0.0f, float maxValue = 1.0f)
    {
        auto& entry = entries[{ instanceId, key }];
        entry.value = minValue;
        ControlDescriptor d;
        d.address = ControlAddress::makeNamed (instanceId, key);
        d.name = name;
        d.kind = static_cast<ControlKind> (static_cast<int> (kind)); // the two kinds share their order
        d.minValue = minValue;
        d.maxValue = maxValue;
        d.getValue = [&entry]
        { return entry.value; };
        d.setValue = [&entry] (float v)
        {
            entry.value = v;
            ++entry.sets;
        };
        registry.registerControl (std::move (d));
        return entry;
    }

    void remove (const juce::String& instanceId, const juce::String& key)
    {
        registry.unregisterControl (ControlAddress::makeNamed (instanceId, key));
        entries.erase ({ instanceId, key });
    }

    ControlRegistry& registry;
    std::map<std::pair<juce::String, juce::String>, Entry> entries;
};
} // namespace tulo::test
