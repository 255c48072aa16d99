#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace tulo
{
struct BindingEntry;
/** The families of positional slots on the control surface. */
enum class SurfaceFamily : std::uint8_t
{
    button = 0,
    transport = 1,
    pad = 2,
    fader = 3,
    knob = 4
};

/** The identity of an assignable control: a positional slot of the control surface, whose
    meaning follows the machine's state, or a stable identity (an instance and a parameter
    key) that always names the same control. A plain value. */
struct ControlAddress
{
    enum class Kind : std::uint8_t
    {
        none = 0,
        positionalSlot = 1,
        stableIdentity = 2
    };

    Kind kind = Kind::none;
    SurfaceFamily family = SurfaceFamily::button;
    int slot = -1;
    juce::String instanceId;
    juce::String paramKey;

    static ControlAddress makePositional (SurfaceFamily family, int slot);
    static ControlAddress makeNamed (juce::String instanceId, juce::String paramKey);

    /** The number of slots of a family; 0 for a number outside the families. */
    static int slotCount (SurfaceFamily family) noexcept;
    static juce::String kindName (SurfaceFamily family);

    bool isValid() const noexcept;
    juce::String toString() const;

    bool operator== (const ControlAddress& other) const noexcept;
    bool operator!= (const ControlAddress& other) const noexcept { return ! (*this == other); }
    bool operator<(const ControlAddress& other) const noexcept;
};

/** What kind of control a descriptor describes; MIDI learn picks the binding mode from it. */
enum class ControlKind : std::uint8_t
{
    trigger = 0,
    momentary = 1,
    toggle = 2,
    continuous = 3
};

/** What a registrant hands the control registry: the address, a name, the kind, the range
    and its mapping to and from 0..1, and the callbacks that read and write the value. */
struct ControlDescriptor
{
    ControlAddress address;
    juce::String name;
    ControlKind kind = ControlKind::trigger;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    juce::String unit;
    float skew = 1.0f;
    int steps = 0; // discrete values across the range; 0 continuous
    std::function<void (float)> setValue;
    std::function<float()> getValue;
    std::function<float (float)> fromNormalised;
    std::function<float (float)> toNormalised;
    bool resetOnRelease = false;
    std::function<bool()> velocitySensitive;
    bool acceptsRelative = false;
    ControlAddress companionTarget;

    float fromNormalisedValue (float normalised) const;
    float toNormalisedValue (float value) const;
    float valueFromMidi (int raw, int max, bool invert) const;
    int valueToMidi (float value, int max, bool invert) const;
    float pressValue (int raw, int max) const;
    /** The binding a new assignment to this control starts from: the mode follows the kind. */
    BindingEntry defaultBindingEntry (std::uint32_t handle) const;
};

/** The instance-id vocabulary of stable identities. */
namespace controlIds
{
    juce::String padId (int pad);
    juce::String groupId (int group);
    juce::String effectId (juce::int64 instance);
    juce::String masterId();
    juce::String appId();
} // namespace controlIds
} // namespace tulo
