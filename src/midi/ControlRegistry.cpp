/*
 * Keeps the control descriptors in a map ordered by address and finds them by address or by
 * handle. A positional address goes through the slot map to a stable identity and from there to a
 * descriptor, while a stable one is looked up directly. The address-to-id map and the address
 * vector must agree, since an id is the vector index plus one. Changes are stored first and
 * announced afterwards, so a listener that queries the registry from its callback sees the new
 * state.
 */
#include "midi/ControlRegistry.h"

#include <algorithm>

namespace tulo
{
// Runs over a copy, because a callback may add or remove listeners and so invalidate iterators
// into the live vector. A listener added during a round is first called in the next one.
template <typename Call>
void ControlRegistry::notify (Call&& call)
{
    // A listener removed by an earlier callback of this notification is skipped.
    const auto snapshot = listeners;
    for (auto* listener : snapshot)
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            call (*listener);
}

bool ControlRegistry::registerControl (ControlDescriptor descriptor)
{
    if (! descriptor.address.isValid())
        return false;

    // Copied before the move, which hands the descriptor's own address over to the map.
    const auto address = descriptor.address;
    controls.insert_or_assign (address, std::move (descriptor));
    notify ([&address] (Listener& listener)
            { listener.controlRegistered (address); });
    return true;
}

void ControlRegistry::unregisterControl (const ControlAddress& address)
{
    const auto found = controls.find (address);
    if (found == controls.end())
        return;

    // The key is copied before the erase destroys it, so listeners get a living address even if
    // the caller passed a reference into this map. The handle stays, and finds the control again
    // once it is registered anew.
    const auto removed = found->first;
    controls.erase (found);
    notify ([&removed] (Listener& listener)
            { listener.controlUnregistered (removed); });
}

bool ControlRegistry::setPositionalTargets (const std::vector<std::pair<ControlAddress, ControlAddress>>& pairs)
{
    auto result = true;
    std::map<ControlAddress, ControlAddress> next;
    for (const auto& [positional, stable] : pairs)
    {
        if (positional.kind != ControlAddress::Kind::positionalSlot || ! positional.isValid()
            || stable.kind != ControlAddress::Kind::stableIdentity || ! stable.isValid())
        {
            result = false;
            continue;
        }
        // For a repeated slot the later pair wins and the result turns false, though the map is
        // still taken over.
        if (! next.insert_or_assign (positional, stable).second)
            result = false;
    }

    // When every pair was refused the old map stays; an empty list, by contrast, clears it.
    if (next.empty() && ! pairs.empty())
        return false;

    // Both maps are sorted alike, so equal ones match entry by entry. The size test comes first to
    // keep std::equal within slotMap.
    const auto same = next.size() == slotMap.size()
                      && std::equal (next.begin(), next.end(), slotMap.begin(), [] (const auto& a, const auto& b)
                                     { return a.first == b.first && a.second == b.second; });
    if (same)
        return result;

    slotMap = std::move (next);
    notify ([] (Listener& listener)
            { listener.positionalTargetsChanged(); });
    return result;
}

ControlAddress ControlRegistry::resolveAddress (const ControlAddress& positional) const
{
    const auto found = slotMap.find (positional);
    return found != slotMap.end() ? found->second : ControlAddress {};
}

const ControlDescriptor* ControlRegistry::findControl (const ControlAddress& address) const
{
    if (address.kind == ControlAddress::Kind::positionalSlot)
    {
        const auto target = resolveAddress (address);
        return target.kind == ControlAddress::Kind::stableIdentity ? findByStableIdentity (target) : nullptr;
    }
    if (address.kind == ControlAddress::Kind::stableIdentity)
        return findByStableIdentity (address);
    return nullptr;
}

const ControlDescriptor* ControlRegistry::findByStableIdentity (const ControlAddress& address) const
{
    const auto found = controls.find (address);
    return found != controls.end() ? &found->second : nullptr;
}

ControlAddressId ControlRegistry::idForAddress (const ControlAddress& address)
{
    if (! address.isValid())
        return 0;
    if (const auto found = handles.find (address); found != handles.end())
        return found->second;

    addresses.push_back (address);
    // Taken after the push, so the first address gets 1 and 0 stays free for none.
    const auto id = static_cast<ControlAddressId> (addresses.size());
    handles.emplace (address, id);
    return id;
}

ControlAddressId ControlRegistry::findIdForAddress (const ControlAddress& address) const
{
    const auto found = handles.find (address);
    return found != handles.end() ? found->second : 0;
}

const ControlDescriptor* ControlRegistry::controlForId (ControlAddressId id) const
{
    if (id == 0 || id > addresses.size())
        return nullptr;
    // Resolved at each call, so the handle of a positional slot follows the current slot map.
    return findControl (addresses[id - 1]);
}

ControlAddress ControlRegistry::addressForId (ControlAddressId id) const
{
    if (id == 0 || id > addresses.size())
        return {};
    return addresses[id - 1];
}

std::vector<ControlDescriptor> ControlRegistry::allControls() const
{
    std::vector<ControlDescriptor> all;
    all.reserve (controls.size());
    for (const auto& [address, descriptor] : controls)
        all.push_back (descriptor);
    return all;
}

void ControlRegistry::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void ControlRegistry::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}
} // namespace tulo
