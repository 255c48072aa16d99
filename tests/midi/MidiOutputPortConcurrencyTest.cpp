/*
 * Runs one standalone port from two threads while fake devices come and go under it. A spawned
 * thread plays the audio callback: it begins a block, then sends clock, pad and thru messages,
 * looping until the stop flag is set. The test thread opens and closes the device sixty times and
 * times each close. The final counts are read only after the audio thread has been joined.
 */
#include "midi/MidiClockSender.h"
#include "midi/MidiOutputTestSupport.h"
#include "midi/StandaloneDeviceMidiOutputPort.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace tulo::test;

// The audio thread plays pads, thru and clock while the message thread opens and closes the
// device and the drain thread sends: nothing may race, and every close must finish promptly.
TEST (MidiOutputPortConcurrency, AudioDrainAndOpeningAndClosingRaceNothing)
{
    PadsFixture pads;
    pads.pad (2).setTriggerMode (1);
    auto log = std::make_shared<FakeOutputLog>();
    tulo::StandaloneDeviceMidiOutputPort port { pads.pads, fakeOpener (log) };
    port.prepare (26040.0, 512);
    tulo::MidiClockSender sender { port };
    sender.setEnabled (true);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
                       {
                           auto position = 0.0;
                           auto block = 0;
                           while (! stop.load())
                           {
                               port.beginBlock (64);
                               sender.emitForBlock ({ true, position, 120.0, 4, 4 }, 64, 26040.0);
                               // Every third block sends a stop instead of a hit while the pad
                               // cycles through 0 to 3, so pad 2, the one in trigger mode 1, gets
                               // both.
                               port.padNote ({ 0, block % 4, 1.0f, (block % 3) != 0, 0.0f });
                               port.handleThru (5, 0x90, 60, (std::uint8_t) ((block % 2) * 100));
                               if (block % 50 == 0)
                                   port.requestThruReset();
                               position += 64 * 120.0 / 60.0 / 26040.0;
                               ++block;
                               std::this_thread::yield();
                           } });

    auto slowest = 0.0;
    for (int i = 0; i < 60; ++i)
    {
        ASSERT_TRUE (port.openDevice ("Fake Out " + juce::String (i % 2)));
        juce::Thread::sleep (2);
        port.sendNow (0xb0, 7, 100);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        port.closeDevice();
        slowest = juce::jmax (slowest, juce::Time::getMillisecondCounterHiRes() - start);
    }
    stop.store (true);
    audio.join();

    EXPECT_LT (slowest, 250.0 + 500.0);
    // With the audio thread joined, a count above zero would mean that some call was entered and
    // never left.
    EXPECT_EQ (port.getActiveCalls(), 0);
    EXPECT_FALSE (log->batches().empty());
}
} // namespace
