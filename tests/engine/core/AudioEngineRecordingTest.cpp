/*
 * Follows hits from the moment they are played to the events a recorder reads back. Commands and
 * MIDI are given to the engine, blocks are rendered so that it handles them, and drainAll()
 * empties the queue for inspection. The tests cover the queue's limit, how ticks are stamped,
 * note-offs the engine adds itself, MIDI hits handed to an outside face, and the source pad named
 * in multi modes. The last one checks that offline rendering leaves live inputs and extras out.
 */
#include "BlockRenderSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace tulo::test;

std::vector<tulo::RecordedEvent> drainAll (tulo::AudioEngine& engine)
{
    std::vector<tulo::RecordedEvent> all;
    std::array<tulo::RecordedEvent, 256> batch {};
    for (;;)
    {
        const auto n = engine.drainRecordedEvents (batch);
        all.insert (all.end(), batch.begin(), batch.begin() + n);
        // A batch that is not full means the queue is empty. If the count is an exact multiple of
        // 256, one more call returns 0 and ends the loop. 1023 events arrive as three full batches
        // and one of 255.
        if (n < 256)
            break;
    }
    return all;
}
} // namespace

TEST (AudioEngineRecording, AFullQueueCountsWhatItDropsUntilTheRecorderResetsIt)
{
    BlockRenderFixture f;
    // The queue takes 1023 events and then refuses new ones, keeping the oldest. The last event
    // kept therefore has tick 1022, and 1100 - 1023 = 77 are counted as dropped.
    for (int i = 0; i < 1100; ++i)
    {
        auto event = f.engine.buildRecordedHit (i % 32 + 32, 1.0f); // pads outside 0..31 go in as they are
        event.tick = i;
        f.engine.pushRecordedEvent (event);
    }
    const auto events = drainAll (f.engine);
    EXPECT_EQ (events.size(), 1023u);
    EXPECT_EQ (events.back().tick, 1022);
    EXPECT_EQ (f.engine.getRecordedEventOverflow(), 77);
    f.engine.clearRecordedEventOverflow();
    EXPECT_EQ (f.engine.getRecordedEventOverflow(), 0);
}

TEST (AudioEngineRecording, PlayedHitsAreStampedAndDirectOnesAreNotRecorded)
{
    BlockRenderFixture f;
    f.load (2, dcBuffer (0.2));
    f.engine.setRecordArmed (true);
    f.play (120.0, 1.0);

    // The transport is running and recording is armed, so the empty queue is due to the direct
    // calls alone.
    f.engine.triggerPadDirect (2, 1.0f, 0.0f);
    f.engine.releasePadDirect (2);
    f.renderBlocks (EngineFixture::blockSize);
    EXPECT_TRUE (drainAll (f.engine).empty());

    f.engine.triggerPad (2, 0.7f);
    f.midi.add (0, 2, 1.0f, false); // a MIDI note-off at the next block's start
    f.renderBlocks (EngineFixture::blockSize);
    const auto events = drainAll (f.engine);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_TRUE (events[0].noteOn);
    EXPECT_EQ (events[0].targetPad, 2);
    EXPECT_FLOAT_EQ (events[0].velocity, 0.7f);
    const auto tick = tulo::AudioEngine::recordTickAt (0, f.engine.getInternalTransport().positionQuarterNotes.load(), 120.0, engineTestRate);
    // The hit falls in the second block, 128 samples after quarter 1. At 120 BPM a second has two
    // quarters, so the tick is 960 × (1 + 128 / 26040 × 2) ≈ 969.4. The position read on the line
    // above is taken after the render and serves as an upper limit for the note-off.
    EXPECT_NEAR ((double) events[0].tick, 960.0 * (1.0 + 128.0 / engineTestRate * 2.0), 1.0);
    EXPECT_FALSE (events[1].noteOn);
    EXPECT_LE (events[1].tick, tick);

    // Stopped: nothing is recorded.
    f.stop();
    f.engine.triggerPad (2, 1.0f);
    f.renderBlocks (EngineFixture::blockSize);
    EXPECT_TRUE (drainAll (f.engine).empty());
}

TEST (AudioEngineRecording, TicksCountTheOffsetOnlyWhenItMeansSomething)
{
    EXPECT_EQ (tulo::AudioEngine::recordTickAt (0, 2.0, 120.0, 26040.0), 1920);
    // 13020 samples at 26040 Hz are half a second, one quarter at 120 BPM: 1920 + 960 = 2880. In
    // the cases below, a tempo or rate of zero or a negative offset drops the offset and leaves
    // the tick of the position alone.
    EXPECT_EQ (tulo::AudioEngine::recordTickAt (13020, 2.0, 120.0, 26040.0), 2880);
    EXPECT_EQ (tulo::AudioEngine::recordTickAt (13020, 2.0, 0.0, 26040.0), 1920);
    EXPECT_EQ (tulo::AudioEngine::recordTickAt (-5, 2.0, 120.0, 26040.0), 1920);
    EXPECT_EQ (tulo::AudioEngine::recordTickAt (100, 2.0, 120.0, 0.0), 1920);
}

// Two note-ons are pushed and three events come out. Because the first is marked as held by the
// engine, pushing the second puts a note-off in between, with the first note's pitch and the
// second's tick, so the notes meet at 480 without overlapping.
TEST (AudioEngineRecording, AHeldInstrumentNoteIsClosedBeforeTheNextOne)
{
    BlockRenderFixture f;
    tulo::RecordedEvent first;
    first.pad = 9;
    first.noteOn = true;
    first.velocity = 1.0f;
    first.pitch = 3.0f;
    first.pitched = true;
    first.heldByEngine = true;
    auto second = first;
    second.pitch = 5.0f;
    second.tick = 480;
    f.engine.pushRecordedEvent (first);
    f.engine.pushRecordedEvent (second);

    const auto events = drainAll (f.engine);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_TRUE (events[0].noteOn);
    EXPECT_FALSE (events[1].noteOn);
    EXPECT_FLOAT_EQ (events[1].pitch, 3.0f);
    EXPECT_TRUE (events[1].pitched);
    EXPECT_EQ (events[1].tick, 480);
    EXPECT_EQ (events[1].targetPad, -1);
    EXPECT_TRUE (events[2].noteOn);
    EXPECT_FLOAT_EQ (events[2].pitch, 5.0f);
}

// The face is whoever installed the hooks. It may take a hit, in which case the engine stays
// silent; decline it, and the engine plays the pad; or remove its hooks while the pad is held, and
// the pad must still be released.
TEST (AudioEngineRecording, CapturedMidiHitsGoThroughTheFacesHooks)
{
    enum class Face
    {
        takes,
        declines,
        closes
    };
    for (const auto face : { Face::takes, Face::declines, Face::closes })
    {
        BlockRenderFixture f;
        f.load (4, dcBuffer (1.0));
        f.pad (4).setTriggerMode (1); // gated: the lift ends it
        std::vector<int> released;
        f.engine.setPadActivityCallbacks (
            &f, [face] (int pad)
            { return face == Face::takes && pad == 4; },
            [&released] (int pad)
            { released.push_back (pad); });
        f.engine.setMidiPadCapture (true);

        f.midi.add (0, 4, 0.8f, true);
        // With capture on, the hit waits until drainPadActivity() runs the hooks. Rendering by
        // itself neither sounds nor counts it.
        const auto captured = f.renderBlocks (EngineFixture::blockSize * 2);
        EXPECT_TRUE (isSilent (captured)); // held back for the face
        EXPECT_EQ (f.engine.padHitCount (4), 0);

        f.engine.drainPadActivity();
        const auto afterPress = f.renderBlocks (EngineFixture::blockSize * 4);
        EXPECT_EQ (isSilent (afterPress), face == Face::takes);

        if (face == Face::closes)
        {
            f.engine.setPadActivityCallbacks (&f, {}, {});
            f.renderBlocks (EngineFixture::blockSize);
            EXPECT_EQ (f.engine.padHoldLevel (4), 1); // held by the face until the lift
            const auto after = f.renderBlocks (EngineFixture::blockSize * 8);
            // The pad's sample lasts 1.0 s, or 26040 samples, and only 15 blocks have been
            // rendered by now. Silence in the last 128 samples therefore means that the pad was
            // released, not that its sample ran out.
            EXPECT_LT (peak (after, 0, after.getNumSamples() - 128, 128), 1.0e-4f); // released once
            continue;
        }

        f.midi.add (0, 4, 0.0f, false);
        f.renderBlocks (EngineFixture::blockSize);
        f.engine.drainPadActivity();
        const auto afterLift = f.renderBlocks (EngineFixture::blockSize * 8);
        EXPECT_LT (peak (afterLift, 0, afterLift.getNumSamples() - 128, 128), 1.0e-4f);
        // The release hook is called for a face that took the press. After a declined press the
        // engine ends the note itself and the hook hears nothing.
        EXPECT_EQ (released, face == Face::takes ? std::vector<int> { 4 } : std::vector<int> {});
    }
}

TEST (AudioEngineRecording, MultiModeHitsRecordTheirSourcePad)
{
    // Multi pitch over an instrument: two hits without a note-off close the first note.
    {
        BlockRenderFixture f;
        f.hostInstrument (8);
        f.pads.getBankMultiMode (1)->applyState (tulo::BankMultiMode::makeMultiPitchState (f.pad (8), 0, 0));
        f.engine.setRecordArmed (true);
        f.play();
        // Pad 9 is hit but the events name pad 8, the source of its bank. The render between the
        // two hits lets the first be recorded as a held note before the second arrives.
        f.engine.triggerPad (9, 1.0f);
        f.renderBlocks (EngineFixture::blockSize);
        f.engine.triggerPad (9, 0.5f);
        f.renderBlocks (EngineFixture::blockSize);

        const auto events = drainAll (f.engine);
        ASSERT_EQ (events.size(), 3u);
        EXPECT_TRUE (events[0].noteOn);
        EXPECT_EQ (events[0].targetPad, 8);
        EXPECT_TRUE (events[0].heldByEngine);
        EXPECT_FALSE (events[1].noteOn);
        EXPECT_FLOAT_EQ (events[1].pitch, events[0].pitch);
        EXPECT_TRUE (events[1].pitched);
        EXPECT_TRUE (events[2].noteOn);
        EXPECT_FLOAT_EQ (events[2].velocity, 0.5f);
    }

    // Multi level: the source pad is the target and the instance's volume scales the hit.
    {
        BlockRenderFixture f;
        f.load (0, dcBuffer (0.2));
        f.pads.getBankMultiMode (0)->applyState (tulo::BankMultiMode::makeMultiLevelState (f.pad (0), 0));
        const auto hit = f.engine.buildRecordedHit (3, 0.8f);
        const auto* instance = f.pads.getBankMultiMode (0)->getInstance (3);
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (hit.targetPad, 0);
        // The level slot's volume is folded into the velocity, since the event names pad 0 and
        // would otherwise lose how loud slot 3 plays.
        EXPECT_FLOAT_EQ (hit.velocity, instance->getLiveSnapshot().volume.get() * 0.8f);
        EXPECT_FALSE (hit.hasStart);
        EXPECT_FALSE (hit.hasEnd);
    }
}

// Each live source is primed first: a metronome mode that clicks while the transport runs, a
// started turntable, and a MIDI hit on a loaded pad. The silence then shows that the offline flag
// held them back, not that there was nothing to play.
TEST (AudioEngineRecording, OfflineRenderingReadsNoMidiAndPlaysNoClickDeckOrNotices)
{
    BlockRenderFixture f;
    f.load (0, dcBuffer (0.5));
    f.engine.setMetronomeMode (2);
    f.engine.getTurntable().setPad (0);
    f.engine.getTurntable().start();
    f.engine.setOfflineRendering (true);
    f.play();
    f.midi.add (0, 0, 1.0f, true);
    const auto out = f.renderBlocks (4096);
    EXPECT_TRUE (isSilent (out));
    EXPECT_EQ (f.midi.lastBlock, 0); // never asked
    EXPECT_EQ (f.sink.blocks, 0);
    EXPECT_EQ (f.sink.count, 0);
}
