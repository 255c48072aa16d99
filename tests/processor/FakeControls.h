#pragma once

#include "processor/HostControlLookup.h"

#include <map>
#include <utility>

namespace tulo::test
{
/** Controls a test registers by identity, each holding its own value and counting its sets. */
struct FakeControls : HostControlLookup
{
    struct Entry
    {
        HostControl control;
        float value = 0.0f;
        int sets = 0;
    };

    Entry& add (const juce::String& instanceId, const juce::String& key, const juce::String& name,
                HostControlKind kind = HostControlKind::continuous, float minValue = 0.0f, float maxValue = 1.0f)
    {
        auto& entry = entries[{ instanceId, key }];
        entry.control.name = name;
        entry.control.kind = kind;
        entry.control.minValue = minValue;
        entry.control.maxValue = maxValue;
        entry.value = minValue;
        entry.control.getValue = [&entry]
        { return entry.value; };
        entry.control.setValue = [&entry] (float v)
        {
            entry.value = v;
            ++entry.sets;
        };
        return entry;
    }

    void remove (const juce::String& instanceId, const juce::String& key) { entries.erase ({ instanceId, key }); }

    const HostControl* findControl (const juce::String& instanceId, const juce::String& key) override
    {
        const auto found = entries.find ({ instanceId, key });
        return found == entries.end() ? nullptr : &found->second.control;
    }

    std::map<std::pair<juce::String, juce::String>, Entry> entries;
};
} // namespace tulo::test
