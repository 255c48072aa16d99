#pragma once

#include "midi/ControlRegistry.h"
#include "processor/HostControlLookup.h"

#include <map>
#include <memory>
#include <vector>

namespace tulo
{
/** The host parameters' view of the control registry: a registered stable identity as a
    control a macro can drive, with the registry's own range law. Each control is translated
    once and kept until the registry changes under its address. Message thread. */
class RegistryControlLookup final : public HostControlLookup, private ControlRegistry::Listener
{
public:
    explicit RegistryControlLookup (ControlRegistry& registry);
    ~RegistryControlLookup() override;

    const HostControl* findControl (const juce::String& instanceId, const juce::String& paramKey) override;

private:
    struct Entry
    {
        ControlDescriptor descriptor;
        HostControl control;
    };

    void controlRegistered (const ControlAddress& address) override { forget (address); }
    void controlUnregistered (const ControlAddress& address) override { forget (address); }
    void positionalTargetsChanged() override {}
    void forget (const ControlAddress& address);

    ControlRegistry& registry;
    std::map<ControlAddress, std::unique_ptr<Entry>> entries;
    // A control dropped while a caller still holds it (its setter may re-register controls)
    // lives until the next lookup.
    std::vector<std::unique_ptr<Entry>> dropped;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegistryControlLookup)
};
} // namespace tulo
