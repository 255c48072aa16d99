/*
 * Puts the device manager under load from three threads at once and checks that messages are
 * neither placed outside their block nor drained more often than they were delivered. The threads
 * share the manager and the fake devices, report through atomic counters, and run until the stop
 * flag is set; the totals are read after both have been joined.
 */
#include "midi/FakeMidiDeviceBackend.h"
#include "midi/MidiDeviceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace tulo::test;
using Manager = tulo::MidiDeviceManager;

// A device thread plays into whatever is open, an audio thread drains every slot, and the
// message thread plugs, unplugs, syncs, closes and discards meanwhile.
TEST (MidiDeviceManagerConcurrency, DrainingWhileDevicesComeAndGoRacesNothing)
{
    // The backend is built on this object, so it is declared before the manager and outlives it.
    FakeMidiDevices devices;
    Manager manager { std::make_unique<FakeMidiDeviceBackend> (devices) };
    const juce::StringArray names { "a", "b", "c", "d" };
    for (const auto& name : names)
        devices.plug (name);
    manager.syncDevices();

    std::atomic<bool> stop { false };
    std::atomic<int> delivered { 0 };
    std::atomic<int> drained { 0 };
    std::atomic<int> misplaced { 0 };
    constexpr int blockSize = 128;

    std::thread device ([&]
                        {
                            int note = 0;
                            while (! stop.load())
                            {
                                for (const auto& name : names)
                                {
                                    // The remainder keeps the note number in the MIDI range of 0
                                    // to 127.
                                    auto message = juce::MidiMessage::noteOn (1, note++ % 128, 0.5f);
                                    // Time stamps are in seconds, hence the factor on the
                                    // millisecond counter.
                                    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
                                    // Only a message the device took is counted, as the device may
                                    // be unplugged at this moment.
                                    if (devices.play (name, message))
                                        ++delivered;
                                }
                                std::this_thread::yield();
                            } });

    std::thread audio ([&]
                       {
                           juce::MidiBuffer block;
                           block.ensureSize (64 * 1024);
                           while (! stop.load())
                           {
                               for (int slot = 1; slot < Manager::numSlots; ++slot)
                               {
                                   manager.removeNextBlockOfMessages (slot, block, blockSize);
                                   for (const auto meta : block)
                                   {
                                       ++drained;
                                       if (meta.samplePosition < 0 || meta.samplePosition >= blockSize)
                                           ++misplaced;
                                   }
                                   // Leftover events would be counted again with the next slot.
                                   block.clear();
                               }
                               std::this_thread::yield();
                           } });

    // The fixed seed repeats the same plugging order in each run; how the threads interleave still
    // varies.
    juce::Random random (7);
    for (int round = 0; round < 400; ++round)
    {
        const auto& name = names[random.nextInt (names.size())];
        if (random.nextBool())
            devices.unplug (name);
        else if (! devices.listInputsContains (name))
            devices.plug (name);
        manager.syncDevices();
        // True in rounds 49, 99 and so on up to 399, eight times in all.
        if (round % 50 == 49)
        {
            manager.closeAll();
            manager.discardPendingInput();
            manager.syncDevices();
        }
        juce::Thread::sleep (1);
    }

    // Every device back, so the last stretch has input on every slot.
    for (const auto& name : names)
        if (! devices.listInputsContains (name))
            devices.plug (name);
    manager.syncDevices();
    juce::Thread::sleep (20);

    stop.store (true);
    device.join();
    audio.join();

    EXPECT_GT (delivered.load(), 0);
    EXPECT_GT (drained.load(), 0);
    // Less may be drained than was delivered, since closing, discarding and stopping can leave
    // messages behind. More would mean that one came out twice.
    EXPECT_LE (drained.load(), delivered.load());
    EXPECT_EQ (misplaced.load(), 0);
    for (const auto& name : names)
        EXPECT_TRUE (devices.isStarted (name)) << name;
}
} // namespace
