/*
 * Runs the device manager against the real ALSA sequencer, with a virtual output port in the role
 * of a keyboard: the port appears, gets a slot, delivers a note and vanishes again. Where the
 * sequencer or the virtual port is not to be had, the test is skipped, not failed.
 */
#include "midi/MidiDeviceManager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
using Manager = tulo::MidiDeviceManager;

/** Why the platform's sequencer cannot be used here, or empty when it can. */
juce::String sequencerUnavailableReason()
{
    const auto fd = ::open ("/dev/snd/seq", O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return "no ALSA sequencer (/dev/snd/seq cannot be opened); the fake backend's cases cover the slots";
    ::close (fd);
    return {};
}

const Manager::SlotEntry* entryNamed (const Manager& manager, const juce::String& name)
{
    for (const auto& entry : manager.getSlotEntries())
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// A virtual port of this process stands for a plugged-in keyboard.
TEST (MidiDeviceManagerAlsa, AVirtualPortTakesASlotAndItsNoteArrivesInTheNextBlock)
{
    if (const auto reason = sequencerUnavailableReason(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    // The random number keeps the lookup by name from finding a port of another run.
    const juce::String portName = "Tulo Test Keyboard " + juce::String (juce::Random::getSystemRandom().nextInt (1000000));
    auto port = juce::MidiOutput::createNewDevice (portName);
    if (port == nullptr)
        GTEST_SKIP() << "the sequencer opened but made no virtual port";

    Manager manager;
    std::vector<int> changedSlots;
    manager.setSlotChangedCallback ([&changedSlots] (int slot)
                                    { changedSlots.push_back (slot); });
    manager.setSampleRate (26040.0);
    manager.syncDevices();

    const auto* entry = entryNamed (manager, portName);
    ASSERT_NE (entry, nullptr);
    // The slot is copied out because it is still needed after the later sync, when the entry may
    // have changed.
    const auto slot = entry->slot;
    ASSERT_GE (slot, 1);
    ASSERT_TRUE (manager.hasOpenInput (slot));

    port->sendMessageNow (juce::MidiMessage::noteOn (1, 36, 0.8f));

    // The sequencer delivers on its own thread: the note lands in whichever block follows.
    juce::MidiBuffer block;
    const auto deadline = juce::Time::getMillisecondCounter() + 2000;
    // Polls for up to two seconds. The 5 ms sleep is about one block, as 128 samples at 26040 Hz
    // last 4.9 ms.
    while (block.isEmpty() && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (5);
        manager.removeNextBlockOfMessages (slot, block, 128);
    }
    ASSERT_EQ (block.getNumEvents(), 1);
    const auto message = (*block.begin()).getMessage();
    EXPECT_TRUE (message.isNoteOn());
    EXPECT_EQ (message.getNoteNumber(), 36);

    // Destroying the port is the unplugging, which the next sync has to notice.
    port.reset();
    manager.syncDevices();
    EXPECT_FALSE (manager.hasOpenInput (slot));
    // One entry in all: the arrival of the port was not reported, its loss was.
    EXPECT_EQ (changedSlots, std::vector<int> { slot });
    manager.closeAll();
}
} // namespace
