#pragma once

#include "midi/ControlRegistration.h"
#include "ui/mixer/AssignTargets.h"

#include <functional>

namespace tulo
{
/** The channel buttons as assignable controls: mute and solo of every pad and group, group
    down and up of every pad, registered whatever the desk shows. What a control does goes
    through the hooks, which reach the machine view at each call; a control whose hooks are
    unset is not registered. Message thread only. */
class DeskButtonRegistrar
{
public:
    using Tier = assignTargets::DeskTier;

    struct Hooks
    {
        std::function<bool (Tier tier, int index, bool isMute)> isOn;
        std::function<void (Tier tier, int index, bool isMute)> toggle;
        /** Drives the channel to `on`. Without it a change of state toggles, which for a
            partly soloed group means soloing every pad when the controller asked for off. */
        std::function<void (Tier tier, int index, bool isMute, bool on)> setOn;
        std::function<void (int pad, int delta)> stepGroup;
    };

    void attach (ControlRegistry& registry, Hooks hooks);
    void detach() { registration.detach(); }

    const ControlRegistration& getRegistration() const noexcept { return registration; }

private:
    ControlRegistration registration;
};

/** The desk's 32 positional slots ("desk.0" .. "desk.31"), each with the seven strip fields
    and the four buttons, acting on whatever channel the desk shows at that position. Every
    call asks the resolver for the channel and the registry for its control, so a mapping to
    slot 3 follows bank switches and scrolling. Message thread only. */
class DeskSlotRegistrar
{
public:
    /** The channel at a slot (never the master); false while the slot shows none. */
    using Resolver = std::function<bool (int slot, assignTargets::DeskTier& tier, int& index)>;

    /** The registry must outlive the attachment. */
    void attach (ControlRegistry& registry, Resolver resolver);
    void detach() { registration.detach(); }

    const ControlRegistration& getRegistration() const noexcept { return registration; }

private:
    ControlRegistration registration;
};
} // namespace tulo
