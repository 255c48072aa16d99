/*
 * Turns MIDI coordinates into slots of two flat tables, one of routes and one of bindings, and
 * lists the bindings the other way round, by target. Lookups run through bindingKey and
 * routeIndex, which clamp their input, so no port, channel or number can index outside a table.
 * rebuildIndex walks the binding table with the same lookup and fills the map that addressesOf
 * reads; after a change to the bindings the map is stale until it runs again.
 */
#include "midi/RoutingSnapshot.h"

#include <algorithm>

namespace tulo
{
namespace
{
    bool bindsPerNumber (int messageClass) noexcept
    {
        return messageClass == static_cast<int> (MessageClass::note) || messageClass == static_cast<int> (MessageClass::controlChange);
    }
} // namespace

std::uint64_t BindingEntry::toBits() const noexcept
{
    // Each field is widened to 64 bits before its shift; shifting a promoted int by 32 or more
    // would be undefined.
    return static_cast<std::uint64_t> (handle) | static_cast<std::uint64_t> (mode) << 32
           | static_cast<std::uint64_t> (encoding) << 40 | static_cast<std::uint64_t> (flags) << 48
           | static_cast<std::uint64_t> (present) << 56;
}

BindingEntry BindingEntry::fromBits (std::uint64_t bits) noexcept
{
    return { static_cast<ControlAddressId> (bits & 0xFFFFFFFFu), static_cast<std::uint8_t> (bits >> 32),
             static_cast<std::uint8_t> (bits >> 40), static_cast<std::uint8_t> (bits >> 48),
             static_cast<std::uint8_t> (bits >> 56) };
}

int bindingKey (MessageClass messageClass, int channel, int number, int port) noexcept
{
    const auto cls = std::min (static_cast<int> (messageClass), midiPorts::numMessageClasses - 1);
    const auto p = std::clamp (port, 0, midiPorts::numPorts - 1);
    const auto c = std::clamp (channel, 1, midiPorts::numChannels);
    const auto n = bindsPerNumber (cls) ? std::clamp (number, 0, midiPorts::numNumbers - 1) : 0;
    // Control change 7 on channel 2 of port 1 gives 10,240 + 2,048 + 128 + 7 = 12,423.
    return p * RoutingSnapshot::bindingsPerPort + cls * midiPorts::numChannels * midiPorts::numNumbers
           + (c - 1) * midiPorts::numNumbers + n;
}

int RoutingSnapshot::routeIndex (int port, int channel) noexcept
{
    return std::clamp (port, 0, midiPorts::numPorts - 1) * midiPorts::numChannels + std::clamp (channel, 1, midiPorts::numChannels) - 1;
}

RouteEntry RoutingSnapshot::route (int port, int channel) const noexcept
{
    return routes[(size_t) routeIndex (port, channel)];
}

const BindingEntry& RoutingSnapshot::binding (MessageClass messageClass, int channel, int number, int port) const noexcept
{
    return bindings[(size_t) bindingKey (messageClass, channel, number, port)];
}

void RoutingSnapshot::rebuildIndex()
{
    targetIndex.clear();
    for (int port = 0; port < midiPorts::numPorts; ++port)
        for (int cls = 0; cls < midiPorts::numMessageClasses; ++cls)
            for (int channel = 1; channel <= midiPorts::numChannels; ++channel)
            {
                // Classes bound per channel fold every number onto slot 0, so counting to 128
                // would list one binding 128 times.
                const auto numbers = bindsPerNumber (cls) ? midiPorts::numNumbers : 1;
                for (int number = 0; number < numbers; ++number)
                {
                    const auto& entry = binding (static_cast<MessageClass> (cls), channel, number, port);
                    if (entry.handle != 0)
                        targetIndex[entry.handle].push_back ({ port, cls, channel, number });
                }
            }
    indexed = true;
}

const std::vector<BindingAddress>& RoutingSnapshot::addressesOf (ControlAddressId id) const
{
    // A miss also returns a reference, so the empty list has to outlive the call.
    static const std::vector<BindingAddress> none;
    const auto found = targetIndex.find (id);
    return found != targetIndex.end() ? found->second : none;
}
} // namespace tulo
