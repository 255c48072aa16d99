/*
 * Tests the addresses that name controls, the mapping between normalised and real values, and the
 * registry that ties them together. An address leads to a descriptor either directly, through a
 * lasting numeric handle, or through a map from surface slots to named controls. Getters with
 * fixed values show which descriptor a lookup found, and a listener that logs text shows which
 * notifications were sent and in what order.
 */
#include "midi/ControlRegistry.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;

// The fixed `value` marks the descriptor, so a test can see which of two registrations a lookup
// returns.
ControlDescriptor named (const char* instance, const char* key, float value = 0.0f)
{
    ControlDescriptor descriptor;
    descriptor.address = ControlAddress::makeNamed (instance, key);
    descriptor.getValue = [value]
    { return value; };
    return descriptor;
}

// Writes notifications as text in the order they arrive, so that one comparison covers their kind,
// their address, their order and the absence of extra ones.
struct Log : ControlRegistry::Listener
{
    void controlRegistered (const ControlAddress& a) override { events.add ("+" + a.toString()); }
    void controlUnregistered (const ControlAddress& a) override { events.add ("-" + a.toString()); }
    void positionalTargetsChanged() override { events.add ("slots"); }
    juce::StringArray events;
};

TEST (ControlAddress, ValidityOrderAndText)
{
    // Slot indices count from 0, and each family has its own limit: pad 8 is already out of range
    // while button 28 is still inside.
    EXPECT_FALSE (ControlAddress::makePositional (SurfaceFamily::pad, 8).isValid());
    EXPECT_TRUE (ControlAddress::makePositional (SurfaceFamily::button, 28).isValid());
    EXPECT_FALSE (ControlAddress::makePositional (static_cast<SurfaceFamily> (5), 0).isValid());
    EXPECT_FALSE (ControlAddress::makeNamed ("pad.1", "").isValid());
    EXPECT_FALSE (ControlAddress().isValid());
    EXPECT_EQ (ControlAddress().toString(), "<invalid>");
    EXPECT_EQ (ControlAddress::makePositional (SurfaceFamily::fader, 0).toString(), "Fader 0");
    EXPECT_EQ (ControlAddress::makeNamed ("pad.3", "pitch").toString(), "pad.3/pitch");

    auto a = ControlAddress::makePositional (SurfaceFamily::knob, 1);
    auto b = a;
    // A positional address is compared by family and index, so text left in its `instanceId` must
    // not make it a different address.
    b.instanceId = "ignored";
    EXPECT_EQ (a, b);
    EXPECT_TRUE (a < ControlAddress::makeNamed ("a", "b"));
    // Ids are ordered as text, not by number: "pad.10" comes before "pad.2" because '1' sorts
    // before '2'. Positional addresses come before named ones.
    EXPECT_TRUE (ControlAddress::makeNamed ("pad.10", "x") < ControlAddress::makeNamed ("pad.2", "x"));
    EXPECT_EQ (controlIds::effectId (-4), "fx.-4");
    EXPECT_EQ (controlIds::effectId (17), "fx.17");
}

TEST (ControlDescriptor, NormalisedMappings)
{
    ControlDescriptor stepped;
    stepped.minValue = -16.0f;
    stepped.maxValue = 16.0f;
    stepped.steps = 33;
    EXPECT_FLOAT_EQ (stepped.fromNormalisedValue (0.5f), 0.0f);
    // 33 steps over a width of 32 lie 1 apart. 0.51 * 32 = 16.32 is rounded to 16, and -16 + 16
    // gives 0.
    EXPECT_FLOAT_EQ (stepped.fromNormalisedValue (0.51f), 0.0f);

    ControlDescriptor two;
    two.steps = 2;
    EXPECT_FLOAT_EQ (two.fromNormalisedValue (0.49f), 0.0f);
    // With two steps the change falls at the middle: 0.49 rounds down to the first step and 0.5
    // rounds up to the second.
    EXPECT_FLOAT_EQ (two.fromNormalisedValue (0.5f), 1.0f);

    ControlDescriptor empty;
    // A range of no width would mean dividing zero by zero, so the mapping has to answer 0 here
    // instead of a NaN.
    empty.minValue = empty.maxValue = 3.0f;
    EXPECT_FLOAT_EQ (empty.toNormalisedValue (3.0f), 0.0f);

    ControlDescriptor custom;
    custom.skew = 0.25f;
    custom.steps = 2;
    // A custom mapping has the last word: 0.3 gives 3.0, neither bent by `skew` nor snapped to one
    // of the two steps.
    custom.fromNormalised = [] (float x)
    { return x * 10.0f; };
    EXPECT_FLOAT_EQ (custom.fromNormalisedValue (0.3f), 3.0f);
    EXPECT_EQ (two.valueToMidi (1.0f, 127, false), 127);
    EXPECT_EQ (two.valueToMidi (1.0f, 127, true), 0);
}

TEST (ControlRegistry, ARegistrationReplacesAndHandlesStay)
{
    ControlRegistry registry;
    Log log;
    registry.addListener (&log);
    EXPECT_TRUE (registry.registerControl (named ("fx.1", "gain", 1.0f)));
    // The same address again replaces the descriptor. Listeners hear a second "+" with no "-"
    // between, so they must not take "+" to mean a new address.
    EXPECT_TRUE (registry.registerControl (named ("fx.1", "gain", 2.0f)));
    EXPECT_FALSE (registry.registerControl (named ("fx.1", "")));
    EXPECT_EQ (registry.findControl (ControlAddress::makeNamed ("fx.1", "gain"))->getValue(), 2.0f);
    EXPECT_EQ (registry.allControls().size(), 1u);

    const auto handle = registry.idForAddress (ControlAddress::makeNamed ("fx.1", "gain"));
    EXPECT_EQ (handle, 1u);
    // Asking for a handle is enough to create one, even for an address with no control. Handles
    // count from 1, because 0 stands for an invalid address.
    EXPECT_EQ (registry.idForAddress (ControlAddress::makeNamed ("fx.2", "gain")), 2u);
    registry.unregisterControl (ControlAddress::makeNamed ("fx.1", "gain"));
    // With nothing left to remove, the second call sends no notification, and the log below holds
    // a single "-".
    registry.unregisterControl (ControlAddress::makeNamed ("fx.1", "gain"));
    EXPECT_EQ (registry.controlForId (handle), nullptr);
    // The handle belongs to the address and not to the control, so something that stored it can
    // find the control again once it is registered anew.
    EXPECT_EQ (registry.idForAddress (ControlAddress::makeNamed ("fx.1", "gain")), handle);
    EXPECT_EQ (registry.idForAddress (ControlAddress()), 0u);
    EXPECT_EQ (log.events, juce::StringArray ({ "+fx.1/gain", "+fx.1/gain", "-fx.1/gain" }));
    registry.removeListener (&log);
}

TEST (ControlRegistry, PositionalSlotsResolveThroughTheSlotMap)
{
    ControlRegistry registry;
    Log log;
    registry.addListener (&log);
    registry.registerControl (named ("pad.8", "trigger", 8.0f));
    const auto slot = ControlAddress::makePositional (SurfaceFamily::pad, 0);
    EXPECT_EQ (registry.findControl (slot), nullptr);

    const std::vector<std::pair<ControlAddress, ControlAddress>> pairs {
        { slot, ControlAddress::makeNamed ("pad.8", "trigger") },
        { ControlAddress::makePositional (SurfaceFamily::pad, 1), ControlAddress::makePositional (SurfaceFamily::pad, 2) },
    };
    // The second pair sends a slot to another slot and not to a named control. The call returns
    // false, yet the first pair takes effect.
    EXPECT_FALSE (registry.setPositionalTargets (pairs));
    EXPECT_EQ (registry.findControl (slot)->getValue(), 8.0f);
    EXPECT_EQ (registry.controlForId (registry.idForAddress (slot))->getValue(), 8.0f);
    // Repeating the same pairs changes nothing in the map, so the log ends with one "slots" and
    // not two.
    EXPECT_FALSE (registry.setPositionalTargets (pairs));
    EXPECT_EQ (log.events.joinIntoString (","), "+pad.8/trigger,slots");
    registry.removeListener (&log);
}

TEST (ControlRegistry, ListenersRemovedDuringANotificationAreSkipped)
{
    ControlRegistry registry;
    // Removes itself and the listener due after it from inside the callback. The registry must
    // therefore cope with its listener list shrinking during the walk and must not call `other` in
    // that same round.
    struct Remover : Log
    {
        ControlRegistry* registry = nullptr;
        Log* other = nullptr;
        void controlRegistered (const ControlAddress& a) override
        {
            Log::controlRegistered (a);
            registry->removeListener (this);
            registry->removeListener (other);
        }
    };
    Remover remover;
    Log other;
    remover.registry = &registry;
    remover.other = &other;
    registry.addListener (&remover);
    registry.addListener (&other);
    registry.registerControl (named ("a", "b"));
    registry.registerControl (named ("a", "c"));
    EXPECT_EQ (remover.events.size(), 1);
    EXPECT_EQ (other.events.size(), 0);
}
} // namespace
