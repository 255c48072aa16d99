#include "effects/ChainTestSupport.h"
#include "engine/core/EngineTestSupport.h"
#include "midi/FakeMidiDeviceBackend.h"
#include "midi/MidiDeviceManager.h"
#include "midi/MidiRouterTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace tulo::test;

constexpr int denseBlock = 1024;

/** An engine prepared for blocks of 1,024 whose MIDI comes through the router from the host
    and the device slots, every pad with a sound, a chain and a mix group of its own. */
struct DenseMidiEngine : EngineFixture
{
    DenseMidiEngine()
    {
        engine.prepare (engineTestRate, denseBlock);
        router.prepare (engineTestRate, denseBlock);
        router.setInputDrain (&drain);
        router.setRenderEpoch (&engine.getRenderCounters());
        engine.setMidiIntentSource (&router);
        for (int p = 0; p < tulo::numPads; ++p)
        {
            load (p, toneBuffer (100.0 + 10.0 * p, 0.2, 0.1f));
            pad (p).setChannelAssignment (p);
            pad (p).setMixGroup (1 + p % 8);
            engine.padChain (p).tree = chainOf ({ makeSlot (tulo::EffectType::delay, 1, 0, { { "time", 20.0f } }) });
            engine.padChain (p).rebuildFromTree();
        }
    }

    /** Note pairs spread over the block, each pad in turn. */
    static juce::MidiBuffer notePairs (int pairs)
    {
        juce::MidiBuffer midi;
        midi.ensureSize (16384);
        for (int i = 0; i < pairs; ++i)
        {
            const auto at = static_cast<int> (static_cast<juce::int64> (i) * (denseBlock - 2) / pairs);
            const auto note = 36 + i % tulo::numPads;
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), at);
            midi.addEvent (juce::MidiMessage::noteOff (1, note), at + 1);
        }
        return midi;
    }

    int startsCounted() const
    {
        int starts = 0;
        for (int p = 0; p < tulo::numPads; ++p)
            starts += engine.padStartCount (p);
        return starts;
    }

    ~DenseMidiEngine() { engine.setMidiIntentSource (nullptr); }

    tulo::MidiRouter router;
    FakeMidiDrain drain;
    juce::AudioBuffer<float> block { 2, denseBlock };
};
} // namespace

TEST (MidiRouterRealTime, TwoHundredFiftySixEventsABlockFromHostAndDevicesAllPlayAndAllocateNothing)
{
    DenseMidiEngine f;
    const auto warmUp = DenseMidiEngine::notePairs (10);
    f.engine.renderBlock (f.block, warmUp);
    const auto midi = DenseMidiEngine::notePairs (64); // 128 host events
    const auto device = DenseMidiEngine::notePairs (16);
    const auto before = f.startsCounted();
    std::array<tulo::BindingMessage, tulo::MidiRouter::bindingQueueSize> drained;

    AllocationCounter counter;
    for (int i = 0; i < 4; ++i)
    {
        for (int slot = 1; slot <= 4; ++slot) // 32 events on each of four device ports
            f.drain.pending[(size_t) slot].addEvents (device, 0, -1, 0);
        f.engine.renderBlock (f.block, midi);
        f.router.popBindingMessages (drained.data());
    }
    EXPECT_EQ (counter.allocations(), 0u);

    EXPECT_EQ (f.startsCounted() - before, 4 * (64 + 4 * 16)) << "every note-on of the block was taken";
    EXPECT_EQ (f.engine.getDroppedMidiIntentCount(), 0u);
    EXPECT_TRUE (allFinite (f.block));
    EXPECT_GT (rms (f.block, 0), 1.0e-3f);
}

TEST (MidiRouterRealTime, NotesBeyondTheBlocksRoomAreDroppedAndCounted)
{
    DenseMidiEngine f;
    const auto pairs = tulo::MidiRouter::maxIntents / 2 + 52; // 104 notes too many
    const auto midi = DenseMidiEngine::notePairs (pairs);

    // The notes the block has room for: the first ones in time.
    int onsWithRoom = 0, notes = 0;
    for (const auto metadata : midi)
        if (notes++ < tulo::MidiRouter::maxIntents && metadata.getMessage().isNoteOn())
            ++onsWithRoom;

    f.engine.renderBlock (f.block, midi);
    EXPECT_EQ (f.engine.getDroppedMidiIntentCount(), 104u);
    EXPECT_EQ (f.startsCounted(), onsWithRoom) << "the first ones played";

    f.engine.renderBlock (f.block, midi);
    EXPECT_EQ (f.engine.getDroppedMidiIntentCount(), 208u) << "counted across blocks";

    juce::MidiBuffer none;
    f.engine.renderBlock (f.block, none);
    EXPECT_EQ (f.engine.getDroppedMidiIntentCount(), 208u);
}

/** Two devices play a 2 KB dump and 40 notes into every block, and a 64 KB dump now and then,
    from their own thread as a device would: the blocks that route it all allocate nothing,
    every dump that fits arrives whole, and each 64 KB one is dropped and counted. */
TEST (MidiRouterRealTime, SysexBurstsOnTwoPortsAllocateNothingAndTheTooLongOneIsCounted)
{
    FakeMidiDevices devices;
    tulo::MidiDeviceManager manager { std::make_unique<FakeMidiDeviceBackend> (devices) };
    devices.plug ("a");
    devices.plug ("b");
    manager.syncDevices();
    ASSERT_TRUE (manager.hasOpenInput (1) && manager.hasOpenInput (2));

    tulo::MidiRouter router;
    router.setInputDrain (&manager);
    router.prepare (48000.0, 256);

    const auto dump = [] (int bytes)
    {
        std::vector<juce::uint8> data ((size_t) bytes - 2, 0x11);
        data[0] = 0x7d; // non-commercial manufacturer
        return juce::MidiMessage::createSysExMessage (data.data(), (int) data.size());
    };
    const auto small = dump (2048), huge = dump (65536);
    constexpr int blocks = 16, notes = 40;
    const juce::MidiBuffer none;

    // The device plays block b once the router has taken block b − 1, and says so in `played`.
    std::atomic<int> played { -1 }, taken { -1 };
    std::thread device ([&]
                        {
                            for (int block = 0; block < blocks; ++block)
                            {
                                while (taken.load() != block - 1)
                                    std::this_thread::yield();
                                for (const auto* name : { "a", "b" })
                                {
                                    devices.play (name, small);
                                    if (block % 4 == 1)
                                        devices.play (name, huge);
                                    for (int i = 0; i < notes; ++i)
                                        devices.play (name, juce::MidiMessage::noteOn (1, 36 + i % 32, 0.8f));
                                    for (int i = 0; i < notes; ++i)
                                        devices.play (name, juce::MidiMessage::noteOff (1, 36 + i % 32));
                                }
                                played = block;
                            } });

    std::array<tulo::BindingMessage, tulo::MidiRouter::bindingQueueSize> queued;
    int dumpsArrived = 0, noteOns = 0, hugeSent = 0;
    AllocationCounter counter;
    for (int block = 0; block < blocks; ++block)
    {
        hugeSent += block % 4 == 1 ? 2 : 0;
        while (played.load() != block)
            std::this_thread::yield();

        const auto list = router.process (none, 256);
        for (int i = 0; i < list.count; ++i)
            noteOns += list.intents[i].pad >= 0 && list.intents[i].noteOn ? 1 : 0;
        const auto count = router.popBindingMessages (queued.data());
        for (int i = 0; i < count; ++i)
            dumpsArrived += queued[(size_t) i].status == 0xf0 ? 1 : 0;
        taken = block;
    }
    device.join();
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (manager.getDroppedMessageCount(), (std::uint32_t) hugeSent);
    EXPECT_EQ (dumpsArrived, 2 * blocks);
    EXPECT_EQ (noteOns, 2 * blocks * notes);
    manager.closeAll();
}
