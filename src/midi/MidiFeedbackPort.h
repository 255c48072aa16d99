#pragma once

#include "midi/ControlRegistry.h"
#include "midi/RoutingSnapshot.h"

#include <juce_events/juce_events.h>

#include <map>
#include <unordered_map>
#include <vector>

namespace tulo
{
class MidiOutputPort;
class MidiRouter;

/** The light value of an Akai APC mini for a colour name; 127 for every other device. */
std::uint8_t apcLedVelocity (const juce::String& deviceName, const juce::String& colourName);

/** Sends the state of bound controls back to the controller that drives them: in backlight
    mode every button-like control bound by a note or controller number gets its light, and
    every changed continuous control (toggles too, outside backlight mode) is sent in the form
    of its binding, served in rotation by handle, at most 11 messages a pass. Messages go out
    through the output port's immediate send, so only a device port delivers them.

    Message thread only. */
class MidiFeedbackPort final : private juce::Timer
{
public:
    static constexpr int budgetPerPass = 11;
    static constexpr int passIntervalMs = 30;

    MidiFeedbackPort (MidiRouter& router, ControlRegistry& registry, MidiOutputPort& port);
    ~MidiFeedbackPort() override;

    /** One pass: lights first, then changed values, within the budget. */
    void runPass();

    /** "midiBacklightMappedButtons": a change reconciles the lights at once. */
    void setBacklightMode (bool on);
    bool isBacklightMode() const noexcept { return backlight; }

    /** The velocity that switches a note light on; a new one sends every light again. */
    void setLightValue (std::uint8_t value);
    std::uint8_t getLightValue() const noexcept { return lightValue; }

    /** The binding engine's applied value: a value that came from the controller is not echoed. */
    void rememberValue (ControlAddressId handle, float value);

    int getSentCount() const noexcept { return sentCount; }
    int getDeferredCount() const noexcept { return deferredCount; }
    int getLitCount() const noexcept { return static_cast<int> (lit.size()); }

private:
    struct Light
    {
        BindingAddress address;
        ControlAddressId handle = 0;
    };

    struct Changed
    {
        ControlAddressId handle = 0;
        float value = 0.0f;
        const std::vector<BindingAddress>* addresses = nullptr;
        const ControlDescriptor* descriptor = nullptr;
    };

    struct Message
    {
        std::uint8_t status = 0, data1 = 0, data2 = 0;
    };

    void timerCallback() override { runPass(); }
    void reconcileLights (const RoutingSnapshot& snapshot, int& budget);
    /** The messages of one control's bindings into `out`. */
    void messagesFor (const RoutingSnapshot& snapshot, const Changed& entry, std::vector<Message>& out) const;

    MidiRouter& router;
    ControlRegistry& registry;
    MidiOutputPort& port;

    std::unordered_map<ControlAddressId, float> valueCache;
    std::vector<Changed> changed;
    std::vector<Message> scratch;
    ControlAddressId cursor = 0;
    bool backlight = false;
    std::uint8_t lightValue = 127;
    // Ordered by binding key, so that lights go on in binding order.
    std::map<std::int64_t, Light> lit;
    std::map<std::int64_t, Light> wanted;
    int sentCount = 0;
    int deferredCount = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiFeedbackPort)
};
} // namespace tulo
