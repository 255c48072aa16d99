/*
 * Runs the router's process call on one thread while another keeps changing its mappings, and
 * checks that no intent is malformed and no snapshot is lost. The audio thread wraps each block in
 * the started and finished counters of a shared render epoch. The test thread publishes a new
 * mapping each round, drains the queues and collects old snapshots, relying on that epoch alone to
 * keep the ones still being read. Once the audio thread has joined, a last collection must bring
 * the total to one snapshot per round.
 */
#include "midi/MidiRouterTestSupport.h"

#include "engine/HighResolutionClock.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace tulo;
using namespace tulo::test;

/** Device input made on the audio thread itself, as the collectors hand it over. */
struct SteadyDrain : MidiInputDrain
{
    void discardPendingInput() override {}
    void removeNextBlockOfMessages (int slot, juce::MidiBuffer& destination, int numSamples) override
    {
        // Even events are note-ons and odd ones note-offs, with the slot number as the channel
        // bits. For slot 1 and 128 samples they land at 1, 14, 27 and so on up to 92, so they
        // arrive in time order.
        for (int i = 0; i < 8; ++i)
        {
            const auto at = (i * 13 + slot) % numSamples;
            const auto note = static_cast<juce::uint8> (36 + (i + slot) % 40);
            const juce::uint8 bytes[] { static_cast<juce::uint8> ((i % 2 == 0 ? 0x90 : 0x80) | slot), note, 100 };
            destination.addEvent (bytes, 3, at);
        }
    }
    void setSampleRate (double) override {}
    void closeAll() override {}
};
} // namespace

TEST (MidiRouterConcurrency, ProcessRunsWhileTheMessageThreadRepublishesResetsAndCollects)
{
    RenderCounters epoch;
    MidiRouter router;
    SteadyDrain drain;
    RecordingThruSink thru;
    router.setRenderEpoch (&epoch);
    router.setInputDrain (&drain);
    router.setThruSink (&thru);
    router.prepare (26040.0, 128);

    juce::MidiBuffer host;
    host.ensureSize (4096);
    for (int i = 0; i < 32; ++i)
        host.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 36 + i, 0.5f), i * 4);
    host.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 5);

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, badIntents { 0 };
    std::thread audio ([&]
                       {
                           while (! stop.load())
                           {
                               // The started count must rise before process reads a snapshot and
                               // the finished count only after the intents are used. Otherwise the
                               // collector could take the block for done and free what it still
                               // reads.
                               epoch.rendersStarted.fetch_add (1, std::memory_order_acq_rel);
                               router.setClock ({ 1.0, 120.0, 26040.0, 960 });
                               const auto list = router.process (host, 128);
                               // A pad of -1 is allowed: it marks a message that plays nothing.
                               for (int i = 0; i < list.count; ++i)
                                   if (list.intents[i].pad > 31 || list.intents[i].sampleOffset < 0 || list.intents[i].sampleOffset > 127)
                                       badIntents.fetch_add (1);
                               epoch.rendersFinished.fetch_add (1, std::memory_order_acq_rel);
                               blocks.fetch_add (1);
                           } });

    std::array<BindingMessage, MidiRouter::bindingQueueSize> messages;
    std::array<MonitorEvent, 64> monitor;
    router.setMonitorEnabled (true);
    int collected = 0;
    for (int round = 0; round < 300; ++round)
    {
        // The values run past their valid range on purpose: the pad goes up to 39, though pads end
        // at 31. The intent check on the audio thread would catch one that got through.
        MappingChangeSet changes;
        const auto port = round % 8;
        changes.routeEdits.push_back ({ port, 1 + round % 16, static_cast<std::uint8_t> (round % 5), static_cast<std::uint8_t> (round % 40), 7 });
        changes.bindingEdits.push_back ({ port, 0, 1 + round % 16, 36 + round % 32, { static_cast<ControlAddressId> (1 + round), 0, 0, 0, 1 } });
        if (round % 7 == 0)
            changes.routeResets.push_back (port);
        router.applyMappingChanges (changes);
        router.markPortDirty (round % 8);
        if (round % 5 == 0)
            router.handleSlotChanged (1 + round % 7);
        if (round % 11 == 0)
            router.resetHeldNotes();
        router.setPadMapping (round % 3 == 0 ? MidiRouter::PadMappingMode::bankRelative : MidiRouter::PadMappingMode::absolute, round % 4);
        router.popBindingMessages (messages.data());
        router.popMonitorEvents (monitor.data(), (int) monitor.size());
        // Far past every deadline: only the render epoch keeps a snapshot a block may still read.
        collected += (int) router.collectRetiredSnapshots (static_cast<double> (util::highResolutionTicks()) + 1.0e9).size();
        if (round % 50 == 0)
            std::this_thread::yield();
    }

    stop = true;
    audio.join();
    // No block runs any more and the time lies beyond every deadline, so this takes whatever the
    // loop had to leave behind.
    collected += (int) router.collectRetiredSnapshots (1.0e18).size();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (badIntents.load(), 0);
    EXPECT_EQ (collected, 300) << "every retired snapshot is freed once no block can read it";
    EXPECT_EQ (router.getRetiredCount(), 0);
}
