#pragma once

#include "midi/ControlRegistry.h"

#include <vector>

namespace tulo
{
/** The controls one owner has put into a registry, taken out again when the owner detaches or
    goes away, so no descriptor outlives the callbacks it captured. Message thread only. */
class ControlRegistration
{
public:
    ControlRegistration() = default;
    ~ControlRegistration();

    /** Detaches first, then registers each descriptor and keeps the addresses accepted; an
        address already in the registry (another owner's, or an earlier one of the list) is
        left as it is and not kept. A null registry registers nothing. The registry must outlive this registration or be
        detached from before it goes. */
    void attach (ControlRegistry* registry, std::vector<ControlDescriptor> descriptors);
    void detach();

    const std::vector<ControlAddress>& registeredAddresses() const noexcept { return addresses; }

private:
    ControlRegistry* registry = nullptr;
    std::vector<ControlAddress> addresses;

    JUCE_DECLARE_NON_COPYABLE (ControlRegistration)
};
} // namespace tulo
