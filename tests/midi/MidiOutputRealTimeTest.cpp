/*
 * Plays 2000 blocks of pad notes, thru and clock through an opened standalone port, feeds a clock
 * follower beside it, and expects no allocation. The counter starts after the device is open and
 * is read before it closes, so only the blocks are measured.
 */
#include "midi/MidiClockSender.h"
#include "midi/MidiClockTransportSource.h"
#include "midi/MidiOutputTestSupport.h"
#include "midi/StandaloneDeviceMidiOutputPort.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

TEST (MidiOutputRealTime, TheStandalonePortTheClockAndTheFollowerAllocateNothingPerBlock)
{
    PadsFixture pads;
    pads.pad (1).setTriggerMode (1);
    auto log = std::make_shared<FakeOutputLog>();
    tulo::StandaloneDeviceMidiOutputPort port { pads.pads, fakeOpener (log) };
    port.prepare (26040.0, 512);
    ASSERT_TRUE (port.openDevice ("Fake Out"));
    tulo::MidiClockSender sender { port };
    sender.setEnabled (true);
    tulo::MidiClockTransportSource follower;
    follower.setEnabled (true);

    auto position = 0.0;
    AllocationCounter counter;
    for (int block = 0; block < 2000; ++block)
    {
        port.beginBlock (64);
        sender.emitForBlock ({ true, position, 120.0, 4, 4 }, 64, 26040.0);
        // Eight events spread over offsets 0 to 56 alternate between pads 0 and 1. Even blocks hit
        // and odd blocks stop, so the notes of pad 1, in trigger mode 1, are held across a block
        // boundary.
        for (int k = 0; k < 8; ++k)
            port.padNote ({ k * 8, k % 2, 0.8f, (block % 2) == 0, 0.0f });
        port.handleThru (3, 0x92, 60, 90);
        port.handleThru (9, 0x82, 60, 0);
        if (block % 9 == 0)
            follower.handleClockMessage (0xf8, 0, 0, 10);
        if (block == 5)
            follower.handleClockMessage (0xfa, 0, 0, 0);
        follower.advance (64, 26040.0);
        position += 64 * 120.0 / 60.0 / 26040.0;
    }
    EXPECT_EQ (counter.allocations(), 0u);
    port.closeDevice();
}
} // namespace
