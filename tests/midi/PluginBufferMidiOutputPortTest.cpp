/*
 * Checks how messages queued at engine sample offsets reach the host's MIDI buffer. Each test
 * starts a block, sends messages into it, then asks for a host chunk; an event's place is the
 * delay plus its offset times the rate ratio, and one that falls past the chunk is carried over.
 * The order at equal positions, the queue limits and what survives a chunk that did not render are
 * covered too.
 */
#include "midi/PluginBufferMidiOutputPort.h"
#include "midi/MidiOutputTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
using Port = tulo::PluginBufferMidiOutputPort;
using M = SentMessage;

std::vector<M> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<M> out;
    for (const auto event : buffer)
        out.push_back ({ event.samplePosition, event.data[0], event.numBytes > 1 ? event.data[1] : 0, event.numBytes > 2 ? event.data[2] : 0,
                         false });
    return out;
}

// The leading true marks the chunk as rendered. The parameters come in a different order from the
// aggregate's fields.
Port::Chunk chunkOf (int hostSamples, double ratio = 1.0, int delay = 0, int hostStart = 0)
{
    return { true, ratio, hostStart, hostSamples, delay };
}

struct PortFixture
{
    PadsFixture pads;
    Port port { pads.pads };
    juce::MidiBuffer out;

    PortFixture()
    {
        port.prepare (26040.0, 512);
        out.ensureSize (16384);
    }
};

TEST (PluginBufferMidiOutputPort, EventsLandAtTheDelayPlusTheirScaledOffsetAndLateOnesOpenTheNextChunk)
{
    for (const auto hostRate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (hostRate);
        PortFixture f;
        const auto ratio = hostRate / 26040.0;
        const auto delay = 37;
        f.port.beginBlock (320);
        f.port.sendMessage (0, 0x90, 36, 100, false);
        f.port.sendMessage (100, 0x90, 38, 100, false);
        f.port.sendMessage (300, 0x80, 36, 0, false); // past the 512 host samples of this chunk

        f.port.fillHostBuffer (f.out, chunkOf (512, ratio, delay));
        const auto at100 = delay + (int) std::lround (ratio * 100.0);
        // At 48000 Hz the ratio is about 1.843, so offset 300 becomes 553 and lands at 590, past
        // the 512 samples; at 44100 Hz it lands at 545.
        const auto at300 = delay + (int) std::lround (ratio * 300.0);
        ASSERT_GE (at300, 512);
        EXPECT_EQ (eventsOf (f.out), (std::vector<M> { { delay, 0x90, 36, 100 }, { at100, 0x90, 38, 100 } }));

        f.out.clear();
        f.port.beginBlock (320);
        // The start moves only the written position: at 48000 Hz the carried event is 590 - 512 =
        // 78 samples into this chunk and is written at 1102.
        f.port.fillHostBuffer (f.out, chunkOf (512, ratio, delay, 1024));
        EXPECT_EQ (eventsOf (f.out), (std::vector<M> { { 1024 + at300 - 512, 0x80, 36, 0 } }));
    }
}

TEST (PluginBufferMidiOutputPort, OwnMessagesGoBeforeThruAtTheSamePositionAndDirectOnesAtTheStart)
{
    PortFixture f;
    f.port.beginBlock (64);
    // Thru goes in first, so its place after the own note cannot come from the sending order.
    f.port.sendMessage (10, 0x90, 50, 1, true);
    f.port.sendMessage (10, 0x90, 36, 2, false);
    f.port.sendDirect (0xfc, 0, 0);
    f.port.fillHostBuffer (f.out, chunkOf (64));
    EXPECT_EQ (eventsOf (f.out), (std::vector<M> { { 0, 0xfc, 0, 0 }, { 10, 0x90, 36, 2 }, { 10, 0x90, 50, 1 } }));
}

TEST (PluginBufferMidiOutputPort, FromThreeHundredEightyFourQueuedThruNoteOnsAreSkippedButNoteOffsAndOwnNotesStay)
{
    PortFixture f;
    f.port.beginBlock (64);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (f.port.sendMessage (0, 0x90, i % 128, 100, true));
    EXPECT_TRUE (f.port.sendMessage (1, 0x90, 36, 100, false)); // the machine's own note still fits
    // The count includes the own note, so the whole queue, not the thru share alone, reaches
    // thruLimit.
    for (int i = f.port.getQueuedCount(); i < Port::thruLimit; ++i)
        ASSERT_TRUE (f.port.sendMessage (0, 0x90, i % 128, 100, true));

    EXPECT_FALSE (f.port.sendMessage (0, 0x90, 1, 100, true));
    EXPECT_EQ (f.port.getSkippedThru(), 1);
    EXPECT_TRUE (f.port.sendMessage (0, 0x80, 1, 0, true));
    EXPECT_TRUE (f.port.sendMessage (0, 0x90, 1, 0, true)); // a note-on at velocity 0 ends a note too
    EXPECT_TRUE (f.port.sendMessage (2, 0x80, 36, 0, false));

    while (f.port.getQueuedCount() < Port::listCapacity)
        f.port.sendMessage (0, 0xb0, 1, 1, false);
    // A full list refuses even a note-off, and counts it as dropped output rather than skipped
    // thru.
    EXPECT_FALSE (f.port.sendMessage (0, 0x80, 2, 0, true));
    EXPECT_EQ (f.port.getDroppedOutput(), 1);
}

TEST (PluginBufferMidiOutputPort, AChunkThatDidNotRenderLetsOnlyTheCarriedNoteOffsOut)
{
    PortFixture f;
    f.port.beginBlock (64);
    f.port.sendMessage (60, 0x90, 36, 100, false);
    f.port.sendMessage (60, 0x80, 37, 0, false);
    f.port.sendMessage (60, 0xb0, 7, 100, false);
    f.port.fillHostBuffer (f.out, chunkOf (32)); // all three are carried
    EXPECT_TRUE (f.out.isEmpty());

    f.port.sendMessage (0, 0x90, 40, 100, false); // queued, then the chunk does not render
    // At 60 - 32 = 28 the carried note-off would fall inside this chunk, but without a render it
    // goes out at the start, and the other waiting messages are discarded.
    f.port.fillHostBuffer (f.out, { false, 1.0, 0, 32, 0 });
    EXPECT_EQ (eventsOf (f.out), (std::vector<M> { { 0, 0x80, 37, 0 } }));

    f.out.clear();
    f.port.fillHostBuffer (f.out, chunkOf (64));
    EXPECT_TRUE (f.out.isEmpty());
}
} // namespace
