/*
 * Builds the MIDI-assignable controls of the mixer desk as lists of descriptors and hands each
 * list to a ControlRegistration in one go. One registrar describes the buttons of fixed channels,
 * whose callbacks run through the hooks. The other describes desk positions, whose callbacks
 * resolve the channel shown there, look up that channel's own control in the registry and forward
 * to it. A positional control therefore keeps no state and does nothing while its position is
 * empty or the channel's control is not registered. The callbacks copy the hooks and the resolver
 * but hold the registry by reference.
 */
#include "ui/mixer/DeskControlTargets.h"

#include "state/MachineCounts.h"

#include <vector>

namespace tulo
{
namespace
{
    using assignTargets::DeskButton;
    using Tier = assignTargets::DeskTier;
    using Hooks = DeskButtonRegistrar::Hooks;

    juce::String channelName (Tier tier, int index)
    {
        // Pad indices start at 0 and group indices at 1, so pad 0 reads "Pad 1" and group 1 reads
        // "Group 1".
        return tier == Tier::pad ? "Pad " + juce::String (index + 1) : "Group " + juce::String (index);
    }

    ControlDescriptor muteSolo (Tier tier, int index, bool isMute, const Hooks& hooks)
    {
        ControlDescriptor d;
        d.address = assignTargets::stripButtonTarget (tier, index, isMute ? DeskButton::mute : DeskButton::solo);
        d.name = channelName (tier, index) + (isMute ? " Mute" : " Solo");
        d.kind = ControlKind::toggle;
        d.getValue = [isOn = hooks.isOn, tier, index, isMute]
        { return isOn (tier, index, isMute) ? 1.0f : 0.0f; };
        d.setValue = [hooks, tier, index, isMute] (float value)
        {
            // Exactly 0.5 still counts as off.
            const auto wanted = value > 0.5f;
            // A controller may repeat the state the channel already has. Without this test the
            // toggle fallback below would turn a second "on" into "off".
            if (hooks.isOn (tier, index, isMute) == wanted)
                return;
            if (hooks.setOn)
                hooks.setOn (tier, index, isMute, wanted);
            else
                hooks.toggle (tier, index, isMute);
        };
        return d;
    }

    ControlDescriptor groupStep (int pad, int delta, const Hooks& hooks)
    {
        ControlDescriptor d;
        d.address = assignTargets::stripButtonTarget (Tier::pad, pad, delta < 0 ? DeskButton::groupDown : DeskButton::groupUp);
        d.name = "Pad " + juce::String (pad + 1) + (delta < 0 ? " Group Down" : " Group Up");
        d.kind = ControlKind::trigger;
        d.getValue = []
        { return 0.0f; };
        d.setValue = [stepGroup = hooks.stepGroup, pad, delta] (float value)
        {
            if (value > 0.0f) // a release does nothing
                stepGroup (pad, delta);
        };
        return d;
    }

    /** The control of the channel the slot shows now, looked up afresh on every call. */
    template <typename AddressOf>
    const ControlDescriptor* controlUnder (const ControlRegistry& registry, const DeskSlotRegistrar::Resolver& resolver, int slot,
                                           AddressOf&& addressOf)
    {
        // Placeholders for the resolver's out parameters, not used unless it returns true.
        auto tier = Tier::pad;
        auto index = -1;
        if (! resolver || ! resolver (slot, tier, index))
            return nullptr;
        // A tier without this control ends in null one way or the other: by an invalid address or
        // by a lookup that finds nothing. Callers take null as nothing to do.
        const auto address = addressOf (tier, index);
        return address.isValid() ? registry.findByStableIdentity (address) : nullptr;
    }

    int scopeOf (Tier tier) noexcept { return tier == Tier::group ? 1 : 0; }
} // namespace

void DeskButtonRegistrar::attach (ControlRegistry& registry, Hooks hooks)
{
    // Mute and solo need both hooks: isOn is called untested on reads and writes, and toggle is
    // the fallback when setOn is unset.
    const auto buttons = hooks.isOn && hooks.toggle;
    std::vector<ControlDescriptor> descriptors;
    // 32 pads with four buttons and 32 groups with two make 128 + 64 = 192 entries; a longer list
    // would just reallocate.
    descriptors.reserve (192);
    for (int pad = 0; pad < numPads; ++pad)
    {
        if (buttons)
        {
            descriptors.push_back (muteSolo (Tier::pad, pad, true, hooks));
            descriptors.push_back (muteSolo (Tier::pad, pad, false, hooks));
        }
        if (hooks.stepGroup)
        {
            descriptors.push_back (groupStep (pad, -1, hooks));
            descriptors.push_back (groupStep (pad, +1, hooks));
        }
    }
    // Groups count from 1 to numGroups inclusive and get no step buttons, because stepGroup takes
    // a pad.
    if (buttons)
        for (int group = 1; group <= numGroups; ++group)
        {
            descriptors.push_back (muteSolo (Tier::group, group, true, hooks));
            descriptors.push_back (muteSolo (Tier::group, group, false, hooks));
        }
    registration.attach (&registry, std::move (descriptors));
}

void DeskSlotRegistrar::attach (ControlRegistry& registry, Resolver resolver)
{
    std::vector<ControlDescriptor> descriptors;
    descriptors.reserve (static_cast<size_t> (assignTargets::numDeskSlots * (numStripParamKinds + assignTargets::numDeskButtons)));
    for (int slot = 0; slot < assignTargets::numDeskSlots; ++slot)
    {
        const auto prefix = "Mixer Strip " + juce::String (slot + 1) + " ";
        for (int number = 0; number < numStripParamKinds; ++number)
        {
            const auto field = static_cast<StripField> (number);
            // Captures the field alone; tier and index arrive with each call, so the same slot can
            // address a pad now and a group later.
            const auto addressOf = [field] (Tier tier, int index)
            { return assignTargets::stripTarget (scopeOf (tier), index, field); };

            ControlDescriptor d;
            d.address = assignTargets::deskParamTarget (slot, field);
            d.name = prefix + assignTargets::fieldLabel (field);
            d.kind = ControlKind::continuous;
            d.defaultValue = 0.5f;
            // The slot's value is normalised; the channel's own control maps it to its range.
            d.setValue = [&registry, resolver, slot, addressOf] (float value)
            {
                if (const auto* control = controlUnder (registry, resolver, slot, addressOf); control != nullptr && control->setValue)
                    control->setValue (control->fromNormalisedValue (value));
            };
            d.getValue = [&registry, resolver, slot, addressOf]
            {
                // Reads go the other way, from the channel's own range back to 0..1, and an empty
                // slot reads 0.
                if (const auto* control = controlUnder (registry, resolver, slot, addressOf); control != nullptr && control->getValue)
                    return control->toNormalisedValue (control->getValue());
                return 0.0f;
            };
            descriptors.push_back (std::move (d));
        }
        for (int number = 0; number < assignTargets::numDeskButtons; ++number)
        {
            const auto button = static_cast<DeskButton> (number);
            const auto addressOf = [button] (Tier tier, int index)
            { return assignTargets::stripButtonTarget (tier, index, button); };

            ControlDescriptor d;
            d.address = assignTargets::deskButtonTarget (slot, button);
            d.name = prefix + assignTargets::buttonLabel (button);
            // Mute and solo have a state to report; the two group steps fire once per press.
            d.kind = button == DeskButton::mute || button == DeskButton::solo ? ControlKind::toggle : ControlKind::trigger;
            d.setValue = [&registry, resolver, slot, addressOf] (float value)
            {
                // Button values pass through unscaled, since the channel's own callback applies
                // its threshold: above 0.5 for mute and solo, above 0 for a step.
                if (const auto* control = controlUnder (registry, resolver, slot, addressOf); control != nullptr && control->setValue)
                    control->setValue (value);
            };
            d.getValue = [&registry, resolver, slot, addressOf]
            {
                if (const auto* control = controlUnder (registry, resolver, slot, addressOf); control != nullptr && control->getValue)
                    return control->getValue();
                return 0.0f;
            };
            descriptors.push_back (std::move (d));
        }
    }
    registration.attach (&registry, std::move (descriptors));
}
} // namespace tulo
