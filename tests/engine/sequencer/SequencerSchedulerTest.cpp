/*
 * Pins down which records the scheduler queues and on which sample, for a looping segment that
 * follows the transport position and for a song that keeps its own position and tempo. The tests
 * fill a project, compile it, schedule blocks directly or through the runner, and compare offsets,
 * pads and note ends with values worked out from 13.5625 samples per tick at 120 BPM. A block
 * covers 37.75 ticks there. A change to the project is followed by another compile before it is
 * expected to play, and seek and retrigger requests are made just before the block or compile that
 * should use them.
 */
#include "SequenceProject.h"

#include "state/MixModel.h"

#include <gtest/gtest.h>

using namespace tulo::test;
using tulo::SequencerScheduler;
namespace ids = tulo::ids;

namespace
{
// 120 BPM at 26,040 Hz: one quarter note is 13,020 samples, one bar of 4/4 is 52,080.
constexpr std::int64_t samplesPerBar = 52080;

// GoogleTest builds a new fixture for each test, so no held notes or positions carry over. The
// runner refers to the scheduler and so comes after it.
struct SegmentPlayback : ::testing::Test
{
    SequenceProject project;
    SequencerScheduler scheduler;
    BlockRunner runner { scheduler };

    void compile (int segment = 1) { scheduler.compileSegment (project.sequencer.getSegment (segment), 960, false); }
};
} // namespace

TEST_F (SegmentPlayback, TickLandsOnTheSampleOfItsTime)
{
    // Tick 30 falls at 30 * 13.5625 = 406.875 samples, which rounds to offset 407.
    project.segment (1);
    project.addEvent (1, 3, 30);
    compile();

    ASSERT_EQ (scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, engineRate), 1);
    const auto& start = scheduler.getTriggers()[0];
    EXPECT_EQ (start.sampleOffset, 407);
    EXPECT_EQ (start.pad, 3);
    EXPECT_TRUE (start.isNoteOn);
    EXPECT_FALSE (start.hasPadOverride);
}

TEST_F (SegmentPlayback, GatedNoteEndsAfterItsGateAndTheLoopRepeats)
{
    project.segment (1);
    project.addEvent (1, 5, 0, 480, 0.75f, 2.0f);
    compile();

    ASSERT_EQ (scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, engineRate), 1);
    EXPECT_TRUE (scheduler.getTriggers()[0].releaseScheduled);
    EXPECT_EQ (scheduler.getTriggers()[0].velocity, 0.75f);
    EXPECT_EQ (scheduler.getHeldPadMask(), 1u << 5);
    // Block 0 was scheduled by hand above, so the runner goes on at block 1; from 0 it would
    // repeat the position.
    runner.block = 1;

    // Blocks 1 to 120 reach sample 61,952: past the first end at 6510, the loop start at 52,080
    // and the second end at 58,590, but short of a third start.
    const auto rest = runner.run (120);
    const auto ends = onlyStarts (rest, false);
    ASSERT_EQ (ends.size(), 2u);
    EXPECT_NEAR (static_cast<double> (ends[0].sample), 6510.0, 1.0);
    EXPECT_FALSE (ends[0].trigger.instrumentNoteOffOnly);
    EXPECT_EQ (ends[0].trigger.pitchOffset, 2.0f);
    EXPECT_EQ (ends[0].trigger.velocity, 0.0f);

    const auto starts = onlyStarts (rest);
    ASSERT_EQ (starts.size(), 1u);
    EXPECT_EQ (starts[0].sample, samplesPerBar);
    EXPECT_NEAR (static_cast<double> (ends[1].sample), samplesPerBar + 6510.0, 1.0);
    EXPECT_EQ (scheduler.getHeldPadMask(), 0u);
}

TEST_F (SegmentPlayback, WindowCrossingTheLoopEndPlaysTheNextPass)
{
    project.segment (1);
    project.addEvent (1, 0, 0);
    compile();

    ASSERT_EQ (scheduler.scheduleBlock (true, 3.99, 120.0, blockSize, engineRate), 1);
    EXPECT_EQ (scheduler.getTriggers()[0].sampleOffset, 130); // 0.01 quarter notes in
}

TEST_F (SegmentPlayback, JumpBackFlushesPendingNotesAndTheLoopStartMemory)
{
    project.segment (1);
    project.addEvent (1, 2, 0, 3000);
    compile();

    // Quarter note 4 is the start of the loop's second pass, so the later jump to 0 goes back a
    // whole bar and lands on a loop start again.
    runner.startPpq = 4.0;
    ASSERT_EQ (onlyStarts (runner.run (2)).size(), 1u);

    // The end of the old note is queued ahead of the new start on the same pad; the other way
    // round it would cut the new note.
    ASSERT_EQ (scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, engineRate), 2);
    const auto& flushed = scheduler.getTriggers()[0];
    EXPECT_FALSE (flushed.isNoteOn);
    EXPECT_FALSE (flushed.instrumentNoteOffOnly); // a full end: the pad's gate voice is released too
    EXPECT_EQ (flushed.sampleOffset, 0);
    EXPECT_TRUE (scheduler.getTriggers()[1].isNoteOn); // the loop start plays again
}

TEST_F (SegmentPlayback, StopEndsPendingNotesAsNormalNoteEnds)
{
    project.segment (1);
    project.addEvent (1, 7, 0, 3000);
    compile();
    runner.run (3);

    ASSERT_EQ (scheduler.scheduleBlock (false, 0.1, 120.0, blockSize, engineRate), 1);
    EXPECT_FALSE (scheduler.getTriggers()[0].instrumentNoteOffOnly);
    EXPECT_EQ (scheduler.getTriggers()[0].pad, 7);
    EXPECT_EQ (scheduler.getHeldPadMask(), 0u);

    // The end was sent once; further stopped blocks queue nothing. A tempo that is not a number
    // queues nothing either, even with the transport playing.
    EXPECT_EQ (scheduler.scheduleBlock (false, 0.1, 120.0, blockSize, engineRate), 0);
    EXPECT_EQ (scheduler.scheduleBlock (true, 0.0, std::numeric_limits<double>::quiet_NaN(), blockSize, engineRate), 0);
}

TEST_F (SegmentPlayback, OverfullBlockKeepsTheFirst512Records)
{
    project.segment (1);
    // The last tick used is 36, at sample 488, so all 600 hits fall in the first block of 512
    // samples.
    for (int i = 0; i < 600; ++i)
        project.addEvent (1, i % 32, i % 37, 0);
    compile();

    EXPECT_EQ (scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, engineRate), SequencerScheduler::maxTriggers);
}

TEST_F (SegmentPlayback, NoteEndComesBeforeNoteStartAtTheSameOffset)
{
    project.segment (1);
    project.addEvent (1, 0, 0, 7);
    // Tick 7 is both the end of the first note and the start of the second on the same pad: 7 *
    // 13.5625 = 94.9, so both land on offset 95.
    project.addEvent (1, 0, 7, 0);
    compile();

    ASSERT_EQ (scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, engineRate), 3);
    const auto triggers = scheduler.getTriggers();
    EXPECT_EQ (triggers[0].sampleOffset, 0);
    EXPECT_EQ (triggers[1].sampleOffset, 95);
    EXPECT_FALSE (triggers[1].isNoteOn);
    EXPECT_EQ (triggers[2].sampleOffset, 95);
    EXPECT_TRUE (triggers[2].isNoteOn);
}

TEST_F (SegmentPlayback, LoopStartCatchUpSkipsPadsAlreadyPlayedThisPass)
{
    project.segment (1);
    project.addEvent (1, 1, 0);
    project.addEvent (1, 2, 0);
    compile();
    ASSERT_EQ (onlyStarts (runner.run (4)).size(), 2u); // the window is now past tick 100

    project.segment (2);
    project.addEvent (2, 1, 0);
    project.addEvent (2, 3, 0);
    // A quarter note in, this hit is neither at the loop start nor in the next window, which
    // covers about ticks 151 to 189, so it must stay silent.
    project.addEvent (2, 4, 960);
    // Made before the compile, the request applies to the playback that compile brings. Pad 1
    // already sounded in this pass, which leaves pad 3 to be caught up at offset 0.
    scheduler.requestLoopStartRetrigger();
    compile (2);

    const auto next = runner.run (1);
    ASSERT_EQ (next.size(), 1u);
    EXPECT_EQ (next[0].trigger.pad, 3);
    EXPECT_EQ (next[0].trigger.sampleOffset, 0);

    compile (2); // without a new request nothing is caught up
    EXPECT_TRUE (runner.run (1).empty());
}

//==============================================================================
namespace
{
struct SongPlayback : ::testing::Test
{
    SequenceProject project;
    SequencerScheduler scheduler;
    BlockRunner runner { scheduler };

    // An empty tempo or mix leaves the step without an override of its own.
    static tulo::SongStep step (int segment, int repeats, std::optional<double> bpm = {}, std::optional<int> mix = {})
    {
        tulo::SongStep s;
        s.segmentRef = segment;
        s.repeatCount = repeats;
        s.bpmOverride = bpm;
        s.mixRef = mix;
        return s;
    }

    // The returned tree is a handle to the node now in the project, so later changes through it
    // reach the stored mix.
    juce::ValueTree addMix (int mixId)
    {
        juce::ValueTree mix (ids::mix);
        mix.setProperty (ids::mixId, mixId, nullptr);
        juce::ValueTree (project.mixes.getMixesTree()).appendChild (mix, nullptr);
        return mix;
    }
};
} // namespace

TEST_F (SongPlayback, StepsPlayAtTheirOwnTempoAndTheSongEnds)
{
    project.segment (1);
    project.addEvent (1, 0, 0, 1920);
    project.addEvent (1, 1, 1920);
    project.segment (2);
    project.addEvent (2, 2, 0, 7680); // held beyond the end of the song
    project.addStep (0, step (1, 2, 120.0));
    project.addStep (0, step (2, 1, 60.0));
    project.compileSong (scheduler, 0);

    runner.tempo = 93.0; // the host tempo plays no part in song mode
    std::vector<int> stepsSeen;
    std::vector<TimedTrigger> all;
    int endedAtBlock = -1;

    // The song needs 407 blocks; the limit of 420 makes a song that never ends fail the test
    // instead of hanging it.
    for (int b = 0; b < 420 && endedAtBlock < 0; ++b)
    {
        const auto triggers = runner.run (1);
        all.insert (all.end(), triggers.begin(), triggers.end());
        // Stores changes only, so a step that came back or a gap between the steps would show up
        // as an extra entry.
        if (stepsSeen.empty() || stepsSeen.back() != scheduler.getCurrentSongStep())
            stepsSeen.push_back (scheduler.getCurrentSongStep());
        if (scheduler.hasSongEnded())
            endedAtBlock = b;
    }

    EXPECT_EQ (stepsSeen, (std::vector<int> { 0, 1 }));

    // Two passes of 2 s at 120 BPM, then one of 4 s at 60 BPM: 8 s in all.
    const auto starts = onlyStarts (all);
    ASSERT_EQ (starts.size(), 5u);
    // The first step hits every 1920 ticks, 26,040 samples at 120 BPM. Its two passes fill 104,160
    // samples, where the second step starts.
    const std::int64_t expectedStarts[] = { 0, 26040, 52080, 78120, 104160 };
    for (std::size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ (starts[i].sample, expectedStarts[i]) << "start " << i;

    // 208,320 / 512 rounds down to 406, the block that holds samples 207,872 to 208,383 and so the
    // end of the song.
    EXPECT_EQ (endedAtBlock, 208320 / blockSize);
    const auto ends = onlyStarts (all, false);
    ASSERT_FALSE (ends.empty());
    EXPECT_EQ (ends.back().trigger.pad, 2);
    EXPECT_EQ (ends.back().sample, 208320); // ended where the song ended
    EXPECT_EQ (scheduler.getHeldPadMask(), 0u);

    EXPECT_TRUE (runner.run (1).empty());
    EXPECT_TRUE (scheduler.hasSongEnded()); // and so on while the transport plays past the end
}

TEST_F (SongPlayback, AStartDroppedFromAFullBlockLeavesNoNoteEnd)
{
    project.segment (1);
    for (int i = 0; i < 600; ++i)
        project.addEvent (1, i % 31 < 5 ? i % 31 : i % 31 + 1, i % 37, 0); // every pad but 5
    // Tick 37 is sample 502, still in the first block but behind the 600 other hits, so this start
    // finds the queue full. Its end would fall at tick 517, near sample 7012 in block 13, within
    // the 20 blocks played below.
    project.addEvent (1, 5, 37, 480);
    project.addStep (0, step (1, 1, 120.0));
    project.compileSong (scheduler, 0);

    const auto first = runner.run (1);
    EXPECT_EQ (first.size(), static_cast<std::size_t> (SequencerScheduler::maxTriggers));
    for (const auto& timed : first)
        EXPECT_NE (timed.trigger.pad, 5);

    for (const auto& timed : runner.run (20))
        EXPECT_NE (timed.trigger.pad, 5) << "an end without its start at sample " << timed.sample;
}

TEST_F (SongPlayback, SeekEndsPendingNotesAndPlaysFromTheTickInTheSameBlock)
{
    project.segment (1);
    project.addEvent (1, 0, 0, 3000);
    project.segment (2);
    project.addEvent (2, 6, 0);
    project.addStep (0, step (1, 1));
    project.addStep (0, step (2, 1));
    project.compileSong (scheduler, 0);
    runner.run (2);

    // The request takes effect in the next block: the held note ends at offset 0, and the second
    // step's hit follows at the same offset, with no block lost between them.
    scheduler.requestSongSeek (scheduler.stepStartTick (1));
    const auto triggers = runner.run (1);
    ASSERT_EQ (triggers.size(), 2u);
    EXPECT_FALSE (triggers[0].trigger.isNoteOn);
    EXPECT_FALSE (triggers[0].trigger.instrumentNoteOffOnly);
    EXPECT_EQ (triggers[0].trigger.sampleOffset, 0);
    EXPECT_EQ (triggers[1].trigger.pad, 6);
    EXPECT_EQ (triggers[1].trigger.sampleOffset, 0);
    EXPECT_EQ (scheduler.getCurrentSongStep(), 1);
}

TEST_F (SongPlayback, StepMixMutesAndSolosItsPadsAndTravelsWithTheNotes)
{
    project.segment (1);
    for (const int pad : { 2, 4, 5 })
        project.addEvent (1, pad, 0);

    // The mixes are filled before the song is compiled. The first mutes pad 4 and the second solos
    // pad 2, so of pads 2, 4 and 5 the first step plays 2 and 5, the second only 2.
    tulo::MixModel muting (addMix (3));
    muting.getOrCreatePadMix (4).setProperty (ids::padMuted, true, nullptr);
    muting.getOrCreatePadMix (2).setProperty (ids::volume, 0.5, nullptr);
    tulo::MixModel soloing (addMix (8));
    soloing.getOrCreatePadMix (2).setProperty (ids::padSoloed, true, nullptr);

    project.addStep (0, step (1, 1, {}, 3));
    project.addStep (0, step (1, 1, {}, 8));
    project.compileSong (scheduler, 0);

    const auto first = onlyStarts (runner.run (1));
    EXPECT_EQ (scheduler.getActiveMixId(), 3);
    EXPECT_EQ (scheduler.getDisplayMixId(), 3);
    ASSERT_EQ (first.size(), 2u);
    EXPECT_EQ (first[0].trigger.pad, 2);
    EXPECT_EQ (first[1].trigger.pad, 5);
    for (const auto& t : first)
        EXPECT_TRUE (t.trigger.hasPadOverride);
    EXPECT_EQ (first[0].trigger.padOverride.volume, 0.5f);
    // Pad 5 has no settings in this mix, so its record carries the default override.
    EXPECT_EQ (first[1].trigger.padOverride, tulo::PadMixOverride {});

    // Blocks 1 to 100 end at sample 51,712, and the second step begins at 52,080, in block 101.
    // The hits have no gate, so no ends turn up in between either.
    EXPECT_TRUE (runner.run (100).empty()); // up to the block in which the second step begins
    const auto second = onlyStarts (runner.run (2));
    EXPECT_EQ (scheduler.getActiveMixId(), 8);
    ASSERT_EQ (second.size(), 1u);
    EXPECT_EQ (second[0].trigger.pad, 2);
    EXPECT_TRUE (second[0].trigger.padOverride.padSoloed);
}

TEST_F (SongPlayback, LoopingSongEndsANoteAtItsWrap)
{
    project.segment (1);
    project.addEvent (1, 9, 3600, 480);
    project.addStep (0, step (1, 1));
    juce::ValueTree (project.song (0).getSongTree()).setProperty (ids::songLoop, true, nullptr);
    project.compileSong (scheduler, 0);

    // 250 blocks are 128,000 samples: enough for the wraps at 52,080 and 104,160, but short of a
    // third start at 152,985.
    const auto triggers = runner.run (250);
    const auto ends = onlyStarts (triggers, false);
    ASSERT_EQ (ends.size(), 2u);
    ASSERT_EQ (onlyStarts (triggers).size(), 2u);
    // Started 240 ticks before each wrap, the note ends at the wrap, 3,255 samples later.
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ (ends[static_cast<size_t> (pass)].sample, samplesPerBar * (pass + 1));
        EXPECT_FALSE (ends[static_cast<size_t> (pass)].trigger.instrumentNoteOffOnly);
    }
    EXPECT_EQ (scheduler.getHeldPadMask(), 0u);
}

TEST_F (SongPlayback, RecompileWhilePlayingEndsTheOldNotesAndKeepsThePosition)
{
    project.segment (1);
    project.addEvent (1, 11, 0, 3000, 1.0f, -3.0f);
    project.addStep (0, step (1, 4));
    project.compileSong (scheduler, 0);
    runner.run (10);
    // Ten blocks are 5120 samples, about tick 377, so the note with its gate of 3000 ticks is
    // still held when the song is compiled again.
    const auto position = scheduler.getSongTickPosition();
    ASSERT_GT (position, 0);

    project.compileSong (scheduler, 0);
    const auto triggers = runner.run (1);
    ASSERT_EQ (triggers.size(), 1u);
    EXPECT_FALSE (triggers[0].trigger.isNoteOn);
    EXPECT_FALSE (triggers[0].trigger.instrumentNoteOffOnly);
    // The end carries the pitch of the note that was started. It is also the only record, so the
    // hit at tick 0 did not play a second time.
    EXPECT_EQ (triggers[0].trigger.pitchOffset, -3.0f);
    EXPECT_EQ (scheduler.getHeldPadMask(), 0u);
    EXPECT_GT (scheduler.getSongTickPosition(), position);
}

TEST_F (SongPlayback, StopClearsTheReadoutsAndTheNextStartBeginsAtTheTop)
{
    project.segment (1);
    project.addEvent (1, 1, 0);
    project.addStep (0, step (1, 2));
    project.compileSong (scheduler, 0);

    // 150 blocks are 76,800 samples, inside the second repeat; a repeat does not count as a new
    // step, so the index is still 0.
    runner.run (150);
    EXPECT_EQ (scheduler.getCurrentSongStep(), 0);
    runner.run (1, false);
    EXPECT_EQ (scheduler.getCurrentSongStep(), -1);
    EXPECT_EQ (scheduler.getSongTickPosition(), -1);

    // The runner's position is near quarter note 5.9 by now, yet the hit at tick 0 plays at offset
    // 0: after a stop the song starts from its own top, not from the transport position.
    const auto restart = runner.run (1);
    ASSERT_EQ (restart.size(), 1u);
    EXPECT_EQ (restart[0].trigger.sampleOffset, 0);
}

TEST_F (SegmentPlayback, PositionsAndTemposBeyondAnyRealTransportPlayNothing)
{
    project.segment (1);
    project.addEvent (1, 2, 0, 3000);
    compile();
    ASSERT_EQ (onlyStarts (runner.run (2)).size(), 1u);

    // About 300,000 years in, or a tempo no transport has: handled as a stop, so the held
    // note ends in full and nothing starts.
    constexpr auto huge = 1.0e13; // quarter notes
    ASSERT_EQ (scheduler.scheduleBlock (true, huge, 120.0, blockSize, engineRate), 1);
    EXPECT_FALSE (scheduler.getTriggers()[0].isNoteOn);
    EXPECT_FALSE (scheduler.getTriggers()[0].instrumentNoteOffOnly);
    EXPECT_EQ (scheduler.getHeldPadMask(), 0u);

    // The held note has already ended, so these blocks must be empty. In the last pair position
    // and tempo multiply to about 1, so looking at their product alone would not reveal it.
    for (const auto& [position, tempo] : { std::pair { huge, 120.0 }, { -huge, 120.0 }, { 0.0, 1.0e300 }, { 1.0e300, 1.0e-300 } })
        EXPECT_EQ (scheduler.scheduleBlock (true, position, tempo, blockSize, engineRate), 0) << position << " " << tempo;

    // Far out but still a real position, the loop keeps its time: 0.01 quarter notes
    // before a loop start, the hit lands 130 samples in.
    ASSERT_EQ (scheduler.scheduleBlock (true, 1.0e11 - 0.01, 120.0, blockSize, engineRate), 1);
    // Near 1.0e11 neighbouring doubles lie about 0.000015 quarter notes apart, a fifth of a
    // sample, hence the tolerance of one sample.
    EXPECT_NEAR (scheduler.getTriggers()[0].sampleOffset, 130, 1);
    EXPECT_TRUE (scheduler.getTriggers()[0].isNoteOn);

    // Back at the top, the loop start plays again.
    ASSERT_EQ (scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, engineRate), 2);
    // The first of the two records is the end of the note started far out, whose gate of 3000
    // ticks was still running.
    EXPECT_TRUE (scheduler.getTriggers()[1].isNoteOn);
    EXPECT_EQ (scheduler.getTriggers()[1].sampleOffset, 0);
}
