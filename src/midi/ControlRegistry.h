#pragma once

#include "midi/ControlAddress.h"

#include <map>
#include <utility>
#include <vector>

namespace tulo
{
/** A compact handle for an address; 0 means none. Handles are never reused. */
using ControlAddressId = std::uint32_t;

/** The one directory of assignable controls, with the positional slot map of the control
    surface and the handles that bindings store. Message thread only, without locks. */
class ControlRegistry
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void controlRegistered (const ControlAddress& address) = 0;
        virtual void controlUnregistered (const ControlAddress& address) = 0;
        virtual void positionalTargetsChanged() = 0;
    };

    /** Stores the descriptor under its address, replacing one already there; false for an
        invalid address. */
    bool registerControl (ControlDescriptor descriptor);
    void unregisterControl (const ControlAddress& address);

    /** Replaces the slot map; false when some pair was refused or overwritten. */
    bool setPositionalTargets (const std::vector<std::pair<ControlAddress, ControlAddress>>& pairs);

    ControlAddress resolveAddress (const ControlAddress& positional) const;

    /** Positional addresses resolve through the slot map; pointers stay valid until the next
        change of the registry. */
    const ControlDescriptor* findControl (const ControlAddress& address) const;
    const ControlDescriptor* findByStableIdentity (const ControlAddress& address) const;

    ControlAddressId idForAddress (const ControlAddress& address);
    /** The id the address was given, 0 when it has none yet (nothing is interned). */
    ControlAddressId findIdForAddress (const ControlAddress& address) const;
    const ControlDescriptor* controlForId (ControlAddressId id) const;
    ControlAddress addressForId (ControlAddressId id) const;

    std::vector<ControlDescriptor> allControls() const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    template <typename Call>
    void notify (Call&& call);

    std::map<ControlAddress, ControlDescriptor> controls;
    std::map<ControlAddress, ControlAddress> slotMap;
    std::map<ControlAddress, ControlAddressId> handles;
    std::vector<ControlAddress> addresses;
    std::vector<Listener*> listeners;
};
} // namespace tulo
