/*
 * Tests how the binder points the slots of a control surface at named controls, and how the pads
 * among them depend on the bank and on the mapping mode. The fixture registers the slots, and the
 * tests change the binder's state and then resolve slot addresses through the registry. A listener
 * counts changes of the slot map, so a test can also tell that a call left it alone. Small fakes
 * stand in for the sources of performance mode, menu and screen mode.
 */
#include "midi/ControlSurfaceBinder.h"
#include "midi/SurfaceSlots.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace tulo;

struct CountingListener : ControlRegistry::Listener
{
    void controlRegistered (const ControlAddress&) override {}
    void controlUnregistered (const ControlAddress&) override {}
    void positionalTargetsChanged() override { ++changes; }
    int changes = 0;
};

// Shared body of the three fakes. `value` is what the source reports when asked, and a test plays
// a change by calling an entry of `listeners` itself. A listener added twice is kept twice, so the
// size checks can show it.
template <typename Source, typename ListenerType>
struct FakeSource : Source
{
    void addListener (ListenerType* l) override { listeners.push_back (l); }
    void removeListener (ListenerType* l) override { listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end()); }
    int value = 0;
    std::vector<ListenerType*> listeners;
};

struct FakePerformance : FakeSource<PerformanceModeSource, PerformanceModeSource::Listener>
{
    int getCurrentMode() const override { return value; }
};
struct FakeMenus : FakeSource<MenuNavigationSource, MenuNavigationSource::Listener>
{
    int getOpenMenu() const override { return value; }
};
struct FakeScreen : FakeSource<ScreenModeSource, ScreenModeSource::Listener>
{
    int getSongSegmentMode() const override { return value; }
};

struct BinderFixture : ::testing::Test
{
    BinderFixture()
    {
        registerSurfaceSlots (registry);
        registry.addListener (&listener);
    }
    // This body runs before the members are destroyed, so the listener is off the registry while
    // both still exist. Of the members, the binder goes first, ahead of the registry it refers to.
    ~BinderFixture() override { registry.removeListener (&listener); }

    // Gives the address a pad slot now leads to. Resolving needs no control at that address, so
    // the tests can check pads for which they registered none.
    ControlAddress padSlot (int n) { return registry.resolveAddress (ControlAddress::makePositional (SurfaceFamily::pad, n)); }

    ControlRegistry registry;
    CountingListener listener;
    ControlSurfaceBinder binder { registry };
};

TEST_F (BinderFixture, SlotsDescribeTheSurface)
{
    EXPECT_EQ (registry.allControls().size(), 51u);
    // `findByStableIdentity` returns the slot's own descriptor, whereas `findControl` follows the
    // slot map to the target. Indices count from 0 and the names from 1, so fader 0 is "Fader 1".
    const auto* fader = registry.findByStableIdentity (ControlAddress::makePositional (SurfaceFamily::fader, 0));
    ASSERT_NE (fader, nullptr);
    EXPECT_EQ (fader->name, "Fader 1");
    EXPECT_EQ (fader->kind, ControlKind::continuous);
    EXPECT_FLOAT_EQ (fader->maxValue, 127.0f);
    EXPECT_FLOAT_EQ (fader->defaultValue, 64.0f);
    EXPECT_EQ (registry.findByStableIdentity (ControlAddress::makePositional (SurfaceFamily::button, 28))->name, "Programming 8");
    EXPECT_EQ (registry.findByStableIdentity (ControlAddress::makePositional (SurfaceFamily::button, 20))->kind, ControlKind::toggle);

    binder.publish();
    // Once published, the slot leads to a named control that does not exist yet, and the lookup
    // gives null instead of falling back to the slot's own descriptor.
    EXPECT_EQ (registry.findControl (ControlAddress::makePositional (SurfaceFamily::fader, 0)), nullptr);
    ControlDescriptor appFader;
    appFader.address = ControlAddress::makeNamed ("app", "fader0");
    appFader.name = "app fader";
    registry.registerControl (appFader);
    // The target is looked up at the time of the call, so a control registered after `publish` is
    // found without publishing again.
    EXPECT_EQ (registry.findControl (ControlAddress::makePositional (SurfaceFamily::fader, 0))->name, "app fader");
    EXPECT_EQ (registry.resolveAddress (ControlAddress::makePositional (SurfaceFamily::transport, 1)),
               ControlAddress::makeNamed ("app", "runStop"));
    EXPECT_EQ (registry.resolveAddress (ControlAddress::makePositional (SurfaceFamily::knob, 2)),
               ControlAddress::makeNamed ("app", "sampleGain"));
}

TEST_F (BinderFixture, BankRelativePadsFollowTheBank)
{
    // With 0 as the second argument a bank holds eight pads: bank 2 starts at 2 * 8 = 16 and its
    // last pad is 16 + 7 = 23.
    binder.setPadMapping (2, 0);
    EXPECT_EQ (padSlot (0), ControlAddress::makeNamed ("pad.16", "pad"));
    EXPECT_EQ (padSlot (7), ControlAddress::makeNamed ("pad.23", "pad"));
    listener.changes = 0;
    binder.setPadMapping (3, 0);
    // Eight pads moved, but listeners hear of it once; the same mapping set again is not reported
    // at all.
    EXPECT_EQ (listener.changes, 1);
    EXPECT_EQ (padSlot (0), ControlAddress::makeNamed ("pad.24", "pad"));
    EXPECT_EQ (padSlot (7), ControlAddress::makeNamed ("pad.31", "pad"));
    binder.setPadMapping (3, 0);
    EXPECT_EQ (listener.changes, 1);
}

TEST_F (BinderFixture, AbsolutePadsIgnoreTheBankAndModes)
{
    binder.publish();
    listener.changes = 0;
    for (const auto bank : { 1, 2, 0 })
    {
        // With 1 as the second argument pad 3 stays pad 3. Following the bank, it would be 8 + 3 =
        // 11 in bank 1.
        binder.setPadMapping (bank, 1);
        EXPECT_EQ (padSlot (3), ControlAddress::makeNamed ("pad.3", "pad"));
    }
    EXPECT_EQ (listener.changes, 0);

    FakePerformance performance;
    FakeScreen screen;
    performance.value = 4;
    // Attaching reads the present mode from the source, so 4 is known before any notification. A
    // source may be null.
    binder.attach (&performance, nullptr, &screen);
    EXPECT_EQ (binder.getPerformanceMode(), 4);
    ASSERT_EQ (performance.listeners.size(), 1u);
    ASSERT_EQ (screen.listeners.size(), 1u);
    // The fake's own `value` is still 0, so the 1 read back can only come from the argument of the
    // callback.
    screen.listeners[0]->songSegmentModeChanged (1);
    EXPECT_EQ (binder.getScreenMode(), 1);
    EXPECT_EQ (listener.changes, 0);

    FakeMenus menus;
    // A second attach must let go of the earlier sources first, or `performance` would now hold
    // two entries.
    binder.attach (&performance, &menus, &screen);
    EXPECT_EQ (performance.listeners.size(), 1u);
    menus.listeners[0]->menuOpened (3);
    EXPECT_EQ (binder.getOpenMenu(), 3);
    EXPECT_EQ (listener.changes, 0);

    // The fakes are locals and die before the fixture's binder, so the binder has to leave their
    // listener lists here.
    binder.detach();
    EXPECT_TRUE (performance.listeners.empty());
    EXPECT_TRUE (menus.listeners.empty());
    EXPECT_TRUE (screen.listeners.empty());
}
} // namespace
