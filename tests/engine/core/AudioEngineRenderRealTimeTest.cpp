#include "BlockRenderSupport.h"

#include "engine/sequencer/SequencerScheduler.h"
#include "state/SegmentModel.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

/** Everything the block render can run at once: a looping segment, MIDI hits and notes,
    note repeat, the click with a count-in, the capture, the deck through its mixer, an
    instrument, recording, a routed bus and a mix overlay. */
struct BusyEngine : BlockRenderFixture
{
    BusyEngine()
    {
        for (int pad = 0; pad < 24; ++pad)
        {
            if (pad != 1) // a pad without sound: its repeats end
                load (pad, toneBuffer (200.0 + pad * 15.0, 0.3, 0.2f));
            this->pad (pad).setMixGroup (pad % 3 + 1);
        }
        hostInstrument (30);

        auto& segment = sequencer.getSegment (0);
        for (int i = 0; i < 16; ++i)
        {
            tulo::SequencerEvent event;
            event.eventPad = i % 12;
            event.tick = i * 240;
            event.gateLength = 120;
            event.velocity = 0.8f;
            event.eventId = sequencer.nextEventId++;
            segment.addEvent (event);
        }
        engine.getScheduler().compileSegment (segment, 960, false);

        std::array<tulo::ChannelRoute, tulo::AudioEngine::numChannelRoutes> routes {};
        routes[2] = { 2, 2 };
        engine.setChannelRouting (routes);

        engine.setMetronomeMode (2);
        engine.setRecordArmed (true);
        engine.setRepeatRate (0.25);
        engine.getMasterCapture().arm();
        auto& deck = engine.getTurntable();
        deck.setPad (5);
        deck.setEngaged (true);
        deck.start();
        play (128.0);
    }

    void feed (int block)
    {
        if (block % 3 == 0)
            midi.add (block % 100, block % 20, 0.7f, true);
        if (block % 3 == 1)
            midi.add (5, (block - 1) % 20, 0.0f, false);
        if (block % 7 == 0)
            midi.add (0, 30, 0.6f, (block / 7) % 2 == 0, 60);
        if (block % 11 == 0)
            engine.triggerPad (block % 24, 0.9f);
        if (block % 13 == 0)
            engine.startRepeat (block % 8, 1.0f, 120);
        if (block % 17 == 0)
            engine.stopAllRepeats();
        if (block % 5 == 2)
            engine.pressPad (block % 24, 0.8f); // held for two blocks, repeating
        if (block % 5 == 4)
            engine.liftPad ((block - 2) % 24);
        if (block % 10 == 3)
        {
            engine.pressPad (20, 0.8f); // a tap within one block
            engine.liftPad (20);
        }
        if (block % 19 == 0)
            engine.requestCountIn();
        if (block % 31 == 5)
            engine.requestMetronomePreview();
        if (block % 23 == 0)
            engine.getTurntable().cue (block * 10);
        if (block % 29 == 0)
            engine.getTurntable().crossfaderPosition = (block % 5) / 4.0f;
        if (block == 150)
            stop();
        if (block == 170)
            play (90.0, 2.0);
    }
};
} // namespace

TEST (AudioEngineRenderRealTime, TheWholeBlockRenderAllocatesNothing)
{
    BusyEngine f;
    juce::AudioBuffer<float> block (4, EngineFixture::blockSize);
    juce::MidiBuffer midi;
    std::array<tulo::RecordedEvent, 256> drained {};

    // One pass before counting: the first block of each path may touch lazily built state.
    f.feed (0);
    f.engine.renderBlock (block, midi);

    constexpr int lengths[] { 128, 1, 0, 64, 100, 77 };
    AllocationCounter counter;
    for (int i = 1; i < 400; ++i)
    {
        f.feed (i);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 4, lengths[(size_t) i % std::size (lengths)]);
        f.engine.renderBlock (view, midi);
        if (i % 4 == 0)
            f.engine.drainRecordedEvents (drained);
    }
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_TRUE (allFinite (block));
    EXPECT_GT (f.engine.getMasterCapture().getCapturedFrames(), 0);
}
