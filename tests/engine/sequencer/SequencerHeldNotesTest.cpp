#include "ScheduledPadVoices.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tulo::test;
using tulo::SequencerScheduler;
namespace ids = tulo::ids;

// Every note the sequencer starts must end, whatever happens to the playback while it is
// held. Gated, looping sample pads play the scheduler's records and must fall silent.
namespace
{
constexpr float heldLevel = 0.3f; // well below the held sound, far above silence

struct Machine
{
    SequenceProject project;
    SequencerScheduler scheduler;
    ScheduledPadVoices pads { scheduler };

    void compileSegment() { scheduler.compileSegment (project.sequencer.getSegment (1), 960, false); }

    void compileSong (bool loop = false)
    {
        juce::ValueTree (project.song (0).getSongTree()).setProperty (ids::songLoop, loop, nullptr);
        project.compileSong (scheduler, 0);
    }

    void addSongStep (int repeats, std::optional<double> bpm = {})
    {
        tulo::SongStep step;
        step.segmentRef = 1;
        step.repeatCount = repeats;
        step.bpmOverride = bpm;
        project.addStep (0, step);
    }

    void removeEvents() { juce::ValueTree (project.sequencer.getSegment (1).getEventsTree()).removeAllChildren (nullptr); }
};

float peakOf (const juce::AudioBuffer<float>& audio, std::int64_t from, std::int64_t to = -1)
{
    const auto end = to < 0 ? audio.getNumSamples() : static_cast<int> (to);
    return peak (audio, 0, static_cast<int> (from), end - static_cast<int> (from));
}

/** Holds the gated pad for ten blocks, disturbs the playback, and plays ten more blocks: the
    held voice must fall silent within its release. */
void expectHeldVoiceEnds (Machine& machine, const std::function<void()>& disturb)
{
    const auto held = machine.pads.play (10);
    ASSERT_GT (peakOf (held, 9 * blockSize), heldLevel) << "the pad is not held";

    disturb();
    const auto after = machine.pads.play (10);
    EXPECT_EQ (peakOf (after, ScheduledPadVoices::releaseTail), 0.0f) << "the held voice never ended";
}
} // namespace

TEST (SequencerHeldNotes, SegmentRecompileReleasesTheHeldVoice)
{
    Machine machine;
    machine.project.segment (1);
    machine.project.addEvent (1, 4, 0, 3000);
    machine.compileSegment();

    expectHeldVoiceEnds (machine, [&machine]
                         {
        machine.removeEvents(); // the note is deleted while it sounds
        machine.compileSegment(); });
}

TEST (SequencerHeldNotes, SongRecompileReleasesTheHeldVoice)
{
    Machine machine;
    machine.project.segment (1);
    machine.project.addEvent (1, 4, 0, 3000);
    machine.addSongStep (4);
    machine.compileSong();

    expectHeldVoiceEnds (machine, [&machine]
                         {
        machine.removeEvents();
        machine.compileSong(); });
}

TEST (SequencerHeldNotes, PositionJumpsReleaseTheHeldVoice)
{
    // A 2-bar loop with a note at tick 1920 held for 3000 ticks; from inside the note the
    // transport jumps back before it, or forward past its end.
    for (const auto target : { 0.1, 6.0 })
    {
        SCOPED_TRACE (target);
        Machine machine;
        machine.project.segment (1, 2);
        machine.project.addEvent (1, 4, 1920, 3000);
        machine.compileSegment();
        machine.pads.position = 1.9;

        expectHeldVoiceEnds (machine, [&machine, target]
                             { machine.pads.position = target; });
    }
}

TEST (SequencerHeldNotes, LoopingSongEndsItsNotesAtTheWrap)
{
    // Pad 9 plays at the top of a one-bar song, held for 1000 ticks, and again at tick 3600
    // with a gate reaching past the song's end. At 120 BPM the wrap falls inside a block; at
    // 244.125 BPM a pass is exactly 50 blocks, so the wrap falls on a block's start.
    for (const auto bpm : { 120.0, 244.125 })
    {
        SCOPED_TRACE (bpm);
        Machine machine;
        machine.project.segment (1);
        machine.project.addEvent (1, 9, 0, 1000);
        machine.project.addEvent (1, 9, 3600, 480);
        machine.addSongStep (1, bpm);
        machine.compileSong (true);

        const auto samplesPerTick = 60.0 / bpm / 960.0 * engineRate;
        const auto pass = std::llround (3840 * samplesPerTick);
        const auto at = [&] (std::int64_t passIndex, int tick)
        { return passIndex * pass + std::llround (tick * samplesPerTick); };

        const auto blocks = static_cast<int> ((at (3, 100) + blockSize - 1) / blockSize);
        const auto audio = machine.pads.play (blocks);

        for (std::int64_t wrap = 1; wrap <= 2; ++wrap)
        {
            // The restarted note sounds its whole gate, not cut by the old note's end.
            EXPECT_GT (peakOf (audio, at (wrap, 1000) - 200, at (wrap, 1000) - 100), heldLevel) << "pass " << wrap;
            EXPECT_EQ (peakOf (audio, at (wrap, 1000) + ScheduledPadVoices::releaseTail, at (wrap, 3600)), 0.0f) << "pass " << wrap;

            // The old note ends where the song wraps; both notes end once each.
            std::vector<std::int64_t> ends;
            for (const auto& timed : machine.pads.played)
                if (! timed.trigger.isNoteOn && timed.sample >= at (wrap, 0) - 1 && timed.sample <= at (wrap, 1000) + 1)
                    ends.push_back (timed.sample);
            ASSERT_EQ (ends.size(), 2u) << "pass " << wrap;
            EXPECT_NEAR (static_cast<double> (ends[0]), static_cast<double> (at (wrap, 0)), 1.0);
            EXPECT_NEAR (static_cast<double> (ends[1]), static_cast<double> (at (wrap, 1000)), 1.0);
        }

        // 100 ticks into the fourth pass one note sounds, and a recompile ends just that one.
        EXPECT_EQ (machine.scheduler.getHeldPadMask(), 1u << 9);
        machine.compileSong (true);
        machine.pads.played.clear();
        machine.pads.play (1);
        EXPECT_EQ (onlyStarts (machine.pads.played, false).size(), 1u);
    }
}

TEST (SequencerHeldNotes, DenseBlockStillDeliversEveryNoteEndInTime)
{
    // Pad 5 holds a note from tick 0; its end falls in a block with 600 note starts of other
    // pads, more than the queue holds: in the start's own block, or two blocks later. The
    // other pads' notes are gated too in one case: each of their ends must come as well.
    struct Case
    {
        bool song;
        int gate;
        int denseFrom; // the other pads' hits fill ticks denseFrom .. denseFrom + 36
        int denseGate;
    };
    const Case cases[] = { { false, 30, 1, 0 }, { false, 100, 76, 0 }, { true, 100, 76, 0 }, { false, 30, 1, 20 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.song ? "song" : "segment") << ", gate " << c.gate);
        Machine machine;
        machine.project.segment (1);
        machine.project.addEvent (1, 5, 0, c.gate);
        for (int i = 0; i < 600; ++i)
            machine.project.addEvent (1, i % 31 < 5 ? i % 31 : i % 31 + 1, c.denseFrom + i % 37, c.denseGate);

        if (c.song)
        {
            machine.addSongStep (1);
            machine.compileSong();
        }
        else
        {
            machine.compileSegment();
        }

        machine.pads.audiblePads = 1u << 5;
        const auto audio = machine.pads.play (8);

        std::vector<std::int64_t> ends;
        int endsScheduled = 0, endsQueued = 0;
        for (const auto& timed : machine.pads.played)
        {
            endsScheduled += timed.trigger.isNoteOn && timed.trigger.releaseScheduled ? 1 : 0;
            endsQueued += timed.trigger.isNoteOn ? 0 : 1;
            if (timed.trigger.pad == 5 && ! timed.trigger.isNoteOn)
                ends.push_back (timed.sample);
        }
        EXPECT_EQ (endsQueued, endsScheduled);

        const auto endSample = static_cast<double> (c.gate) * 13020.0 / 960.0;
        ASSERT_EQ (ends.size(), 1u);
        EXPECT_NEAR (static_cast<double> (ends[0]), endSample, 1.0);
        EXPECT_GT (peakOf (audio, static_cast<std::int64_t> (endSample) - 100, static_cast<std::int64_t> (endSample) - 10), heldLevel);
        EXPECT_EQ (peakOf (audio, static_cast<std::int64_t> (endSample) + ScheduledPadVoices::releaseTail), 0.0f);
        EXPECT_EQ (machine.scheduler.getHeldPadMask(), 0u);
    }
}
