/*
 * Checks that a ControlRegistration puts a list of controls into a registry and takes out just
 * those it put in, be it on detach, on the next attach or on destruction. The tests build short
 * lists with the helpers, attach them, and then ask the registry itself what is there, while the
 * registration's own address list shows what it accepted. In each test the registry is declared
 * before the registration and so outlives it, which matters because the destructor unregisters
 * from it.
 */
#include "midi/ControlRegistration.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    // Sets the address and nothing else, which is all that registration needs. `valueOf` below has
    // to allow for the getter left unset.
    ControlDescriptor named (const char* key)
    {
        ControlDescriptor descriptor;
        descriptor.address = ControlAddress::makeNamed ("app", key);
        return descriptor;
    }

    std::vector<ControlDescriptor> descriptors (std::initializer_list<const char*> keys)
    {
        std::vector<ControlDescriptor> list;
        for (const auto* key : keys)
            list.push_back (named (key));
        return list;
    }

    // Asks the registry and not the registration, so a control that was dropped from the
    // registration's list but left behind in the registry would show.
    bool registered (const ControlRegistry& registry, const char* key)
    {
        return registry.findControl (ControlAddress::makeNamed ("app", key)) != nullptr;
    }
} // namespace

TEST (ControlRegistration, AttachKeepsOnlyTheAcceptedAddressesAndDetachRemovesThem)
{
    ControlRegistry registry;
    ControlRegistration registration;
    auto list = descriptors ({ "sideSequencer", "sideMixer" });
    list.push_back (ControlDescriptor {}); // no address: refused
    registration.attach (&registry, std::move (list));

    EXPECT_EQ (registration.registeredAddresses().size(), 2u);
    EXPECT_TRUE (registered (registry, "sideSequencer"));
    EXPECT_TRUE (registered (registry, "sideMixer"));

    registration.detach();
    EXPECT_TRUE (registration.registeredAddresses().empty());
    EXPECT_FALSE (registered (registry, "sideSequencer"));
    EXPECT_FALSE (registered (registry, "sideMixer"));
    registration.detach(); // a second detach has nothing left to do
}

TEST (ControlRegistration, AttachingAgainReplacesTheEarlierSetAndANullRegistryRegistersNothing)
{
    ControlRegistry first;
    ControlRegistry second;
    ControlRegistration registration;
    registration.attach (&first, descriptors ({ "sideSequencer", "sideMixer" }));
    // "sideMixer" is in both lists, so this shows that the earlier set is removed from the
    // registry it was attached to, not from the new one.
    registration.attach (&second, descriptors ({ "sideMixer" }));

    EXPECT_FALSE (registered (first, "sideSequencer"));
    EXPECT_FALSE (registered (first, "sideMixer"));
    EXPECT_TRUE (registered (second, "sideMixer"));

    // The earlier set is taken away even though there is no new registry to go to, so a null
    // registry works as a detach.
    registration.attach (nullptr, descriptors ({ "sideLibrary" }));
    EXPECT_FALSE (registered (second, "sideMixer"));
    EXPECT_TRUE (registration.registeredAddresses().empty());
}

TEST (ControlRegistration, DestructionUnregistersAndLeavesOtherControlsAlone)
{
    ControlRegistry registry;
    registry.registerControl (named ("otherOwner"));
    {
        // The inner scope ends the registration while the registry lives on, so the effect of the
        // destructor can be seen.
        ControlRegistration registration;
        registration.attach (&registry, descriptors ({ "sideTracker" }));
        EXPECT_TRUE (registered (registry, "sideTracker"));
    }
    EXPECT_FALSE (registered (registry, "sideTracker"));
    EXPECT_TRUE (registered (registry, "otherOwner"));
}
} // namespace tulo::test

namespace tulo::test
{
namespace
{
    // Gives a control a fixed reading, so that a test can tell which of several descriptors with
    // the same address is the one in the registry.
    ControlDescriptor reading (const char* key, float value)
    {
        auto descriptor = named (key);
        descriptor.getValue = [value]
        { return value; };
        return descriptor;
    }

    // Returns -1 when the control is missing or has no getter. The readings used below are not
    // negative, so -1 cannot be mistaken for one of them.
    float valueOf (const ControlRegistry& registry, const char* key)
    {
        const auto* control = registry.findControl (ControlAddress::makeNamed ("app", key));
        return control != nullptr && control->getValue ? control->getValue() : -1.0f;
    }
} // namespace

TEST (ControlRegistration, AnEmptyListTakesTheOldControlsAway)
{
    ControlRegistry registry;
    ControlRegistration registration;
    registration.attach (&registry, descriptors ({ "sideSequencer" }));
    registration.attach (&registry, {});

    EXPECT_FALSE (registered (registry, "sideSequencer"));
    EXPECT_TRUE (registration.registeredAddresses().empty());
    // Looks at the whole registry, since a check by key would miss a control left under some other
    // address.
    EXPECT_TRUE (registry.allControls().empty());
}

TEST (ControlRegistration, AnAddressAlreadyThereIsNeitherReplacedNorKept)
{
    ControlRegistry registry;
    ASSERT_TRUE (registry.registerControl (reading ("otherOwner", 0.25f)));

    ControlRegistration registration;
    std::vector<ControlDescriptor> list;
    list.push_back (reading ("sideMixer", 0.5f));
    list.push_back (reading ("sideMixer", 0.75f)); // twice in one list
    // `registerControl` on its own replaces a control with the same address, so attach has to look
    // before it registers. Otherwise the other owner's 0.25 would turn into 1.0, and a later
    // detach would remove a control that belongs to somebody else.
    list.push_back (reading ("otherOwner", 1.0f));
    registration.attach (&registry, std::move (list));

    ASSERT_EQ (registration.registeredAddresses().size(), 1u);
    EXPECT_EQ (registration.registeredAddresses()[0], ControlAddress::makeNamed ("app", "sideMixer"));
    EXPECT_EQ (valueOf (registry, "sideMixer"), 0.5f) << "the first of the list stands";
    EXPECT_EQ (valueOf (registry, "otherOwner"), 0.25f) << "the other owner's control stands";

    // The same list again ends with the same controls, once each.
    std::vector<ControlDescriptor> again;
    again.push_back (reading ("sideMixer", 0.5f));
    again.push_back (reading ("sideMixer", 0.75f));
    // The old set has to go before the new list is compared with the registry. Were the order
    // reversed, both entries would be refused because of the "sideMixer" from the first attach,
    // and removing that one would leave nothing.
    registration.attach (&registry, std::move (again));
    EXPECT_EQ (registration.registeredAddresses().size(), 1u);
    EXPECT_EQ (valueOf (registry, "sideMixer"), 0.5f);

    registration.detach();
    EXPECT_FALSE (registered (registry, "sideMixer"));
    EXPECT_EQ (valueOf (registry, "otherOwner"), 0.25f) << "detach leaves what it never registered";
}
} // namespace tulo::test
