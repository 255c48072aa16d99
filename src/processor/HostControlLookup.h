#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>

namespace tulo
{
/** How a control reacts to a value. */
enum class HostControlKind
{
    trigger,
    momentary,
    toggle,
    continuous
};

/** A control a host parameter can drive, found by its stable identity (instance id and
    parameter key). */
struct HostControl
{
    juce::String name;
    HostControlKind kind = HostControlKind::continuous;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    float skew = 1.0f;
    std::function<void (float)> setValue;
    std::function<float()> getValue;
    // Optional: the control's own law between its range and 0..1.
    std::function<float (float)> toNormalised;
    std::function<float (float)> fromNormalised;

    bool qualifies() const { return setValue != nullptr && getValue != nullptr; }

    float normalise (float v) const
    {
        if (toNormalised)
            return juce::jlimit (0.0f, 1.0f, toNormalised (v));
        if (maxValue <= minValue)
            return 0.0f;
        const auto linear = juce::jlimit (0.0f, 1.0f, (v - minValue) / (maxValue - minValue));
        return skew > 0.0f && skew != 1.0f ? std::pow (linear, skew) : linear;
    }

    float denormalise (float n) const
    {
        const auto x = juce::jlimit (0.0f, 1.0f, n);
        if (fromNormalised)
            return fromNormalised (x);
        const auto linear = skew > 0.0f && skew != 1.0f ? std::pow (x, 1.0f / skew) : x;
        return minValue + linear * (maxValue - minValue);
    }
};

/** Where the host-parameter bridge finds the controls its slots drive; the control registry
    fills it. Message thread. */
class HostControlLookup
{
public:
    virtual ~HostControlLookup() = default;
    /** The registered control of that identity, or null; valid until the next call. */
    virtual const HostControl* findControl (const juce::String& instanceId, const juce::String& paramKey) = 0;
};
} // namespace tulo
