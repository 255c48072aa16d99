/*
 * Checks how segments and songs are turned into the flat, tick-sorted playback that the scheduler
 * runs, at 960 ticks per quarter note. Tests build a project, compile it and inspect the current
 * playback; some also run blocks to see it played. Compiling and playing share a limited set of
 * playback slots: a compile that finds none is held, and scheduling a block frees slots for it.
 * Tests that compile repeatedly therefore schedule blocks in between, unless they want the slots
 * to run out. Many inputs are deliberately out of range, as a damaged project file could supply
 * them.
 */
#include "SequenceProject.h"

#include <gtest/gtest.h>

using namespace tulo::test;
using tulo::CompiledEvent;
using tulo::SequencerScheduler;
namespace ids = tulo::ids;

namespace
{
struct PlaybackCompiler : ::testing::Test
{
    SequenceProject project;
    SequencerScheduler scheduler;
    // Keeps the events of the latest swungTicks call, so a test can look at their pads as well as
    // their ticks.
    std::array<CompiledEvent, 1024> out {};

    // The compiled ticks of the events, as compileSegment would swing them.
    std::vector<int> swungTicks (int segment, double swing, bool sixteenth)
    {
        auto& model = project.sequencer.getSegment (segment);
        // Widened before multiplying by the bar count, so that a long segment does not overflow an
        // int. One 4/4 bar gives 3840.
        const auto length = static_cast<std::int64_t> (model.ticksPerBar (960)) * model.getLengthBars();
        // A swing of -1 makes the compiler use the segment's own setting.
        const auto count = SequencerScheduler::compileSegmentEvents (model, 960, length, out, swing, sixteenth);
        std::vector<int> ticks;
        for (int i = 0; i < count; ++i)
            ticks.push_back (out[static_cast<size_t> (i)].tick);
        return ticks;
    }

    static tulo::SongStep step (int segment, int repeats = 1)
    {
        tulo::SongStep s;
        s.segmentRef = segment;
        s.repeatCount = repeats;
        return s;
    }
};
} // namespace

TEST_F (PlaybackCompiler, SegmentLoopLengthFollowsBarsAndTimeSignature)
{
    project.segment (1, 2);
    project.addEvent (1, 0, 7679);
    project.addEvent (1, 0, 7680); // at the loop length
    project.addEvent (1, 40, 100); // no such pad
    project.addEvent (1, 1, -5);
    project.addEvent (1, 2, 10);
    // Two bars of 4/4 are 2 × 3840 = 7680 ticks, and valid ticks end one before that. Of the five
    // events, those at the loop length, at -5 and on pad 40 are dropped.
    scheduler.compileSegment (project.sequencer.getSegment (1), 960, false);

    const auto* playback = scheduler.getCurrentPlayback();
    ASSERT_NE (playback, nullptr);
    EXPECT_EQ (playback->loopLengthTicks, 7680);
    ASSERT_EQ (playback->eventCount, 2);
    EXPECT_EQ (playback->events[0].tick, 10); // sorted by tick
    EXPECT_EQ (playback->events[1].tick, 7679);
    EXPECT_FALSE (playback->isSongMode());

    project.segment (2, 1, "7/8");
    scheduler.compileSegment (project.sequencer.getSegment (2), 960, false);
    // Seven eighths of 480 ticks each make 3360.
    EXPECT_EQ (scheduler.getCurrentPlayback()->loopLengthTicks, 3360);
}

TEST_F (PlaybackCompiler, SwingMovesOffBeatsByTheShiftOfItsSetting)
{
    struct Case
    {
        double swing;
        int eighthShift, sixteenthShift;
    };
    // The shift is the swing above 50 percent, taken of 960 ticks for eighths and 480 for
    // sixteenths, then rounded. For 58 that is 0.08 × 960 = 76.8, so 77, and 0.08 × 480 = 38.4, so
    // 38. Below 50 nothing moves.
    const Case cases[] = { { 50, 0, 0 }, { 54, 38, 19 }, { 58, 77, 38 }, { 63, 125, 62 }, { 67, 163, 82 }, { 71, 202, 101 }, { 40, 0, 0 } };

    project.segment (1);
    for (const int tick : { 0, 240, 480, 720, 960, 1440 })
        project.addEvent (1, tick / 240, tick);

    for (const auto& c : cases)
    {
        const auto e = c.eighthShift;
        EXPECT_EQ (swungTicks (1, c.swing, false), (std::vector<int> { 0, 240, 480 + e, 720, 960, 1440 + e })) << c.swing;

        const auto s = c.sixteenthShift;
        EXPECT_EQ (swungTicks (1, c.swing, true), (std::vector<int> { 0, 240 + s, 480, 720 + s, 960, 1440 })) << c.swing;
    }
}

TEST_F (PlaybackCompiler, SwingNeverStacksTwoHitsOfOnePadAndStaysInsideTheLoop)
{
    project.segment (1);
    project.addEvent (1, 1, 480);
    project.addEvent (1, 1, 960);
    project.addEvent (1, 2, 480);
    project.addEvent (1, 3, 3360);

    // Full swing shifts eighth off-beats by 480. The hit at 3360 would land on 3840, the loop
    // length itself, and is held at 3839, the last tick.
    const auto ticks = swungTicks (1, 100.0, false);
    ASSERT_EQ (ticks.size(), 4u);
    EXPECT_EQ (out[0].pad, 1);
    EXPECT_EQ (out[0].tick, 480); // would land on its own pad's hit at 960
    EXPECT_EQ (out[1].tick, 960);
    EXPECT_EQ (out[2].tick, 960); // pad 2 alone moves
    EXPECT_EQ (out[2].pad, 2);
    EXPECT_EQ (out[3].tick, 3839);

    // Its own swing when none is given, from the segment.
    project.sequencer.getSegment (1).setSwing (54.0);
    // 54 gives a shift of 38, so 480 becomes 518 and 3360 becomes 3398. Pad 1 now moves too, since
    // 518 does not meet its hit at 960.
    EXPECT_EQ (swungTicks (1, -1.0, false), (std::vector<int> { 518, 518, 960, 3398 }));
}

TEST_F (PlaybackCompiler, SongStepsSkipMissingSegmentsAndFallBackOnTempo)
{
    project.segment (1);
    project.segment (2);
    project.addEvent (1, 0, 0);
    project.addEvent (2, 5, 100, 0, 1.0f, 1.5f);

    auto first = step (1, 2);
    first.bpmOverride = 120.0;
    project.addStep (0, first);
    // Segment 150 does not exist, so this step is left out and takes no time, yet the step after
    // it keeps its original index of 2.
    project.addStep (0, step (150));
    auto third = step (2);
    third.transposeOverride = 30;
    project.addStep (0, third);
    // The fallback tempo of 0 is not usable; the step without an override ends up at 90.
    project.compileSong (scheduler, 0, 0.0);

    const auto* playback = scheduler.getCurrentPlayback();
    ASSERT_TRUE (playback->isSongMode());
    ASSERT_EQ (playback->songSteps.size(), 2u);
    EXPECT_EQ (playback->songSteps[0].stepIndex, 0);
    EXPECT_EQ (playback->songSteps[1].stepIndex, 2);
    EXPECT_EQ (playback->songSteps[0].bpm, 120.0);
    EXPECT_EQ (playback->songSteps[1].bpm, 90.0);
    EXPECT_EQ (playback->songSteps[1].startTick, 7680);
    // A step's events are stored once however often it repeats: the first step plays twice but
    // adds one event.
    EXPECT_EQ (playback->songSteps[1].firstEvent, 1);
    EXPECT_EQ (playback->songLengthTicks, 3 * 3840);
    ASSERT_EQ (playback->songEvents.size(), 2u);
    // The override of 30 is limited to 24, and the event's own 1.5 is added after that.
    EXPECT_EQ (playback->songEvents[1].pitchOffset, 25.5f);
    EXPECT_FALSE (playback->songLoop);

    EXPECT_EQ (scheduler.stepStartTick (2), 7680);
    // Lookups use the index in the song, not in the compiled list, so the skipped step answers -1.
    EXPECT_EQ (scheduler.stepStartTick (1), -1);
    EXPECT_EQ (scheduler.stepDurations(), (std::vector<std::int64_t> { 7680, 3840 }));
}

TEST_F (PlaybackCompiler, StepOverridesAreClampedAndMixesResolvedOnce)
{
    project.segment (1);
    project.addEvent (1, 0, 0);
    juce::ValueTree mix (ids::mix);
    mix.setProperty (ids::mixId, 4, nullptr);
    juce::ValueTree padMix (ids::padMix);
    padMix.setProperty (ids::index, 3, nullptr);
    padMix.setProperty (ids::padSoloed, true, nullptr);
    padMix.setProperty (ids::decayTime, 9, nullptr);
    mix.appendChild (padMix, nullptr);
    // A ValueTree is a handle to shared data, so appending through this temporary changes the
    // project's own tree.
    juce::ValueTree (project.mixes.getMixesTree()).appendChild (mix, nullptr);

    // Zero repeats would give the step no length; it compiles as one.
    auto fast = step (1, 0);
    fast.bpmOverride = 500.0;
    fast.mixRef = 4;
    auto slow = step (1);
    slow.bpmOverride = 10.0;
    slow.mixRef = 4;
    auto missing = step (1);
    missing.mixRef = 77;
    missing.bpmOverride = std::numeric_limits<double>::quiet_NaN();
    for (const auto& s : { fast, slow, missing })
        project.addStep (0, s);
    project.compileSong (scheduler, 0, 100.0);

    const auto& steps = scheduler.getCurrentPlayback()->songSteps;
    ASSERT_EQ (steps.size(), 3u);
    EXPECT_EQ (steps[0].repeats, 1);
    EXPECT_EQ (steps[0].bpm, 400.0);
    EXPECT_EQ (steps[1].bpm, 30.0);
    // NaN is not clamped like 500 and 10 are, but replaced by the tempo passed to the compile.
    EXPECT_EQ (steps[2].bpm, 100.0);
    EXPECT_EQ (steps[0].mixIndex, 0);
    EXPECT_EQ (steps[1].mixIndex, 0);
    EXPECT_EQ (steps[2].mixIndex, -1);

    const auto& mixes = scheduler.getCurrentPlayback()->songMixes;
    // Two steps name mix 4, yet it is resolved into a single entry that both point to. The unknown
    // mix 77 gives index -1 and no entry.
    ASSERT_EQ (mixes.size(), 1u);
    EXPECT_EQ (mixes[0].mixId, 4);
    EXPECT_EQ (mixes[0].soloCount, 1);
    EXPECT_EQ (mixes[0].pads[3].decayTime, 9);
    EXPECT_EQ (mixes[0].pads[3].volume, 1.0f);
    EXPECT_EQ (mixes[0].pads[0], tulo::PadMixOverride {});
}

TEST_F (PlaybackCompiler, SongTimingAndLengthFollowEachStepsTempo)
{
    project.segment (1);
    project.segment (2);
    auto a = step (1, 2);
    a.bpmOverride = 120.0;
    auto b = step (2);
    b.bpmOverride = 60.0;
    project.addStep (0, a);
    project.addStep (0, b);

    double elapsed = -1.0, total = -1.0;
    EXPECT_FALSE (scheduler.songTiming (0, elapsed, total));
    EXPECT_EQ (scheduler.lengthInSamples (engineRate, 120.0), 0);

    project.compileSong (scheduler, 0);
    ASSERT_TRUE (scheduler.songTiming (0, elapsed, total));
    EXPECT_EQ (elapsed, 0.0);
    // Two bars at 120 take 4 seconds and one bar at 60 takes another 4.
    EXPECT_DOUBLE_EQ (total, 8.0);
    ASSERT_TRUE (scheduler.songTiming (7680, elapsed, total));
    EXPECT_DOUBLE_EQ (elapsed, 4.0); // the first step's share
    ASSERT_TRUE (scheduler.songTiming (3 * 3840, elapsed, total));
    EXPECT_DOUBLE_EQ (elapsed, total);
    // 8 seconds at 26040 samples each. The tempo of 999 has no effect because both steps carry
    // their own.
    EXPECT_EQ (scheduler.lengthInSamples (engineRate, 999.0), 208320);
    EXPECT_EQ (scheduler.lengthInSamples (0.0, 120.0), 0);

    scheduler.compileSegment (project.sequencer.getSegment (1), 960, false);
    EXPECT_FALSE (scheduler.songTiming (0, elapsed, total));
    // A segment has no tempo of its own here, so the one passed in counts: one bar at 120 lasts 2
    // seconds.
    EXPECT_EQ (scheduler.lengthInSamples (engineRate, 120.0), 52080);
    EXPECT_TRUE (scheduler.stepDurations().empty());
}

TEST_F (PlaybackCompiler, CompileWithEverySlotInUseIsHeldUntilOneFrees)
{
    project.segment (1);
    for (int pad = 0; pad < 5; ++pad)
        project.addEvent (1, pad, 0);

    // Five compiles with no block in between: the fifth, with the most events, has no slot.
    for (int compile = 0; compile < 5; ++compile)
    {
        // Requested just before the compile that will be held, to show that the request waits with
        // it instead of being lost or spent on an older playback.
        if (compile == 4)
            scheduler.requestLoopStartRetrigger();

        auto& segment = project.sequencer.getSegment (1);
        // Removing the first event each time leaves 5, 4, 3, 2 and 1 events, so the event count
        // tells which compile is current. The last one holds pad 4 alone.
        if (compile > 0)
            juce::ValueTree (segment.getEventsTree()).removeChild (0, nullptr);
        scheduler.compileSegment (segment, 960, false);

        // The generation stops at 4 while the fifth compile waits, and the fourth playback with
        // its 2 events stays current.
        EXPECT_EQ (scheduler.getCurrentPlayback()->generation, juce::jmin (compile + 1, 4));
        EXPECT_EQ (scheduler.hasPendingCompile(), compile == 4);
    }
    EXPECT_EQ (scheduler.getCurrentPlayback()->eventCount, 2);
    EXPECT_FALSE (scheduler.retryPendingCompile()); // the audio thread has not moved on yet

    BlockRunner runner { scheduler };
    // Starts one beat in, past the events at tick 0, so this block frees slots without starting a
    // note.
    runner.startPpq = 1.0;
    EXPECT_EQ (onlyStarts (runner.run (1)).size(), 0u);

    ASSERT_TRUE (scheduler.retryPendingCompile());
    EXPECT_FALSE (scheduler.hasPendingCompile());
    EXPECT_EQ (scheduler.getCurrentPlayback()->eventCount, 1);
    EXPECT_TRUE (scheduler.getCurrentPlayback()->retriggerLoopStart); // the request was kept

    const auto played = runner.run (1);
    // The transport is already beyond tick 0, so this note sounds only because of the retrigger
    // flag.
    ASSERT_EQ (played.size(), 1u);
    EXPECT_EQ (played[0].trigger.pad, 4); // the held playback, caught up at the loop start
}

TEST_F (PlaybackCompiler, NewerCompileSupersedesTheHeldOne)
{
    project.segment (1);
    project.addEvent (1, 0, 0);
    for (int i = 0; i < 5; ++i)
        scheduler.compileSegment (project.sequencer.getSegment (1), 960, false);
    ASSERT_TRUE (scheduler.hasPendingCompile());

    // Frees a slot, so the clear below can be published at once and is not held itself.
    scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, engineRate);
    scheduler.clearPlayback (960);
    EXPECT_FALSE (scheduler.hasPendingCompile());
    EXPECT_EQ (scheduler.getCurrentPlayback()->eventCount, 0);
    // If the held compile survived the clear, a retry would bring the old event back.
    EXPECT_FALSE (scheduler.retryPendingCompile());
}

TEST_F (PlaybackCompiler, WildSwingFromALoadedProjectKeepsEveryTickInsideTheLoop)
{
    // Off-beats of two pads in a one-bar segment; the swing reaches the compiler from a
    // project file (the segment's own) or from a song step's override, unchecked.
    project.segment (1);
    project.addEvent (1, 1, 480);
    project.addEvent (1, 2, 1440);
    project.addEvent (1, 3, 960);

    // Infinity is tested beside huge finite values because the two paths treat it differently: as
    // a segment's swing it pushes as far as the loop allows, as a step override it is ignored.
    constexpr auto inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double swing;
        std::vector<int> ticks;
    };
    const Case cases[] = {
        { 1.0e300, { 960, 3839, 3839 } }, // as far as the loop allows
        { inf, { 960, 3839, 3839 } },
        { 1.0e9, { 960, 3839, 3839 } },
        { -inf, { 480, 960, 1440 } }, // straight
        { -1.0e300, { 480, 960, 1440 } },
        { std::numeric_limits<double>::quiet_NaN(), { 480, 960, 1440 } },
    };

    int song = 0;
    for (const auto& c : cases)
    {
        // As the segment's own swing...
        juce::ValueTree (project.sequencer.getSegment (1).getTree()).setProperty (ids::swing, c.swing, nullptr);
        EXPECT_EQ (swungTicks (1, -1.0, false), c.ticks) << c.swing;
        EXPECT_EQ (swungTicks (1, -1.0, true), (std::vector<int> { 480, 960, 1440 })) << c.swing; // not sixteenth off-beats

        // ...and as a song step's override, which is clamped to 0..100 when it is finite.
        project.sequencer.getSegment (1).setSwing (50.0);
        auto swung = step (1);
        swung.swingOverride = c.swing;
        project.addStep (++song, swung);
        project.compileSong (scheduler, song);
        // Each case compiles a song, and without a block in between the slots would run out before
        // the last case.
        scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, engineRate); // frees the slots

        const auto& events = scheduler.getCurrentPlayback()->songEvents;
        ASSERT_EQ (events.size(), 3u) << c.swing;
        // Clamped to 100, the swing shifts 1440 by 480 to 1920. Negative values clamp to 0, which
        // is straight, and non-finite ones leave the segment's 50 in force.
        const auto swing100 = std::isfinite (c.swing) && c.swing > 100.0; // else none, or the segment's straight one
        EXPECT_EQ (events[2].tick, swing100 ? 1920 : 1440) << c.swing;
        for (const auto& event : events)
            EXPECT_TRUE (event.tick >= 0 && event.tick < 3840) << c.swing;
    }
}

TEST_F (PlaybackCompiler, SongTooLongForExactTicksEndsBeforeTheStepThatOverflows)
{
    // Bar counts and repeats straight from a corrupt file: one step of 2^20 bars × 2^21
    // repeats fits (about 8.4e15 ticks), a second does not, nor does INT_MAX × INT_MAX.
    project.segment (1);
    project.addEvent (1, 0, 0);
    project.segment (2, 1 << 20);
    project.segment (3, std::numeric_limits<int>::max());

    auto huge = step (2, 1 << 21);
    auto absurd = step (3, std::numeric_limits<int>::max());
    for (const auto& s : { step (1), huge, huge, step (1) })
        project.addStep (0, s);
    project.addStep (1, step (1));
    project.addStep (1, absurd);
    project.addStep (1, step (1));

    // Starting from a 64-bit value keeps the whole product in 64 bits. It is 3840 × 2^41, about
    // 8.44e15, just under 2^53 (about 9.01e15), up to which a double holds whole numbers exactly;
    // twice that is beyond it.
    constexpr std::int64_t hugeTicks = std::int64_t { 3840 } * (1 << 20) * (1 << 21);
    project.compileSong (scheduler, 1);
    EXPECT_EQ (scheduler.getCurrentPlayback()->songSteps.size(), 1u);
    EXPECT_EQ (scheduler.getCurrentPlayback()->songLengthTicks, 3840);

    project.compileSong (scheduler, 0);
    const auto* playback = scheduler.getCurrentPlayback();
    // The song ends at the first step that does not fit. The short step after it is dropped too,
    // though it would fit by itself.
    ASSERT_EQ (playback->songSteps.size(), 2u);
    EXPECT_EQ (playback->songLengthTicks, 3840 + hugeTicks);
    EXPECT_EQ (scheduler.stepStartTick (1), 3840);
    EXPECT_EQ (scheduler.stepStartTick (2), -1);
    EXPECT_GT (scheduler.lengthInSamples (engineRate, 120.0), 0);

    // The song clock still runs out there (whole ticks stay exact, fractions of one do not):
    // 100 ticks before the end, the song ends 1,356 samples later, 13.5625 samples a tick.
    scheduler.requestSongSeek (playback->songLengthTicks - 100);
    // Segment 2 has no events, so blocks here move the clock without starting anything.
    EXPECT_EQ (scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, engineRate), 0);
    // 512 samples at 13.5625 a tick are 37.75 ticks, leaving 62.25 of the 100. The tolerance of
    // one tick allows for fractions lost at this size.
    EXPECT_NEAR (static_cast<double> (playback->songLengthTicks - scheduler.getSongTickPosition()), 62.25, 1.0);
    int blocks = 1;
    while (! scheduler.hasSongEnded() && blocks < 10)
    {
        scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, engineRate);
        ++blocks;
    }
    EXPECT_EQ (blocks, 3); // 1,356 samples: in the third block
    // The end falls inside the third block, and the position must stop exactly on the song's
    // length without running past it.
    EXPECT_EQ (scheduler.getSongTickPosition(), playback->songLengthTicks);
}
