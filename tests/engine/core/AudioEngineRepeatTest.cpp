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

TEST (AudioEngineRepeat, AStopAtAHitsSampleSilencesThatHit)
{
    // The stop is asked for before the hit is due, so the hit on its sample must not sound:
    // a face stop is drained before the block's repeats are laid out, and a note-off beats a
    // repeat hit at the same offset.
    enum class Stop
    {
        none,
        face,
        noteOff
    };
    for (const auto stop : { Stop::none, Stop::face, Stop::noteOff })
    {
        SCOPED_TRACE (stop == Stop::none ? "no stop" : stop == Stop::face ? "face stop"
                                                                          : "note-off");
        BlockRenderFixture f;
        f.load (1, dcBuffer (0.05));
        f.engine.setRepeatRate (0.25);
        f.play (120.0, 1.0);
        f.midi.add (0, 1, 1.0f, true);
        f.renderBlocks (EngineFixture::blockSize); // the first hit, on the grid line at 1.0

        f.engine.getInternalTransport().positionQuarterNotes = 1.25; // the next line at the block's first sample
        if (stop == Stop::face)
            f.engine.stopRepeat (1);
        if (stop == Stop::noteOff)
            f.midi.add (0, 1, 0.0f, false);
        HitLog log;
        log.seen = f.sink.count;
        f.renderBlocks (EngineFixture::blockSize);
        log.collect (f.sink, 1, 0);

        if (stop == Stop::none)
            EXPECT_EQ (log.starts, (std::vector<long> { 0 }));
        else
            EXPECT_TRUE (log.starts.empty());
    }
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

namespace
{
constexpr int clickLength = 781; // dcBuffer (0.03): quiet for more than the onset gap between sixteenths

/** The first hits match the expected starts to within two samples (the declick's rise). */
void expectHitsAt (const std::vector<int>& heard, const std::vector<double>& expected)
{
    ASSERT_EQ (heard.size(), expected.size());
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_NEAR (heard[i], expected[i], 2.0) << "hit " << i;
}

/** A short click on pad 1 under note repeat at 120 BPM, pressed on the face or by MIDI
    before the first block, held for `heldBlocks`, let go, and rendered on for 100 blocks:
    one continuous signal. */
struct HeldPad
{
    enum class Press
    {
        face,
        midi
    };

    HeldPad (double interval, bool playing, Press press, int heldBlocks)
        : liftAt (heldBlocks * EngineFixture::blockSize)
    {
        f.load (1, dcBuffer (clickLength / engineTestRate));
        f.engine.setRepeatRate (interval);
        if (playing)
            f.play (120.0, 0.1);
        else
            f.engine.getInternalTransport().bpm = 120.0;

        if (press == Press::face)
            f.engine.pressPad (1, 1.0f);
        else
            f.midi.add (0, 1, 1.0f, true);
        const auto held = f.renderBlocks (liftAt);

        if (press == Press::face)
            f.engine.liftPad (1);
        else
            f.midi.add (0, 1, 0.0f, false);
        const auto after = f.renderBlocks (EngineFixture::blockSize * 100);

        out.setSize (1, held.getNumSamples() + after.getNumSamples());
        out.copyFrom (0, 0, held, 0, 0, held.getNumSamples());
        out.copyFrom (0, held.getNumSamples(), after, 0, 0, after.getNumSamples());
    }

    std::vector<int> hits() const { return onsets (out, 0); }
    int endOfSound() const { return tulo::test::endOfSound (out.getReadPointer (0), out.getNumSamples(), 1.0e-4f); }

    BlockRenderFixture f;
    const int liftAt;
    juce::AudioBuffer<float> out;
};
} // namespace

TEST (AudioEngineRepeat, AHeldFacePressRepeatsAtTheRateUntilItsLift)
{
    struct Case
    {
        double interval; // quarter notes
        bool playing;
        double firstHit; // samples after the press
    };
    // 120 BPM at 26,040 Hz: a quarter note is 13,020 samples. Playing from 0.1, the first
    // hit waits for the grid line after the press. Stopped, the last hit is still sounding
    // at the lift.
    const Case cases[] {
        { 0.25, false, 0.0 },
        { 0.125, false, 0.0 },
        { 0.25, true, 1953.0 }, // (0.25 - 0.1) quarter notes
        { 0.5, true, 5208.0 }, // (0.5 - 0.1)
    };
    constexpr int heldBlocks = 230; // 29,440 samples

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "interval " << c.interval << (c.playing ? " playing" : " stopped"));
        const HeldPad face (c.interval, c.playing, HeldPad::Press::face, heldBlocks);

        const auto spacing = c.interval * 13020.0;
        std::vector<double> expected;
        for (auto at = c.firstHit; at < face.liftAt; at += spacing)
            expected.push_back (at);
        const auto heard = face.hits();
        expectHitsAt (heard, expected);

        // Nothing starts after the lift; the hit in flight plays to its end.
        ASSERT_FALSE (heard.empty());
        EXPECT_LT (heard.back(), face.liftAt);
        EXPECT_NEAR (face.endOfSound(), heard.back() + clickLength, 60.0);

        const HeldPad midi (c.interval, c.playing, HeldPad::Press::midi, heldBlocks);
        EXPECT_EQ (heard, midi.hits()) << "the face press repeats as a MIDI note-on does";
    }
}

TEST (AudioEngineRepeat, WithTheRateOffAHeldPressPlaysOnce)
{
    const HeldPad face (0.0, false, HeldPad::Press::face, 230);
    expectHitsAt (face.hits(), { 0.0 });
}

namespace
{
/** Pad 1 pressed on the face with note repeat on at a sixteenth, 120 BPM. */
struct PadHeldWithRepeat : BlockRenderFixture
{
    PadHeldWithRepeat()
    {
        load (1, dcBuffer (clickLength / engineTestRate));
        engine.setRepeatRate (0.25);
        engine.getInternalTransport().bpm = 120.0;
        engine.pressPad (1, 1.0f);
    }
};
} // namespace

TEST (AudioEngineRepeat, APressLiftedBeforeTheNextBlockStillSoundsOnce)
{
    PadHeldWithRepeat f;
    f.engine.liftPad (1);
    expectHitsAt (onsets (f.renderBlocks (EngineFixture::blockSize * 200), 0), { 0.0 });
}

TEST (AudioEngineRepeat, TheLiftEndsTheRepeatAfterTheRateWasSwitchedOff)
{
    PadHeldWithRepeat f;
    expectHitsAt (onsets (f.renderBlocks (EngineFixture::blockSize * 60), 0), { 0.0, 3255.0, 6510.0 });

    f.engine.setRepeatRate (0.0);
    f.engine.liftPad (1);
    f.renderBlocks (EngineFixture::blockSize * 20); // the hit in flight ends
    EXPECT_TRUE (isSilent (f.renderBlocks (EngineFixture::blockSize * 100), 1.0e-4f));
}

TEST (AudioEngineRepeat, AMidiHitPassedOnByTheFaceRepeatsUntilItEnds)
{
    for (const auto closeFace : { false, true })
    {
        SCOPED_TRACE (closeFace ? "the face goes away" : "note-off");
        BlockRenderFixture f;
        f.load (1, dcBuffer (clickLength / engineTestRate));
        f.engine.setRepeatRate (0.25);
        f.engine.getInternalTransport().bpm = 120.0;
        f.engine.setPadActivityCallbacks (
            &f, [] (int)
            { return false; },
            [] (int) {});
        f.engine.setMidiPadCapture (true);

        f.midi.add (0, 1, 1.0f, true);
        EXPECT_TRUE (isSilent (f.renderBlocks (EngineFixture::blockSize))); // held back for the face
        f.engine.drainPadActivity();
        expectHitsAt (onsets (f.renderBlocks (EngineFixture::blockSize * 60), 0), { 0.0, 3255.0, 6510.0 });

        if (closeFace)
        {
            f.engine.setPadActivityCallbacks (&f, {}, {});
        }
        else
        {
            f.midi.add (0, 1, 0.0f, false);
            f.renderBlocks (EngineFixture::blockSize);
            f.engine.drainPadActivity();
        }
        f.renderBlocks (EngineFixture::blockSize * 20); // the hit in flight ends
        EXPECT_TRUE (isSilent (f.renderBlocks (EngineFixture::blockSize * 100), 1.0e-4f));
    }
}
