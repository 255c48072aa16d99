/*
 * Translates a registry descriptor into a `HostControl` on the first lookup of its address and
 * answers later lookups from a map. Registry notifications evict the address through `forget`,
 * which parks the entry instead of deleting it, so a pointer handed out by `findControl` outlives
 * the eviction until the next `findControl` call.
 */
#include "processor/RegistryControlLookup.h"

namespace tulo
{
namespace
{
    // A value outside the listed kinds also ends up as continuous.
    HostControlKind hostKindOf (ControlKind kind)
    {
        switch (kind)
        {
            case ControlKind::trigger: return HostControlKind::trigger;
            case ControlKind::momentary: return HostControlKind::momentary;
            case ControlKind::toggle: return HostControlKind::toggle;
            case ControlKind::continuous: break;
        }
        return HostControlKind::continuous;
    }
} // namespace

RegistryControlLookup::RegistryControlLookup (ControlRegistry& registryToUse) : registry (registryToUse)
{
    registry.addListener (this);
}

RegistryControlLookup::~RegistryControlLookup()
{
    registry.removeListener (this);
}

void RegistryControlLookup::forget (const ControlAddress& address)
{
    const auto found = entries.find (address);
    if (found == entries.end())
        return;
    // Only the owning pointer moves; the entry stays at its heap address, so outstanding pointers
    // and the `law` captured by its lambdas remain valid.
    dropped.push_back (std::move (found->second));
    entries.erase (found);
}

const HostControl* RegistryControlLookup::findControl (const juce::String& instanceId, const juce::String& paramKey)
{
    dropped.clear();

    const auto address = ControlAddress::makeNamed (instanceId, paramKey);
    if (! address.isValid())
        return nullptr;
    if (const auto found = entries.find (address); found != entries.end())
        return &found->second->control;

    // A miss is not stored, so a control registered later is found by the next call.
    const auto* descriptor = registry.findByStableIdentity (address);
    if (descriptor == nullptr)
        return nullptr;

    auto entry = std::make_unique<Entry>();
    entry->descriptor = *descriptor;
    const auto* law = &entry->descriptor;
    auto& control = entry->control;
    control.name = law->name;
    control.kind = hostKindOf (law->kind);
    control.minValue = law->minValue;
    control.maxValue = law->maxValue;
    control.defaultValue = law->defaultValue;
    control.skew = law->skew;
    control.setValue = law->setValue;
    control.getValue = law->getValue;
    // The registry's law, steps included, so that a macro lands on the values MIDI does.
    control.toNormalised = [law] (float value)
    { return law->toNormalisedValue (value); };
    control.fromNormalised = [law] (float normalised)
    { return law->fromNormalisedValue (normalised); };

    // Taken before `entry` is moved into the map, and still valid afterwards.
    const auto* result = &control;
    entries.emplace (address, std::move (entry));
    return result;
}
} // namespace tulo
