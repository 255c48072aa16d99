/*
 * Builds control addresses from plain numbers and enums, mostly by pairing an instance id (pad,
 * group, master, desk slot, effect) with a key. The button and field keys come from shared
 * helpers, so mute has the same key under a desk slot, a pad or a group. No state is kept between
 * calls; `padAssignTarget` alone reads live state, through the controller's registry.
 */
#include "ui/mixer/AssignTargets.h"

#include "edit/MidiAssignController.h"
#include "edit/MixerStripCommands.h"
#include "midi/ControlRegistry.h"
#include "state/Identifiers.h"

namespace tulo::assignTargets
{
namespace
{
    bool isDeskSlot (int slot) noexcept { return slot >= 0 && slot < numDeskSlots; }

    int fieldNumber (StripField field) noexcept { return static_cast<int> (field); }
} // namespace

juce::String buttonKey (DeskButton button)
{
    switch (button)
    {
        case DeskButton::mute: return "mute";
        case DeskButton::solo: return "solo";
        case DeskButton::groupDown: return "groupDown";
        case DeskButton::groupUp: return "groupUp";
    }
    // Reached only by a value cast from a number outside the enum; the key is then empty.
    return {};
}

juce::String buttonLabel (DeskButton button)
{
    switch (button)
    {
        case DeskButton::mute: return "Mute";
        case DeskButton::solo: return "Solo";
        case DeskButton::groupDown: return "Group Down";
        case DeskButton::groupUp: return "Group Up";
    }
    return {};
}

juce::String fieldKey (StripField field) { return stripParamId (fieldNumber (field)).toString(); }

juce::String fieldLabel (StripField field)
{
    // The order must follow the numbering of `StripField`, which indexes this table directly. If
    // `numStripParamKinds` exceeded the seven labels, the extra entries would be null pointers.
    static const char* const labels[numStripParamKinds] = { "Gain", "EQ Hi", "EQ Hi-Mid", "EQ Lo-Mid", "EQ Low", "Comp", "Fader" };
    const auto number = fieldNumber (field);
    return number >= 0 && number < numStripParamKinds ? labels[number] : labels[0];
}

juce::String deskInstanceId (int slot) { return "desk." + juce::String (slot); }

ControlAddress deskButtonTarget (int slot, DeskButton button)
{
    // Slot 31 gives an address under "desk.31"; slots -1 and 32 give the empty address.
    return isDeskSlot (slot) ? ControlAddress::makeNamed (deskInstanceId (slot), buttonKey (button)) : ControlAddress {};
}

ControlAddress deskParamTarget (int slot, StripField field)
{
    return isDeskSlot (slot) ? ControlAddress::makeNamed (deskInstanceId (slot), fieldKey (field)) : ControlAddress {};
}

// Master ignores `index`; for pads and groups it goes to the id helper without a range check here.
ControlAddress stripParamTarget (int scope, int index, StripField field)
{
    juce::String instance;
    switch (scope)
    {
        case StripParamCommand::pad: instance = controlIds::padId (index); break;
        case StripParamCommand::group: instance = controlIds::groupId (index); break;
        case StripParamCommand::master: instance = controlIds::masterId(); break;
        default: break;
    }
    return ControlAddress::makeNamed (instance, fieldKey (field));
}

ControlAddress stripTarget (int scope, int index, StripField field)
{
    // Only gain is diverted: a pad's fader or EQ still takes its key from `fieldKey`.
    if (scope == StripParamCommand::pad && field == StripField::gain)
        return padVolumeTarget (index);
    return stripParamTarget (scope, index, field);
}

ControlAddress stripButtonTarget (DeskTier tier, int index, DeskButton button)
{
    if (tier == DeskTier::pad)
        return ControlAddress::makeNamed (controlIds::padId (index), buttonKey (button));
    // The group tier has no address for the two group-step buttons, so these fall through to the
    // empty address.
    if (tier == DeskTier::group && (button == DeskButton::mute || button == DeskButton::solo))
        return ControlAddress::makeNamed (controlIds::groupId (index), buttonKey (button));
    return {};
}

ControlAddress padVolumeTarget (int pad) { return ControlAddress::makeNamed (controlIds::padId (pad), ids::volume.toString()); }

// `padAssignTarget` compares this address with what a slot resolves to, so a changed key would
// make that match fail.
ControlAddress padTriggerTarget (int pad) { return ControlAddress::makeNamed (controlIds::padId (pad), "pad"); }

ControlAddress runStopTarget() { return ControlAddress::makeNamed (controlIds::appId(), "runStop"); }

ControlAddress effectParamTarget (juce::int64 effectInstanceId, const juce::String& paramKey)
{
    return paramKey.isEmpty() ? ControlAddress {} : ControlAddress::makeNamed (controlIds::effectId (effectInstanceId), paramKey);
}

ControlAddress padSlotTarget (int slot) { return ControlAddress::makePositional (SurfaceFamily::pad, slot); }

ControlAddress padAssignTarget (const MidiAssignController* controller, int slot, int pad)
{
    const auto positional = padSlotTarget (slot);
    if (controller == nullptr)
        return positional;
    const auto& registry = controller->getRegistry();
    if (registry.findControl (positional) == nullptr)
        return positional;

    // Bound through the slot only while the slot drives this pad: a pad of another bank
    // would otherwise be learnt as whatever pad the slot happens to play.
    const auto stable = padTriggerTarget (pad);
    const auto resolved = registry.resolveAddress (positional);
    // With pad 19 on slot 3, the slot address is returned only if slot 3 resolves to pad 19's
    // trigger; if it resolves to pad 3 or to nothing valid, pad 19's own address is used.
    return resolved.isValid() && resolved == stable ? positional : stable;
}
} // namespace tulo::assignTargets
