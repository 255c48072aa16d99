#pragma once

#include "midi/BindingEngine.h"
#include "midi/ControlRegistry.h"
#include "midi/MidiRouter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace tulo::test
{
/** A control whose value lives in the test, with a log of every value written. */
struct HeldControl
{
    float value = 0.0f;
    std::vector<float> writes;
};

/** The router, registry and binding engine the way the processor joins them, with a clock
    the test moves. Messages go in as host MIDI on port 0 and are handled by `tick`. */
struct BindingFixture
{
    BindingFixture()
    {
        router.prepare (26040.0, 128);
        engine.setClock ([this]
                         { return nowMs; });
        engine.onValueApplied = [this] (ControlAddressId id, float v)
        { applied.push_back ({ id, v }); };
    }

    /** Registers a control ("test", key) over a held value and returns its handle. */
    ControlAddressId addControl (const juce::String& key, ControlKind kind, float minValue, float maxValue, float initial,
                                 int steps = 0, bool velocitySensitive = false, bool resetOnRelease = false)
    {
        auto& held = heldControls[key];
        held = std::make_unique<HeldControl>();
        held->value = initial;
        ControlDescriptor d;
        d.address = ControlAddress::makeNamed ("test", key);
        d.name = key;
        d.kind = kind;
        d.minValue = minValue;
        d.maxValue = maxValue;
        d.steps = steps;
        d.resetOnRelease = resetOnRelease;
        auto* target = held.get();
        d.getValue = [target]
        { return target->value; };
        d.setValue = [target] (float v)
        {
            target->value = v;
            target->writes.push_back (v);
        };
        if (velocitySensitive)
            d.velocitySensitive = []
            { return true; };
        registry.registerControl (d);
        return registry.idForAddress (d.address);
    }

    HeldControl& control (const juce::String& key) { return *heldControls.at (key); }

    void bind (MessageClass cls, int channel, int number, ControlAddressId handle, BindingMode mode, std::uint8_t flags = 0,
               std::uint8_t encoding = 0, int port = 0)
    {
        BindingEntry entry { handle, static_cast<std::uint8_t> (mode), encoding, flags, 1 };
        router.setBinding (cls, channel, number, entry, port);
    }

    /** One block of host MIDI through the router, then one engine tick. */
    void send (std::initializer_list<std::vector<std::uint8_t>> messages)
    {
        juce::MidiBuffer host;
        int position = 0;
        for (const auto& bytes : messages)
            host.addEvent (bytes.data(), (int) bytes.size(), position++);
        router.setClock ({ 0.0, 120.0, 26040.0, 960 });
        router.process (host, 128);
        engine.timerCallback();
    }

    void cc (int number, int value, int channel = 1) { send ({ { (std::uint8_t) (0xB0 | (channel - 1)), (std::uint8_t) number, (std::uint8_t) value } }); }

    MidiRouter router;
    ControlRegistry registry;
    BindingEngine engine { router, registry };
    double nowMs = 1000.0;
    std::vector<std::pair<ControlAddressId, float>> applied;

private:
    std::map<juce::String, std::unique_ptr<HeldControl>> heldControls;
};
} // namespace tulo::test
