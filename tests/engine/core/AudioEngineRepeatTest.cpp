#include "BlockRenderSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace tulo::test;

/** The absolute samples of the pad's note-ons the sink saw, blocks of the fixture's size. */
struct HitLog
{
    std::vector<long> starts;
    int seen = 0;

    void collect (const FakePadNoteSink& sink, int pad, long blockStart)
    {
        for (; seen < sink.count; ++seen)
            if (sink.events[(size_t) seen].noteOn && sink.events[(size_t) seen].pad == pad)
                starts.push_back (blockStart + sink.events[(size_t) seen].sampleOffset);
    }
};

HitLog runBlocks (BlockRenderFixture& f, int pad, int blocks, std::function<void (int)> beforeBlock = {})
{
    HitLog log;
    for (int b = 0; b < blocks; ++b)
    {
        if (beforeBlock)
            beforeBlock (b);
        f.renderBlocks (EngineFixture::blockSize);
        log.collect (f.sink, pad, (long) b * EngineFixture::blockSize);
    }
    return log;
}
} // namespace

TEST (AudioEngineRepeat, FreeRunningRepeatsEverySixteenthAtTheTempo)
{
    BlockRenderFixture f;
    f.load (1, dcBuffer (0.05));
    f.engine.getInternalTransport().bpm = 120.0;
    f.engine.startRepeat (1, 1.0f, 240);
    const auto log = runBlocks (f, 1, 120);
    ASSERT_GE (log.starts.size(), 4u);
    for (size_t i = 0; i < log.starts.size(); ++i)
        EXPECT_NEAR (log.starts[i], (long) (i * 3255), 1) << i;
}

TEST (AudioEngineRepeat, SyncedRepeatsFallOnTheGrid)
{
    BlockRenderFixture f;
    f.load (1, dcBuffer (0.05));
    f.play (120.0, 0.1);
    f.engine.startRepeat (1, 1.0f, 240);
    const auto log = runBlocks (f, 1, 120);
    ASSERT_GE (log.starts.size(), 3u);
    for (size_t i = 0; i < log.starts.size(); ++i)
    {
        const auto position = 0.1 + log.starts[i] * 2.0 / engineTestRate; // 120 BPM: 2 quarters a second
        EXPECT_NEAR (position, 0.25 * (double) (i + 1), 4.0 / engineTestRate) << i; // within two samples
    }
}

TEST (AudioEngineRepeat, APressOnTheGridSoundsAtOnceAndJustAfterItWaits)
{
    for (const auto late : { 0.0, 0.001 })
    {
        BlockRenderFixture f;
        f.load (1, dcBuffer (0.05));
        f.engine.setRepeatRate (0.25);
        f.play (120.0, 1.0 + late);
        f.midi.add (0, 1, 1.0f, true);
        const auto log = runBlocks (f, 1, 30);
        ASSERT_FALSE (log.starts.empty());
        if (late == 0.0)
            EXPECT_EQ (log.starts[0], 0);
        else
            EXPECT_NEAR (log.starts[0], (0.25 - late) / 2.0 * engineTestRate, 1.0);
    }
}

TEST (AudioEngineRepeat, AJumpBackRealignsToTheGrid)
{
    BlockRenderFixture f;
    f.load (1, dcBuffer (0.05));
    f.play (120.0, 4.0);
    f.engine.startRepeat (1, 1.0f, 480);
    f.renderBlocks (EngineFixture::blockSize * 4);

    f.engine.getInternalTransport().positionQuarterNotes = 1.1; // back by almost three beats
    HitLog log;
    log.seen = f.sink.count;
    for (int b = 0; b < 80; ++b)
    {
        f.renderBlocks (EngineFixture::blockSize);
        log.collect (f.sink, 1, (long) b * EngineFixture::blockSize);
    }
    // The next grid line after 1.1 is 1.5: 0.4 quarters (0.2 s) later, not the stale 4.5.
    ASSERT_FALSE (log.starts.empty());
    EXPECT_NEAR (log.starts[0], 0.2 * engineTestRate, 2.0);
}

TEST (AudioEngineRepeat, ClearingTheSampleEndsTheRepeat)
{
    BlockRenderFixture f;
    f.load (1, dcBuffer (0.05));
    f.engine.getInternalTransport().bpm = 120.0;
    f.engine.startRepeat (1, 1.0f, 240);
    runBlocks (f, 1, 40);
    const auto before = f.sink.noteOns (1);
    ASSERT_GT (before, 0);

    f.pad (1).assignSampleId ({});
    runBlocks (f, 1, 100);
    EXPECT_EQ (f.sink.noteOns (1), before);
    EXPECT_EQ (f.engine.getRepeatSlot (0).pad, -1);
}

TEST (AudioEngineRepeat, WithEveryRepeatSlotBusyAPressPlaysOnce)
{
    BlockRenderFixture f;
    for (int pad = 0; pad < 9; ++pad)
        f.load (pad, dcBuffer (0.05));
    f.engine.getInternalTransport().bpm = 120.0;
    for (int pad = 0; pad < 8; ++pad)
        f.engine.startRepeat (pad, 1.0f, 960);
    f.engine.startRepeat (8, 1.0f, 240);
    runBlocks (f, 8, 200);
    EXPECT_EQ (f.sink.noteOns (8), 1);
    EXPECT_GT (f.sink.noteOns (0), 1);
}
