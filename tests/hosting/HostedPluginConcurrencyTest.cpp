/*
 * Runs a render loop on a second thread while the test thread, acting as message thread, loads,
 * reuses, removes and reconfigures hosted plug-ins. One test goes through the pad host and its
 * render counters, the other calls a single effect directly. Neither examines the sound: what
 * counts is that the loads become ready and that both threads get to the end. Each test stops and
 * joins its render thread before the objects that thread refers to are reset or destroyed.
 */
#include "engine/RenderCounters.h"
#include "engine/instrument/PadInstrumentHost.h"
#include "hosting/HostedEffect.h"
#include "hosting/HostedInstrument.h"

#include "HostingTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

// Hosted plug-ins changed on the message thread while another thread renders them.
namespace
{
using namespace tulo;
using namespace tulo::test;

constexpr int block = 256;

TEST (HostedPluginConcurrency, InstrumentReloadsAndRemovalsWhileThePadRenders)
{
    HostingWorld world;
    const auto description = world.know (testSineBundle());
    ASSERT_TRUE (description.has_value());

    // Host and render thread share these counters: a started count ahead of the finished one means
    // that a pass is under way and may hold a raw instrument pointer.
    RenderCounters counters;
    PadInstrumentHost host;
    host.setRenderCounters (&counters);
    host.setHostingContext (world.context());
    host.setInstrumentFactory ([]
                               { return std::make_unique<HostedInstrument>(); });
    host.prepare (hostingEngineRate, block);

    std::atomic<bool> running { true };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> out (2, block);
                           int tick = 0;
                           while (running.load())
                           {
                               // The started count rises before the pass looks up any instrument,
                               // and the finished count only after its last use, so the pointer's
                               // whole use lies between the two.
                               counters.rendersStarted.fetch_add (1);
                               host.applyChangedPads();
                               // Every eighth pass strikes a note; 60 + tick % 12 gives 68, 64 and
                               // 60 in turn.
                               if ((++tick % 8) == 0)
                                   host.noteOn (0, 60 + tick % 12, 100, block * 4, true);
                               host.countDownScheduledOffs (block);
                               // The pointer is fetched anew in each pass and may be null, as the
                               // pad has no instrument between a removal and the next load.
                               if (auto* instrument = host.liveInstrument (0))
                                   instrument->render (out, block);
                               counters.rendersFinished.fetch_add (1);
                               std::this_thread::yield();
                           } });

    for (int round = 0; round < 6; ++round)
    {
        auto node = padInstrumentNode (*description, 60 + round);
        // A different root note each round, 60 to 65, makes the node differ from the previous one.
        host.rebuildPad (0, node);
        ASSERT_TRUE (pumpUntil ([&]
                                { return host.ownedInstrument (0) != nullptr && host.ownedInstrument (0)->isReady(); },
                                10000));
        host.rebuildPad (0, node); // reused while the audio thread has it: no prepare
        pumpFor (20);
        host.removeInstrument (0);
        host.collectRetired (std::numeric_limits<juce::int64>::max());
    }

    running.store (false);
    audio.join();
    host.reset (false);
}

TEST (HostedPluginConcurrency, KnobMovesAndReloadsOfTheSlotWhileTheEffectProcesses)
{
    HostingWorld world;
    const auto description = world.know (testSineBundle());
    ASSERT_TRUE (description.has_value());

    juce::ValueTree slot (ids::effectSlot);
    hosted::writeHostedPluginState (slot, *description);
    HostedEffect effect;
    effect.setHostingContext (world.context());
    effect.prepare (hostingEngineRate, block);
    effect.loadState (slot);
    ASSERT_TRUE (pumpUntil ([&]
                            { return effect.isInstanceReady(); },
                            10000));

    std::atomic<bool> running { true };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, block);
                           while (running.load())
                           {
                               // The effect works in place, so without clearing, each pass would
                               // be fed the output of the one before.
                               buffer.clear();
                               effect.process (buffer, block, nullptr, nullptr);
                               std::this_thread::yield();
                           } });

    for (int move = 0; move < 400; ++move)
    {
        effect.setParam ("level", (float) (move % 10) / 10.0f);
        // The slot is reloaded eight times during the 400 moves, with the knob naming "level" at
        // 0, 100, 200 and 300 and nothing at 50, 150, 250 and 350.
        if (move % 50 == 0)
        {
            HostedEffect::setKnobParams (slot, { move % 100 == 0 ? "level" : "" });
            effect.loadState (slot);
        }
        // Pumping only on every twentieth move lets changes pile up between two turns of the
        // message loop.
        if (move % 20 == 0)
            pumpFor (1);
    }

    running.store (false);
    audio.join();
}
} // namespace
