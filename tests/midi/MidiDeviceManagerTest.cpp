/*
 * Checks how the device manager gives out slots, opens and closes inputs, and collects messages
 * for the audio side, using fake devices that a test plugs and unplugs by identifier. A change to
 * the fake list takes effect at the next syncDevices, or by itself once openEnabledDevices has
 * made the manager follow the list. Messages enter through a fake device or pushMessage and leave
 * through removeNextBlockOfMessages, which uses them up. The fixture records each slot the manager
 * reports as changed.
 */
#include "midi/MidiDeviceManager.h"
#include "midi/FakeMidiDeviceBackend.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace tulo::test;
using Manager = tulo::MidiDeviceManager;

// A drained message cut down to its note number and its sample within the block.
struct Event
{
    int note = -1;
    int position = -1;
};

struct MidiDeviceManagerTest : ::testing::Test
{
    MidiDeviceManagerTest()
    {
        manager.setSlotChangedCallback ([this] (int slot)
                                        { changedSlots.push_back (slot); });
    }

    // Looks up by identifier, since the name may change while the device stays the same. Gives
    // null for a device that has no slot.
    const Manager::SlotEntry* entryOf (const juce::String& identifier) const
    {
        for (const auto& entry : manager.getSlotEntries())
            if (entry.identifier == identifier)
                return &entry;
        return nullptr;
    }

    int slotOf (const juce::String& identifier) const
    {
        const auto* entry = entryOf (identifier);
        return entry != nullptr ? entry->slot : -1;
    }

    // False both for a device without an entry and for one whose entry is inactive; slotOf tells
    // the two apart.
    bool isActive (const juce::String& identifier) const
    {
        const auto* entry = entryOf (identifier);
        return entry != nullptr && entry->active;
    }

    // Draining consumes: a second call for the same slot returns only what arrived in between.
    std::vector<Event> drain (int slot, int numSamples = 512)
    {
        juce::MidiBuffer block;
        manager.removeNextBlockOfMessages (slot, block, numSamples);
        std::vector<Event> events;
        for (const auto meta : block)
            events.push_back ({ meta.getMessage().getNoteNumber(), meta.samplePosition });
        return events;
    }

    // The default stamp is worked out anew at each call, so it is the current time in seconds.
    static juce::MidiMessage note (int number, double stamp = juce::Time::getMillisecondCounterHiRes() * 0.001)
    {
        auto message = juce::MidiMessage::noteOn (1, number, 0.5f);
        message.setTimeStamp (stamp);
        return message;
    }

    // Declared ahead of the manager, whose backend is built on it, so that it is destroyed after
    // the manager.
    FakeMidiDevices devices;
    Manager manager { std::make_unique<FakeMidiDeviceBackend> (devices) };
    std::vector<int> changedSlots;
};

TEST_F (MidiDeviceManagerTest, StartsWithOnlyTheHostSlotAtTheDefaultRate)
{
    ASSERT_EQ (manager.getSlotEntries().size(), 1u);
    const auto& host = manager.getSlotEntries().front();
    EXPECT_EQ (host.identifier, "tulo.host");
    EXPECT_EQ (host.name, "Host");
    EXPECT_EQ (host.slot, 0);
    EXPECT_TRUE (host.active);
    EXPECT_DOUBLE_EQ (manager.getSampleRate(), 44100.0);
    EXPECT_FALSE (manager.isFollowingDeviceList());
}

TEST_F (MidiDeviceManagerTest, AnUnpluggedDeviceKeepsItsSlotAndGetsItBackOnReturn)
{
    devices.plug ("a");
    devices.plug ("b");
    manager.syncDevices();
    EXPECT_EQ (slotOf ("a"), 1);
    EXPECT_EQ (slotOf ("b"), 2);
    EXPECT_TRUE (devices.isStarted ("a") && devices.isStarted ("b"));

    devices.unplug ("b");
    manager.syncDevices();
    EXPECT_FALSE (isActive ("b"));
    EXPECT_FALSE (manager.hasOpenInput (2));
    EXPECT_FALSE (devices.isStarted ("b"));

    devices.plug ("c");
    manager.syncDevices();
    EXPECT_EQ (slotOf ("c"), 3) << "slot 2 stays with its absent device";

    devices.plug ("b", "Renamed B");
    manager.syncDevices();
    EXPECT_EQ (slotOf ("b"), 2);
    EXPECT_TRUE (isActive ("b"));
    EXPECT_EQ (entryOf ("b")->name, "Renamed B") << "the name follows the device";
    EXPECT_TRUE (manager.hasOpenInput (2));
    // One open for the first plugging and one for the return.
    EXPECT_EQ (devices.opensOf ("b"), 2);
    EXPECT_EQ (devices.opensOf ("a"), 1) << "a device still present is not reopened";
}

TEST_F (MidiDeviceManagerTest, AVanishedDeviceReportsItsSlotOnceAndNewOrReturningDevicesDoNot)
{
    devices.plug ("a");
    devices.plug ("b");
    manager.syncDevices();
    EXPECT_TRUE (changedSlots.empty());

    devices.unplug ("b");
    manager.syncDevices();
    // A second sync sees the same absence and must not report it again.
    manager.syncDevices();
    EXPECT_EQ (changedSlots, std::vector<int> { 2 });

    devices.plug ("b");
    manager.syncDevices();
    EXPECT_EQ (changedSlots, std::vector<int> { 2 });
}

TEST_F (MidiDeviceManagerTest, AnEighthDeviceIsListedUnusableAndNeverOpened)
{
    for (int i = 1; i <= 7; ++i)
        devices.plug ("d" + juce::String (i));
    // Fills slots 1 to 7, all there are beside the host's slot 0.
    manager.syncDevices();
    for (int i = 1; i <= 7; ++i)
        devices.unplug ("d" + juce::String (i));
    manager.syncDevices();

    devices.plug ("eighth");
    manager.syncDevices();
    manager.syncDevices();

    EXPECT_EQ (manager.getUnusableDevices(), juce::StringArray ("eighth")) << "listed once";
    EXPECT_EQ (entryOf ("eighth"), nullptr);
    EXPECT_EQ (devices.opensOf ("eighth"), 0) << "the seven absent devices keep their slots";
    // The host and the seven absent devices; the eighth device added no entry.
    EXPECT_EQ (manager.getSlotEntries().size(), 8u);
}

TEST_F (MidiDeviceManagerTest, ADeviceThatWillNotOpenKeepsItsSlotUntilALaterSyncOpensIt)
{
    devices.plug ("a");
    devices.refused.add ("a");
    manager.syncDevices();
    EXPECT_EQ (slotOf ("a"), 1);
    // Active means that the device is in the list, not that its input could be opened.
    EXPECT_TRUE (isActive ("a"));
    EXPECT_FALSE (manager.hasOpenInput (1));

    devices.refused.clear();
    manager.syncDevices();
    EXPECT_TRUE (manager.hasOpenInput (1));
    EXPECT_TRUE (devices.isStarted ("a"));
}

TEST_F (MidiDeviceManagerTest, TheHostIdentifierInTheListIsNoDevice)
{
    // An identifier equal to the host's and an empty one are both passed over, so neither takes a
    // slot nor renames the host.
    devices.plug ("tulo.host", "Impostor");
    devices.plug ("", "Nameless");
    manager.syncDevices();
    ASSERT_EQ (manager.getSlotEntries().size(), 1u);
    EXPECT_EQ (manager.getSlotEntries().front().name, "Host");
    EXPECT_FALSE (manager.hasOpenInput (0));
}

TEST_F (MidiDeviceManagerTest, ADevicesMessagesArriveInItsSlotOnly)
{
    devices.plug ("a");
    devices.plug ("b");
    manager.syncDevices();

    ASSERT_TRUE (devices.play ("b", note (64)));
    const auto events = drain (2);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].note, 64);
    EXPECT_GE (events[0].position, 0);
    EXPECT_LT (events[0].position, 512);
    EXPECT_TRUE (drain (1).empty());
    EXPECT_TRUE (drain (2).empty()) << "a drained message is gone";
}

TEST_F (MidiDeviceManagerTest, MessagesForSlotsOutsideTheEightAreDropped)
{
    // One below the range, one just past its end and one far beyond.
    for (const auto slot : { -1, 8, 1000 })
        manager.pushMessage (slot, note (60));
    for (int slot = 0; slot < Manager::numSlots; ++slot)
        EXPECT_TRUE (drain (slot).empty()) << "slot " << slot;

    juce::MidiBuffer block;
    manager.pushMessage (3, note (60));
    manager.removeNextBlockOfMessages (3, block, 0);
    manager.removeNextBlockOfMessages (9, block, 512);
    EXPECT_TRUE (block.isEmpty()) << "an empty block or an unknown slot drains nothing";
    // The call with zero samples must leave the waiting message in place for this drain.
    EXPECT_EQ (drain (3).size(), 1u);
}

TEST_F (MidiDeviceManagerTest, AnUnstampedMessageIsPlacedByItsArrival)
{
    constexpr double rate = 44100.0;
    // The block is far longer than the time that passes in the test, so a message that has just
    // arrived belongs near its end and one placed at the start stands out.
    constexpr int oneSecond = 44100;
    manager.setSampleRate (rate);
    juce::Thread::sleep (20); // the block's clock started well before the messages

    manager.pushMessage (1, note (60));
    // A stamp of zero or below counts as no stamp.
    manager.pushMessage (1, note (61, 0.0));
    manager.pushMessage (1, note (62, -1.0));

    const auto events = drain (1, oneSecond);
    ASSERT_EQ (events.size(), 3u);
    const auto stamped = events[0].note == 60 ? events[0].position : events[1].position;
    for (const auto& event : events)
    {
        // Both arrived within moments of the stamped one; an unstamped message placed by its
        // zero stamp would sit at the block's start.
        EXPECT_NEAR (event.position, stamped, 0.05 * rate) << "note " << event.note;
        EXPECT_GT (event.position, oneSecond / 2) << "note " << event.note;
    }
}

TEST_F (MidiDeviceManagerTest, ARateThatIsNotAboveZeroChangesNothing)
{
    manager.pushMessage (1, note (60));
    // NaN and infinity need their own cases: a plain test for zero or below lets both through.
    for (const auto rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        manager.setSampleRate (rate);
        EXPECT_DOUBLE_EQ (manager.getSampleRate(), 44100.0) << rate;
    }
    EXPECT_EQ (drain (1).size(), 1u) << "the pending message survived";

    // Queued under the old rate, so that the change of rate has something to drop.
    manager.pushMessage (1, note (60));
    manager.setSampleRate (26040.0);
    EXPECT_DOUBLE_EQ (manager.getSampleRate(), 26040.0);
    EXPECT_TRUE (drain (1).empty()) << "a new rate drops what was pending";
}

TEST_F (MidiDeviceManagerTest, DiscardingEmptiesEveryCollector)
{
    for (int slot = 0; slot < Manager::numSlots; ++slot)
        manager.pushMessage (slot, note (60 + slot));
    // Slot 0 is covered too, though no device can hold it.
    manager.discardPendingInput();
    for (int slot = 0; slot < Manager::numSlots; ++slot)
        EXPECT_TRUE (drain (slot).empty()) << "slot " << slot;

    manager.pushMessage (4, note (70));
    EXPECT_EQ (drain (4).size(), 1u) << "the collectors work on afterwards";
}

TEST_F (MidiDeviceManagerTest, ClosingAllClosesEveryInputAndAReopenFindsTheSameSlots)
{
    devices.plug ("a");
    devices.plug ("b");
    manager.openEnabledDevices();
    EXPECT_TRUE (manager.isFollowingDeviceList());

    manager.closeAll();
    EXPECT_FALSE (manager.isFollowingDeviceList());
    EXPECT_FALSE (devices.isStarted ("a") || devices.isStarted ("b"));
    EXPECT_FALSE (isActive ("a") || isActive ("b"));
    EXPECT_TRUE (manager.getSlotEntries().front().active) << "the host stays";
    // Closing on purpose is not a loss of a device, so no slot is reported.
    EXPECT_TRUE (changedSlots.empty());

    // The slots outlive closeAll, so the same devices come back to the same numbers.
    manager.syncDevices();
    EXPECT_EQ (slotOf ("a"), 1);
    EXPECT_EQ (slotOf ("b"), 2);
    EXPECT_TRUE (devices.isStarted ("a") && devices.isStarted ("b"));
}

TEST_F (MidiDeviceManagerTest, FollowingTheDeviceListOpensAndClosesDevicesAsTheyComeAndGo)
{
    manager.openEnabledDevices();
    // No sync is called in this test: the manager has to notice the change by itself while
    // pumpUntil waits for up to five seconds.
    devices.plug ("late");
    EXPECT_TRUE (pumpUntil ([this]
                            { return devices.isStarted ("late"); },
                            5000));
    EXPECT_EQ (slotOf ("late"), 1);

    devices.unplug ("late");
    // Waits for the callback, the outcome that is checked next.
    EXPECT_TRUE (pumpUntil ([this]
                            { return ! changedSlots.empty(); },
                            5000));
    EXPECT_EQ (changedSlots, std::vector<int> { 1 });
    EXPECT_FALSE (manager.hasOpenInput (1));
    manager.closeAll();
}

TEST (MidiDeviceManagerRealTime, DrainingEverySlotAllocatesNothing)
{
    FakeMidiDevices devices;
    Manager manager { std::make_unique<FakeMidiDeviceBackend> (devices) };
    constexpr int perSlot = 64;
    // One stamp for all messages, taken before any is pushed.
    const auto stamp = juce::Time::getMillisecondCounterHiRes() * 0.001;
    for (int slot = 1; slot < Manager::numSlots; ++slot)
        for (int i = 0; i < perSlot; ++i)
        {
            auto message = juce::MidiMessage::noteOn (1 + i % 16, i, 0.5f);
            message.setTimeStamp (stamp);
            manager.pushMessage (slot, message);
        }

    juce::MidiBuffer block;
    // Reserves 16 * 64 * 8 = 8192 bytes up front, so that a growing block does not show up as an
    // allocation of the drain.
    block.ensureSize (16 * perSlot * Manager::numSlots);
    int drained = 0;
    {
        // Counting starts only here, which leaves the pushes and the reservation above out of it.
        AllocationCounter counter;
        for (int round = 0; round < 2; ++round)
        {
            // Each call adds to the block, which is not cleared between slots, so the count below
            // covers all seven.
            for (int slot = 1; slot < Manager::numSlots; ++slot)
                manager.removeNextBlockOfMessages (slot, block, 128);
            drained += block.getNumEvents();
            block.clear();
        }
        EXPECT_EQ (counter.allocations(), 0u);
    }
    // Both rounds together must yield 64 * 7 = 448 messages, none lost and none repeated.
    EXPECT_EQ (drained, perSlot * (Manager::numSlots - 1));
}
} // namespace
