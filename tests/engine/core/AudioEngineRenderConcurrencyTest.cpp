/*
 * Drives one engine from two threads at once: one renders blocks without pause while the test's
 * own thread spends 300 rounds triggering pads, draining queues, changing the click sound and
 * publishing overlay maps. They share the engine and three atomics: running ends the render loop,
 * finite turns false for good once a block holds a bad sample, and blocks shows how far the render
 * has got. The final checks are loose because the interleaving differs from run to run.
 */
#include "BlockRenderSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace tulo::test;
} // namespace

TEST (AudioEngineRenderConcurrency, QueuesDrainSoundsChangeAndOverlaysSwapWhileTheRenderRuns)
{
    BlockRenderFixture f;
    for (int pad = 0; pad < 8; ++pad)
        f.load (pad, toneBuffer (300.0 + pad * 40.0, 0.1));
    f.engine.setRecordArmed (true);
    f.engine.setMetronomeMode (2);
    f.engine.setRepeatRate (0.25);
    f.engine.setPadActivityCallbacks (
        &f, [] (int pad)
        { return pad % 2 == 0; },
        [] (int) {});
    f.play (140.0);

    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };

    // The MIDI source belongs to the audio thread: it makes its own hits there.
    struct ThreadMidi : tulo::MidiIntentSource
    {
        tulo::MidiIntentList process (const juce::MidiBuffer&, int) override
        {
            ++block;
            intents[0] = { 3, block % 8, 0.9f, block % 2 == 0, -1 };
            return { intents.data(), 1 };
        }
        void setClock (const tulo::MidiClockState&) override {}
        // The list returned by process points into this array, so it must outlive the call; a
        // local array would dangle.
        std::array<tulo::MidiIntent, 1> intents {};
        int block = 0;
    } threadMidi;
    f.engine.setMidiIntentSource (&threadMidi);

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> block (2, EngineFixture::blockSize);
                           juce::MidiBuffer midi;
                           while (running.load())
                           {
                               f.engine.renderBlock (block, midi);
                               if (! allFinite (block))
                                   finite = false;
                               ++blocks;
                           } });

    std::array<tulo::RecordedEvent, 256> drained {};
    const char* sounds[] { "sine", "square", "noise", "classic" };
    int recorded = 0;
    for (int round = 0; round < 300; ++round)
    {
        f.engine.setMidiPadCapture (round % 3 != 0);
        f.engine.triggerPad (round % 8, 1.0f);
        if (round % 5 == 0)
            f.engine.startRepeat (round % 8, 0.8f, 240);
        f.engine.drainPadActivity();
        // A full batch of 256 may have left more in the queue, so only a shorter one ends the
        // loop.
        for (int n = 256; n == 256;)
        {
            n = f.engine.drainRecordedEvents (drained);
            recorded += n;
        }
        if (round % 4 == 0)
            f.engine.setMetronomeSound (sounds[(size_t) (round / 4) % 4]);
        if (round % 6 == 0)
        {
            auto map = std::make_unique<tulo::EffectChainHost::OverlayMap>();
            (*map)[round % 3] = std::make_unique<tulo::MixOverlay>();
            f.engine.getEffectChainHost().publish (std::move (map));
        }
        f.engine.collectRetired (tulo::util::highResolutionTicks() + 10000);
        if (round % 50 == 0)
        {
            // The first new block may have begun before this read, but the second began after it.
            // Six rounds wait here (0, 50 and so on to 250), so at least 12 blocks are rendered,
            // which the check for more than 10 relies on.
            const auto seen = blocks.load();
            while (blocks.load() < seen + 2)
                std::this_thread::yield();
        }
    }

    running = false;
    // The thread uses the engine, the atomics and threadMidi by reference, so it must end before
    // the callbacks are cleared and these locals go away.
    audio.join();
    f.engine.setPadActivityCallbacks (&f, {}, {});
    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (recorded, 0);
}
