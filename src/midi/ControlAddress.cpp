/*
 * Identifies controls and converts their values. An address is either a numbered slot on a surface
 * or a pair of instance and parameter names, and its kind decides which fields are checked,
 * compared and printed. A descriptor converts between MIDI numbers, a normalised position from 0
 * to 1 and the control's own units. `valueFromMidi` and `valueToMidi` go through the normalised
 * form, so inversion, skew and custom mappings apply in both directions.
 */
#include "midi/ControlAddress.h"

#include "midi/RoutingSnapshot.h"

#include <cmath>

namespace tulo
{
ControlAddress ControlAddress::makePositional (SurfaceFamily family, int slot)
{
    ControlAddress address;
    address.kind = Kind::positionalSlot;
    address.family = family;
    address.slot = slot;
    return address;
}

ControlAddress ControlAddress::makeNamed (juce::String instanceId, juce::String paramKey)
{
    ControlAddress address;
    address.kind = Kind::stableIdentity;
    address.instanceId = std::move (instanceId);
    address.paramKey = std::move (paramKey);
    return address;
}

// `isValid` accepts slots from 0 up to this count, exclusive: pads run from 0 to 7. A family
// outside the enum gives 0, so none of its slots is valid.
int ControlAddress::slotCount (SurfaceFamily family) noexcept
{
    switch (family)
    {
        case SurfaceFamily::button:
            return 29;
        case SurfaceFamily::transport:
            return 3;
        case SurfaceFamily::pad:
            return 8;
        case SurfaceFamily::fader:
            return 8;
        case SurfaceFamily::knob:
            return 3;
    }
    return 0;
}

juce::String ControlAddress::kindName (SurfaceFamily family)
{
    switch (family)
    {
        case SurfaceFamily::button:
            return "Button";
        case SurfaceFamily::transport:
            return "Transport";
        case SurfaceFamily::pad:
            return "Pad";
        case SurfaceFamily::fader:
            return "Fader";
        case SurfaceFamily::knob:
            return "Knob";
    }
    return "Unknown";
}

bool ControlAddress::isValid() const noexcept
{
    if (kind == Kind::positionalSlot)
        return slot >= 0 && slot < slotCount (family);
    if (kind == Kind::stableIdentity)
        return instanceId.isNotEmpty() && paramKey.isNotEmpty();
    return false;
}

juce::String ControlAddress::toString() const
{
    if (kind == Kind::positionalSlot)
        return kindName (family) + " " + juce::String (slot);
    if (kind == Kind::stableIdentity)
        return instanceId + "/" + paramKey;
    return "<invalid>";
}

// Compares just the fields that belong to the kind; leftovers in the others don't matter. Two
// addresses of neither known kind are equal.
bool ControlAddress::operator== (const ControlAddress& other) const noexcept
{
    if (kind != other.kind)
        return false;
    if (kind == Kind::positionalSlot)
        return family == other.family && slot == other.slot;
    if (kind == Kind::stableIdentity)
        return instanceId == other.instanceId && paramKey == other.paramKey;
    return true;
}

// Orders by kind, then by the same fields `operator==` compares. The two must agree, or a sorted
// container would treat equal addresses as different or merge distinct ones.
bool ControlAddress::operator<(const ControlAddress& other) const noexcept
{
    if (kind != other.kind)
        return kind < other.kind;
    if (kind == Kind::positionalSlot)
        return family != other.family ? family < other.family : slot < other.slot;
    if (kind == Kind::stableIdentity)
    {
        // By character code, case-sensitive.
        const auto byInstance = instanceId.compare (other.instanceId);
        if (byInstance != 0)
            return byInstance < 0;
        return paramKey.compare (other.paramKey) < 0;
    }
    // Neither is less than the other, which matches `operator==` calling them equal.
    return false;
}

//==============================================================================
float ControlDescriptor::fromNormalisedValue (float normalised) const
{
    // Clamped first, so a custom mapping also receives nothing outside 0 to 1.
    auto x = juce::jlimit (0.0f, 1.0f, normalised);
    if (fromNormalised)
        return fromNormalised (x);
    // A skew below 1 gives the low values more travel: with 0.5, position 0.5 becomes 0.25.
    if (skew > 0.0f && skew != 1.0f)
        x = std::pow (x, 1.0f / skew);
    // Snapping comes after the skew, so the steps are evenly spaced in value. With 5 steps, 0.6
    // becomes round(2.4) / 4 = 0.5. A single step is handled apart, as it would divide by zero.
    if (steps > 1)
        x = std::round (static_cast<float> (steps - 1) * x) / static_cast<float> (steps - 1);
    else if (steps == 1)
        x = 0.0f;
    return minValue + (maxValue - minValue) * x;
}

float ControlDescriptor::toNormalisedValue (float value) const
{
    if (toNormalised)
        return juce::jlimit (0.0f, 1.0f, toNormalised (value));
    auto x = 0.0f;
    // An empty range stays at 0 instead of dividing by zero.
    if (std::abs (maxValue - minValue) > 0.0f)
        x = juce::jlimit (0.0f, 1.0f, (value - minValue) / (maxValue - minValue));
    // Undoes the skew of `fromNormalisedValue`: with 0.5, 0.25 goes back to 0.5.
    if (skew > 0.0f && skew != 1.0f)
        x = std::pow (x, skew);
    return x;
}

float ControlDescriptor::valueFromMidi (int raw, int max, bool invert) const
{
    if (max <= 0)
        return minValue;
    auto n = static_cast<float> (juce::jlimit (0, max, raw)) / static_cast<float> (max);
    // Inverts the position before skew and steps, so the travel is mirrored and the control's
    // response curve is kept.
    if (invert)
        n = 1.0f - n;
    return fromNormalisedValue (n);
}

int ControlDescriptor::valueToMidi (float value, int max, bool invert) const
{
    auto n = toNormalisedValue (value);
    if (invert)
        n = 1.0f - n;
    const auto scaled = std::round (n * static_cast<float> (max));
    // Written as a negation so that NaN gives 0 too; casting NaN to int is undefined.
    if (! (scaled >= 0.0f))
        return 0;
    return scaled > static_cast<float> (max) ? max : static_cast<int> (scaled);
}

float ControlDescriptor::pressValue (int raw, int max) const
{
    // Velocity scales linearly, without skew or steps: 64 of 127 in a range of 0 to 1 gives about
    // 0.504. Without velocity, a press of any strength gives the maximum.
    if (velocitySensitive && velocitySensitive() && max > 0)
        return minValue + (maxValue - minValue) * juce::jlimit (0.0f, 1.0f, static_cast<float> (raw) / static_cast<float> (max));
    return maxValue;
}

//==============================================================================
namespace controlIds
{
    // The prefixes keep equal numbers apart: pad 3 is "pad.3" and group 3 is "group.3".
    juce::String padId (int pad) { return "pad." + juce::String (pad); }
    juce::String groupId (int group) { return "group." + juce::String (group); }
    juce::String effectId (juce::int64 instance) { return "fx." + juce::String (instance); }
    juce::String masterId() { return "master"; }
    juce::String appId() { return "app"; }
} // namespace controlIds

BindingEntry ControlDescriptor::defaultBindingEntry (std::uint32_t handle) const
{
    // Stays for any kind not named below, so such a control follows the value directly.
    auto mode = BindingMode::absolute7Bit;
    if (kind == ControlKind::trigger)
        mode = BindingMode::trigger;
    else if (kind == ControlKind::momentary)
        mode = BindingMode::momentary;
    else if (kind == ControlKind::toggle)
        mode = BindingMode::toggle;
    // The mode is stored as a byte, the form the binding engine range-checks and casts back.
    return { handle, static_cast<std::uint8_t> (mode), 0, 0, 1 };
}
} // namespace tulo
