/*
 * Drives a Recorder with hand-made pad events and checks the hits it writes to the active segment,
 * the undo steps it leaves and when it asks for a playback rebuild. The tests push presses and
 * releases into the engine's queue, call drain() in place of the timer or stop the recording, and
 * read the result through hits(). Time runs on two scales: the transport position is set in
 * quarter notes, while events and hits count ticks, 960 to the quarter. Moving the position has no
 * effect on the segment until the next drain, stop or erase reads it.
 */
#include "edit/Recorder.h"

#include "edit/EditHistory.h"
#include "engine/AudioEngine.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
namespace ids = tulo::ids;
using tulo::RecordedEvent;
using tulo::SequencerEvent;

// Eight quarter notes, so pass n of the loop covers the transport positions from 8n up to 8n + 8.
constexpr int loopTicks = 7680; // the default segment: 2 bars of 4/4 at 960 ppq

/** A recorder over a real engine, sequencer and history. Hits go in through the engine's
    recorded-event queue, as the audio thread puts them, and come out of the segment. */
struct RecorderFixture
{
    // The callback just counts, so recordedChanges tells how often the recorder asked for a
    // rebuild. The recorder is made in the body, once the members it refers to exist.
    RecorderFixture()
    {
        recorder = std::make_unique<tulo::Recorder> (sequencer, history, engine, [this]
                                                     { ++recordedChanges; });
    }

    tulo::SegmentModel& segment() { return sequencer.getSegment (tulo::readActiveSegment (sequencer)); }
    tulo::InternalTransportSource& transport() { return engine.getInternalTransport(); }

    /** Recording with the transport already running at the position: no count-in. */
    void startPlaying (double quarterNotes = 0.0)
    {
        // Position and playing flag must be set before the start: with a standing transport,
        // startRecording() would move the position back for a count-in.
        transport().positionQuarterNotes.store (quarterNotes);
        transport().playing.store (true);
        recorder->startRecording();
    }

    void at (double quarterNotes) { transport().positionQuarterNotes.store (quarterNotes); }

    // A target of -2 stands for "the pad itself"; any other value is passed on, so a pad can play
    // another pad's sound.
    void press (int pad, std::int64_t tick, int target = -2, float velocity = 1.0f)
    {
        RecordedEvent event;
        event.pad = pad;
        event.tick = tick;
        event.velocity = velocity;
        event.noteOn = true;
        event.targetPad = target == -2 ? pad : target;
        engine.pushRecordedEvent (event);
    }

    // Leaves noteOn at its default, which makes this a release. It carries no target, so the pad
    // number is what ties it to its press.
    void lift (int pad, std::int64_t tick)
    {
        RecordedEvent event;
        event.pad = pad;
        event.tick = tick;
        engine.pushRecordedEvent (event);
    }

    // The release carries the pitch as well, because several notes can be held on one pad and the
    // pitch tells them apart.
    void note (int pad, float pitch, std::int64_t tick, bool on)
    {
        RecordedEvent event;
        event.pad = pad;
        event.tick = tick;
        event.velocity = on ? 0.8f : 0.0f;
        event.noteOn = on;
        event.targetPad = pad;
        event.pitch = pitch;
        event.pitched = true;
        engine.pushRecordedEvent (event);
    }

    /** What one timer tick does. */
    void drain() { recorder->timerCallback(); }

    std::vector<SequencerEvent> hits()
    {
        std::vector<SequencerEvent> all;
        for (int i = 0; i < segment().getNumEvents(); ++i)
            all.push_back (segment().getEvent (i));
        // The sort is stable, so hits on the same tick stay in the segment's order. Tests that
        // index into equal ticks depend on this.
        std::stable_sort (all.begin(), all.end(), [] (const auto& a, const auto& b)
                          { return a.tick < b.tick; });
        return all;
    }

    // Declaration order matters: the pads and the sequencer are built on the project and the
    // engine on the pads. The recorder comes after the sequencer, history and engine it was given,
    // so it is destroyed before them.
    juce::ValueTree project { ids::projectState };
    tulo::PadManager pads { project };
    tulo::SequencerModel sequencer { project };
    tulo::EditHistory history;
    tulo::AudioEngine engine { pads };
    std::unique_ptr<tulo::Recorder> recorder;
    int recordedChanges = 0;
};
} // namespace

TEST (Recorder, ACountInStartsTheTransportABarEarlyAndCutsHitsBeforeTheLoopStart)
{
    RecorderFixture f;
    ASSERT_EQ (f.sequencer.getCountInBars(), 1.0);

    f.recorder->startRecording();
    EXPECT_TRUE (f.recorder->isRecording());
    EXPECT_TRUE (f.engine.isRecordArmed());
    EXPECT_TRUE (f.transport().playing.load());
    // One bar of 4/4 is four quarter notes, hence -4. The pass index is rounded down, not towards
    // zero: -4 / 8 gives -1, so the count-in is told apart from pass 0.
    EXPECT_EQ (f.transport().positionQuarterNotes.load(), -4.0);
    EXPECT_EQ (f.recorder->getPassIndex(), -1);
    EXPECT_TRUE (f.history.isTransactionOpen());

    // Pad 3 is held from -960 to 480; the hit moves to tick 0 and keeps 480 of its 1440 ticks. Pad
    // 4 is released within the count-in, yet its hit is still written at tick 0, with the shortest
    // gate of 1.
    f.press (3, -960); // a beat before the loop starts
    f.lift (3, 480);
    f.press (4, -700); // over before the loop starts
    f.lift (4, -500);
    f.drain();

    const auto recorded = f.hits();
    ASSERT_EQ (recorded.size(), 2u);
    for (const auto& hit : recorded)
        EXPECT_EQ (hit.tick, 0);
    EXPECT_EQ (recorded[0].eventPad, 3);
    EXPECT_EQ (recorded[0].gateLength, 480) << "only the part after the loop start counts";
    EXPECT_EQ (recorded[1].eventPad, 4);
    EXPECT_EQ (recorded[1].gateLength, 1);
}

TEST (Recorder, TheTimeSignatureSetsTheTransportAndTheCountInLength)
{
    struct Case
    {
        const char* signature;
        int numerator, denominator;
        double countInStart;
    };
    // Each half of the signature falls back to 4 on its own when it is zero or unreadable. The
    // start is minus numerator × 4 / denominator quarter notes: 4 × 4 / 8 = 2 for the first case
    // and 7 × 4 / 4 = 7 for the third.
    const Case cases[] = {
        { "0/8", 4, 8, -2.0 }, // 4 eighths to the bar
        { "3/4", 3, 4, -3.0 },
        { "7/0", 7, 4, -7.0 },
        { "rubbish", 4, 4, -4.0 },
    };

    for (const auto& c : cases)
    {
        RecorderFixture f;
        f.segment().setTimeSignature (c.signature);
        f.recorder->startRecording();
        EXPECT_EQ (f.transport().numerator.load(), c.numerator) << c.signature;
        EXPECT_EQ (f.transport().denominator.load(), c.denominator) << c.signature;
        EXPECT_EQ (f.transport().positionQuarterNotes.load(), c.countInStart) << c.signature;
    }
}

TEST (Recorder, ARunningTransportKeepsItsPlace)
{
    RecorderFixture f;
    // 9 / 8 rounds down to 1. A count-in would have moved the position below zero.
    f.startPlaying (9.0); // inside the second pass of the loop
    EXPECT_EQ (f.transport().positionQuarterNotes.load(), 9.0);
    EXPECT_EQ (f.recorder->getPassIndex(), 1);
}

TEST (Recorder, AHostTransportIsFollowedAndTheInternalOneLeftAlone)
{
    RecorderFixture f;
    f.engine.prepare (26040.0, 128);
    juce::AudioPlayHead::PositionInfo host;
    host.setIsPlaying (true);
    host.setBpm (120.0);
    // The two clocks are made to disagree: the host's -2 lies in pass -1, while the internal
    // position of 0 would give pass 0. The pass index therefore shows which one the recorder
    // reads.
    host.setPpqPosition (-2.0);
    f.engine.useHostTransport (host);
    juce::AudioBuffer<float> block (2, 128);
    f.engine.renderScratchBlock (block);
    ASSERT_TRUE (f.engine.isFollowingExternalTransport());

    f.recorder->startRecording();
    EXPECT_FALSE (f.transport().playing.load()) << "no count-in of its own";
    EXPECT_EQ (f.transport().positionQuarterNotes.load(), 0.0);
    EXPECT_EQ (f.recorder->getPassIndex(), -1) << "the host's position counts";
}

TEST (Recorder, HitsLandOnTheQuantizeGridInsideTheLoop)
{
    struct Case
    {
        int quantize;
        std::int64_t press, lift;
        int tick, gate;
    };
    // The press is rounded to the nearest step, but the gate is measured between the unrounded
    // times. Press 250 on a 240 grid goes to tick 240, with a gate of 490 - 250 = 240. Press 7670
    // rounds to 32 × 240 = 7680, which wraps to 0. Press 7000 goes to 6960, so its 1000 held ticks
    // are cut to 7680 - 6960 = 720.
    const Case cases[] = {
        { 5, 250, 490, 240, 240 }, // 1/16 at 960 ppq
        { 5, loopTicks - 10, loopTicks + 100, 0, 110 }, // rounds up to the loop end: the start
        { 5, 7000, 8000, 6960, 720 }, // held across the loop end: capped at the ticks left
        { 5, loopTicks + 250, loopTicks + 300, 240, 50 }, // the second pass wraps
        { 9, 250, 300, 240, 50 }, // the sequencer grid: 960 / 24 = 40 ticks
        { 0, 250, 300, 250, 50 }, // no quantising
        { 2, 470, 500, 0, 30 }, // 1/4: below half a step goes back
        { 2, 480, 500, 960, 20 }, // half a step goes forward
        { 5, 300, 300, 240, 1 }, // a release on the press still lasts a tick
        { 5, 0, 99999, 0, loopTicks }, // never longer than the loop
    };

    for (const auto& c : cases)
    {
        RecorderFixture f;
        f.segment().setQuantize (c.quantize);
        f.startPlaying();
        f.press (1, c.press);
        f.lift (1, c.lift);
        f.drain();

        const auto recorded = f.hits();
        ASSERT_EQ (recorded.size(), 1u) << c.press;
        EXPECT_EQ (recorded[0].tick, c.tick) << c.quantize << " " << c.press;
        EXPECT_EQ (recorded[0].gateLength, c.gate) << c.quantize << " " << c.press;
    }
}

TEST (Recorder, ARecordedHitKeepsWhatThePressCarried)
{
    RecorderFixture f;
    f.startPlaying();
    RecordedEvent event;
    event.pad = 9;
    event.tick = 480;
    event.velocity = 0.6f;
    event.noteOn = true;
    // Pad 9 is pressed but pad 8 sounds. The hit is stored under the sounding pad, while the
    // release still has to name pad 9.
    event.targetPad = 8;
    event.pitch = -3.0f;
    event.hasEnd = true;
    event.end = 0.5f;
    event.hasPadPitch = true;
    event.padPitch = 2.0f;
    f.engine.pushRecordedEvent (event);
    f.lift (9, 720);
    f.drain();

    const auto recorded = f.hits();
    ASSERT_EQ (recorded.size(), 1u);
    const auto& hit = recorded[0];
    EXPECT_EQ (hit.eventPad, 8);
    EXPECT_FLOAT_EQ (hit.velocity, 0.6f);
    EXPECT_FLOAT_EQ (hit.pitchOffset, -3.0f);
    // The press set an end but no start, so the start override stays empty instead of turning into
    // a value of 0.
    EXPECT_FALSE (hit.startOverride.has_value());
    EXPECT_EQ (hit.endOverride, 0.5f);
    EXPECT_EQ (hit.capturedBasePitch, 2.0f);
    EXPECT_GT (hit.eventId, 0);
}

TEST (Recorder, ASecondHitOnTheSameTickReplacesTheFirstInsideOneRecordStep)
{
    RecorderFixture f;
    f.startPlaying();
    // On the 240-tick grid both 100 and 110 round down to tick 0. The later hit wins with a gate
    // of 400 - 110 = 290; the first would have shown 100.
    f.press (3, 100);
    f.lift (3, 200);
    f.press (3, 110); // the same sixteenth as the first
    f.lift (3, 400);
    f.press (5, 960);
    f.lift (5, 1000);
    f.drain();
    f.recorder->stopRecording();

    const auto recorded = f.hits();
    ASSERT_EQ (recorded.size(), 2u);
    EXPECT_EQ (recorded[0].eventPad, 3);
    EXPECT_EQ (recorded[0].tick, 0);
    EXPECT_EQ (recorded[0].gateLength, 290) << "the second hit is the one kept";

    // The transaction stays open from start to stop, so three hits and one replacement make a
    // single step, and one undo empties the segment.
    const auto& undo = f.history.getUndoManager();
    EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray ("Record"));
    EXPECT_FALSE (f.history.isTransactionOpen());
    ASSERT_TRUE (f.history.undo());
    EXPECT_EQ (f.segment().getNumEvents(), 0);
    EXPECT_FALSE (undo.canUndo());
}

TEST (Recorder, TwoPadsPlayingOneSoundEndEachOthersHits)
{
    RecorderFixture f;
    f.startPlaying();
    // Held hits are ended by the sound they play, not just by the pad pressed. Pad 11 starts sound
    // 2 at 480 and so closes pad 10's hit there; the late release of pad 10 at 1200 finds nothing
    // to end and must not add a third hit.
    f.press (10, 0, 2);
    f.press (11, 480, 2); // the same sound from another pad
    f.lift (11, 960);
    f.lift (10, 1200); // its hit was already ended
    f.drain();

    const auto recorded = f.hits();
    ASSERT_EQ (recorded.size(), 2u);
    EXPECT_EQ (recorded[0].eventPad, 2);
    EXPECT_EQ (recorded[0].tick, 0);
    EXPECT_EQ (recorded[0].gateLength, 480);
    EXPECT_EQ (recorded[1].eventPad, 2);
    EXPECT_EQ (recorded[1].tick, 480);
    EXPECT_EQ (recorded[1].gateLength, 480);
}

TEST (Recorder, A65thHeldNoteEndsTheOldestAndTakesItsSlot)
{
    RecorderFixture f;
    f.startPlaying();
    // There is room for 64 held notes. The pitches 0 to 64 differ, so none of these is a
    // re-trigger, and the 65th forces out pitch 0. That note began and ended on tick 480, and its
    // gate of 0 is raised to 1.
    for (int i = 0; i < 65; ++i)
        f.note (6, static_cast<float> (i), 480, true);
    f.drain();

    auto recorded = f.hits();
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_FLOAT_EQ (recorded[0].pitchOffset, 0.0f);
    EXPECT_EQ (recorded[0].gateLength, 1) << "ended on the tick it began";

    f.note (6, 64.0f, 960, false); // the newest, in the reused slot
    f.drain();
    recorded = f.hits();
    ASSERT_EQ (recorded.size(), 2u);
    EXPECT_FLOAT_EQ (recorded[1].pitchOffset, 64.0f);
    EXPECT_EQ (recorded[1].gateLength, 480);

    // The stop writes the 63 notes still held, which with the 2 already written makes 65. All
    // share pad and tick, so notes of different pitch do not replace one another.
    f.at (1.5);
    f.recorder->stopRecording();
    EXPECT_EQ (f.hits().size(), 65u);
}

TEST (Recorder, ARetriggeredNoteIsWrittenTwiceAndOnlyTwice)
{
    RecorderFixture f;
    f.startPlaying();
    f.note (5, 3.0f, 0, true);
    f.note (5, 3.0f, 480, true); // again, without a release in between
    f.drain();
    // The position 1.5 is tick 1440, so the second note gets 1440 - 480 = 960. A third hit here
    // would mean the first note was still held after the re-trigger had written it.
    f.at (1.5);
    f.recorder->stopRecording();

    const auto recorded = f.hits();
    ASSERT_EQ (recorded.size(), 2u);
    EXPECT_EQ (recorded[0].tick, 0);
    EXPECT_EQ (recorded[0].gateLength, 480) << "the first note ends at the re-trigger";
    EXPECT_EQ (recorded[1].tick, 480);
    EXPECT_EQ (recorded[1].gateLength, 960);
}

TEST (Recorder, StoppingWritesHeldHitsUpToTheStopPosition)
{
    RecorderFixture f;
    f.startPlaying();
    f.press (4, 240);
    f.note (7, 2.0f, 480, true);
    f.drain();
    EXPECT_TRUE (f.hits().empty()) << "nothing is written while held";

    // The position 2.0 is tick 1920, which ends the held hits at 1920 - 240 = 1680 and 1920 - 480
    // = 1440 ticks.
    f.at (2.0);
    f.recorder->stopRecording();
    const auto recorded = f.hits();
    ASSERT_EQ (recorded.size(), 2u);
    EXPECT_EQ (recorded[0].gateLength, 1680);
    EXPECT_EQ (recorded[1].eventPad, 7);
    EXPECT_EQ (recorded[1].gateLength, 1440);
    EXPECT_FALSE (f.recorder->isRecording());
    EXPECT_FALSE (f.engine.isRecordArmed());
    EXPECT_EQ (f.recordedChanges, 1);

    // A stop without a running recording returns without reporting a change, so callers may stop
    // twice.
    f.recorder->stopRecording(); // nothing is running
    EXPECT_EQ (f.recordedChanges, 1);
}

TEST (Recorder, StoppingDrainsWhatTheTimerHasNotSeen)
{
    RecorderFixture f;
    f.startPlaying();
    f.press (1, 0);
    f.lift (1, 240);
    // No drain() comes first: the stop itself has to empty the queue, or hits since the last timer
    // tick would be lost.
    f.recorder->stopRecording();
    EXPECT_EQ (f.hits().size(), 1u);
}

TEST (Recorder, ManyHitsInOneTickAreDrainedInBatchesAndTheOverflowIsReset)
{
    RecorderFixture f;
    // Quantising has to be off. A pad comes round every 32 ticks, so on a 240-tick grid its hits
    // would share ticks and replace one another, and the count below would not hold.
    f.segment().setQuantize (0);
    f.startPlaying();
    for (int i = 0; i < 1100; ++i)
        f.press (i % 32, i);
    ASSERT_GT (f.engine.getRecordedEventOverflow(), 0);
    f.drain();
    EXPECT_EQ (f.engine.getRecordedEventOverflow(), 0);
    // 1,023 presses arrive; every one but the last press of each pad is ended by the next.
    EXPECT_EQ (f.hits().size(), 1023u - 32u);
}

TEST (Recorder, ThePlaybackIsRebuiltAtTheFirstPassBoundaryAfterAChange)
{
    RecorderFixture f;
    f.startPlaying (1.0);
    f.press (1, 960);
    f.lift (1, 1200);
    f.drain();
    EXPECT_EQ (f.hits().size(), 1u);
    EXPECT_EQ (f.recordedChanges, 0) << "the pass that records does not rebuild";

    // 8.5 / 8 lies in pass 1. The rebuild waits for this change of pass, and happens once for
    // whatever the earlier pass recorded.
    f.at (8.5); // the next pass
    f.drain();
    EXPECT_EQ (f.recorder->getPassIndex(), 1);
    EXPECT_EQ (f.recordedChanges, 1);

    f.at (16.5);
    f.drain();
    EXPECT_EQ (f.recordedChanges, 1) << "nothing new was recorded";

    // The pass index follows the position backwards too, from pass 2 to pass 0.
    f.at (0.5); // jumped back
    f.drain();
    EXPECT_EQ (f.recorder->getPassIndex(), 0);
}

TEST (Recorder, EraseTakesThePadsHitsAroundThePositionAcrossTheLoopSeam)
{
    RecorderFixture f;
    auto add = [&f] (int pad, int tick)
    {
        SequencerEvent hit;
        hit.eventPad = pad;
        hit.tick = tick;
        hit.gateLength = 10;
        // The ids are drawn from the sequencer's own counter, so the four hits have different
        // ones. They are added outside the history, which is why the undo list later holds nothing
        // but the erases.
        hit.eventId = f.sequencer.nextEventId++;
        f.segment().addEvent (hit);
    };
    // Distance is measured round the loop. From tick 10, the hit at 7660 is 30 ticks away across
    // the seam and the one at 40 is 30 ticks ahead, so both go. The hit at 500 is too far off, and
    // the one at 7670 belongs to another pad.
    add (2, loopTicks - 20);
    add (2, 40);
    add (2, 500);
    add (3, loopTicks - 10);

    // The window is three grid steps: 3 × 960 / 24 = 120 ticks either side.
    f.recorder->eraseHeldPads (2, loopTicks + 10); // wraps to tick 10
    auto left = f.hits();
    ASSERT_EQ (left.size(), 2u);
    EXPECT_EQ (left[0].tick, 500);
    EXPECT_EQ (left[1].eventPad, 3);
    EXPECT_EQ (f.recordedChanges, 1) << "stopped: the playback is rebuilt at once";
    EXPECT_EQ (f.history.getUndoManager().getUndoDescriptions(), juce::StringArray ("Erase"));

    // An erase that finds no hit reports no change and adds no empty undo step.
    f.recorder->eraseHeldPads (2, 10); // nothing left there
    EXPECT_EQ (f.recordedChanges, 1);
    EXPECT_EQ (f.history.getUndoManager().getUndoDescriptions().size(), 1);

    // Converts tick 500 to quarter notes, as this erase takes its place from the transport instead
    // of an argument.
    f.at (500.0 / 960.0);
    f.recorder->erasePadAtPlayPosition (2);
    EXPECT_EQ (f.hits().size(), 1u);
    EXPECT_EQ (f.recordedChanges, 2);
    EXPECT_EQ (f.history.getUndoManager().getUndoDescriptions(), juce::StringArray ({ "Erase", "Erase" }));

    ASSERT_TRUE (f.history.undo());
    ASSERT_TRUE (f.history.undo());
    EXPECT_EQ (f.hits().size(), 4u);
}

TEST (Recorder, EraseOnASegmentThatDoesNotExistChangesNothing)
{
    RecorderFixture f;
    // Compares the whole project tree, so an erase that created the segment as a side effect would
    // be caught. The test calls neither segment() nor hits() itself.
    const auto before = f.project.createCopy();
    f.recorder->eraseHeldPads (2, 0);
    EXPECT_TRUE (f.project.isEquivalentTo (before));
    EXPECT_FALSE (f.history.getUndoManager().canUndo());
    EXPECT_EQ (f.recordedChanges, 0);
}

TEST (Recorder, EraseDuringAPassJoinsTheRecordStepAndWaitsForThePassBoundary)
{
    RecorderFixture f;
    f.startPlaying();
    f.press (2, 960);
    f.lift (2, 1000);
    f.drain();
    // The hit at 960 is 40 ticks from here, inside the window of 120. While recording, the erase
    // shares the open transaction and the stop reports the change, so the undo list shows one
    // "Record" and no "Erase".
    f.recorder->eraseHeldPads (2, 1000);
    EXPECT_TRUE (f.hits().empty());
    EXPECT_EQ (f.recordedChanges, 0);

    f.recorder->stopRecording();
    EXPECT_EQ (f.recordedChanges, 1);
    EXPECT_EQ (f.history.getUndoManager().getUndoDescriptions(), juce::StringArray ("Record"));
}

TEST (Recorder, FullSequenceMemoryDropsHitsAndSaysSoOncePerRun)
{
    RecorderFixture f;
    int allowance = 0, full = 0, mode = 1;
    // The callbacks read the test's variables by reference, so changing allowance or mode later
    // takes effect on the next hit without setting them again.
    f.recorder->eventAllowance = [&allowance]
    { return allowance; };
    f.recorder->memoryMode = [&mode]
    { return mode; };
    f.recorder->onSequenceFull = [&full]
    { ++full; };

    f.startPlaying();
    auto hitAt = [&f] (std::int64_t tick)
    {
        f.press (1, tick);
        f.lift (1, tick + 10);
        f.drain();
    };
    hitAt (0);
    hitAt (960);
    EXPECT_TRUE (f.hits().empty());
    EXPECT_EQ (full, 1);

    // One hit that fits ends the run of drops, which arms the report again for the next drop.
    allowance = 5;
    hitAt (1920);
    EXPECT_EQ (f.hits().size(), 1u);

    allowance = 0;
    hitAt (2880);
    EXPECT_EQ (full, 2) << "a new run of drops is reported again";

    // In mode 0 the allowance is not applied: it is still 0 here, yet the hit is written.
    mode = 0; // no memory limit
    hitAt (3840);
    EXPECT_EQ (f.hits().size(), 2u);
    EXPECT_EQ (full, 2);
}

TEST (Recorder, DestroyingARunningRecorderEndsThePassWithoutWritingHeldHits)
{
    RecorderFixture f;
    f.startPlaying();
    f.press (1, 0);
    f.drain();
    // Destruction differs from stopRecording(): it disarms the engine and closes the transaction,
    // but the hit still held is thrown away.
    f.recorder.reset();

    EXPECT_FALSE (f.engine.isRecordArmed());
    EXPECT_FALSE (f.history.isTransactionOpen());
    EXPECT_TRUE (f.hits().empty());
}

TEST (Recorder, StartingTwiceKeepsTheRunningPass)
{
    RecorderFixture f;
    f.startPlaying();
    f.press (1, 0);
    f.drain();
    // A real restart would drop the held press, and the release at 480 would then have nothing to
    // end. The gate of 480 shows the press at tick 0 was kept.
    f.recorder->startRecording(); // ignored: the held hit survives
    f.lift (1, 480);
    f.drain();
    ASSERT_EQ (f.hits().size(), 1u);
    EXPECT_EQ (f.hits()[0].gateLength, 480);
}

TEST (Recorder, EventsOfPadsOutsideTheMachineAreIgnored)
{
    RecorderFixture f;
    f.startPlaying();
    // Valid pads run from 0 to 31, so these are the nearest numbers on either side. The stop
    // drains them from the queue without writing a hit.
    f.press (32, 0);
    f.press (-1, 0);
    f.lift (32, 100);
    f.recorder->stopRecording();
    EXPECT_TRUE (f.hits().empty());
}
