#include "midi/ControlRegistration.h"

#include <utility>

namespace tulo
{
ControlRegistration::~ControlRegistration()
{
    detach();
}

void ControlRegistration::attach (ControlRegistry* newRegistry, std::vector<ControlDescriptor> descriptors)
{
    detach();
    registry = newRegistry;
    if (registry == nullptr)
        return;

    for (auto& descriptor : descriptors)
    {
        const auto address = descriptor.address;
        // The registry replaces a control already at the address: that one belongs to
        // another owner (or came earlier in this list), and keeping the address here would
        // let detach take the other owner's control away.
        if (registry->findByStableIdentity (address) != nullptr)
            continue;
        if (registry->registerControl (std::move (descriptor)))
            addresses.push_back (address);
    }
}

void ControlRegistration::detach()
{
    // Cleared before unregistering, so a listener that re-enters sees nothing left to remove.
    auto* const from = std::exchange (registry, nullptr);
    const auto taken = std::exchange (addresses, {});
    if (from != nullptr)
        for (const auto& address : taken)
            from->unregisterControl (address);
}
} // namespace tulo
