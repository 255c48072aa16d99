/*
 * Runs record passes from toggle to stop and checks the events written, the rebuilt playback, the
 * undo history and the transport. The tests stand in for the audio thread: they set the transport
 * position, push recorded events into the engine and call the recorder's timer by hand. Stopping a
 * pass, by whichever route, writes the events still queued. Positions are in quarter notes and
 * events in ticks, 960 to the quarter.
 */
#include "processor/ProcessorTestSupport.h"

#include "edit/Recorder.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "project/format/ProjectSerializer.h"
#include "state/SequencerModel.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

struct RecordingFixture : ProcessorFixture
{
    tulo::Recorder& recorder() { return p().getRecorder(); }
    tulo::InternalTransportSource& transport() { return engine().getInternalTransport(); }
    tulo::SegmentModel& segment() { return p().getSequencerModel().getSegment (tulo::readActiveSegment (p().getSequencerModel())); }

    // Sets the position and the playing flag before the toggle, so that the pass begins on a
    // transport already running at that place.
    void startPlaying (double quarterNotes = 0.0)
    {
        transport().positionQuarterNotes.store (quarterNotes);
        transport().playing.store (true);
        p().toggleRecord();
    }

    // A release is the same event with noteOn false and velocity zero. The tick counts from the
    // transport's zero and is not wrapped to the loop.
    void press (int pad, std::int64_t tick, bool on = true)
    {
        tulo::RecordedEvent event;
        event.pad = pad;
        event.tick = tick;
        event.velocity = on ? 1.0f : 0.0f;
        event.noteOn = on;
        event.targetPad = pad;
        engine().pushRecordedEvent (event);
    }

    const tulo::CompiledPlayback* playback() { return engine().getScheduler().getCurrentPlayback(); }
};
} // namespace

TEST (PluginProcessorRecording, RecordToggleRunsAPassThatRebuildsThePlaybackWithItsHits)
{
    RecordingFixture f;
    f.startPlaying();
    EXPECT_TRUE (f.p().isRecorderRecording());
    EXPECT_TRUE (f.p().isRecordingActive());
    EXPECT_TRUE (f.engine().isRecordArmed());

    f.press (2, 960);
    f.press (2, 1200, false);
    f.recorder().timerCallback();

    // The next pass plays what was recorded, the loop start's hits included.
    f.transport().positionQuarterNotes.store (8.25);
    f.recorder().timerCallback();
    ASSERT_NE (f.playback(), nullptr);
    EXPECT_EQ (f.playback()->eventCount, 1);
    EXPECT_TRUE (f.playback()->retriggerLoopStart);

    // Tick 480 of the second pass. No timer call follows, so the stop itself has to collect this
    // hit.
    f.press (3, 7680 + 480);
    f.p().toggleRecord();
    EXPECT_FALSE (f.p().isRecorderRecording());
    EXPECT_FALSE (f.engine().isRecordArmed());
    EXPECT_EQ (f.playback()->eventCount, 2) << "stopping rebuilds at once";
    EXPECT_EQ (f.p().getEditHistory().getUndoManager().getUndoDescription(), "Record");
}

TEST (PluginProcessorRecording, StopAllEndsThePassWhereTheTransportStood)
{
    RecordingFixture f;
    f.startPlaying (1.0);
    f.press (4, 960);
    f.transport().positionQuarterNotes.store (2.5);

    f.p().stopAll();
    EXPECT_FALSE (f.p().isRecorderRecording());
    EXPECT_FALSE (f.transport().playing.load());
    EXPECT_EQ (f.transport().positionQuarterNotes.load(), 0.0);
    ASSERT_EQ (f.segment().getNumEvents(), 1);
    // The pad was never released, so the stop closes its gate: 2.5 quarters are tick 2400, and
    // 2400 - 960 = 1440. The pass must therefore end before the transport returns to zero.
    EXPECT_EQ (f.segment().getEvent (0).gateLength, 1440);
}

TEST (PluginProcessorRecording, RunStopDuringAPassStopsBothAndStartsNothing)
{
    RecordingFixture f;
    f.startPlaying (3.0);
    f.p().toggleRunStop();
    EXPECT_FALSE (f.p().isRecorderRecording());
    EXPECT_FALSE (f.transport().playing.load());
    EXPECT_EQ (f.transport().positionQuarterNotes.load(), 0.0);

    f.p().toggleRunStop(); // now an ordinary start
    EXPECT_TRUE (f.transport().playing.load());
}

TEST (PluginProcessorRecording, TheFacesRecordHooksTakeOverTheToggleAndTheQuery)
{
    RecordingFixture f;
    int toggles = 0;
    bool faceRecording = true;
    f.p().setRecEditHandlers (
        &f, [&toggles]
        { ++toggles; },
        [&faceRecording]
        { return faceRecording; });

    f.p().toggleRecord();
    EXPECT_EQ (toggles, 1);
    EXPECT_FALSE (f.p().isRecorderRecording()) << "the face decides";
    EXPECT_TRUE (f.p().isRecordingActive());

    // Empty functions from the same owner remove the hooks, and the toggle and the query go back
    // to the processor's own recorder.
    f.p().setRecEditHandlers (&f, {}, {});
    f.p().toggleRecord();
    EXPECT_TRUE (f.p().isRecorderRecording());
    EXPECT_TRUE (f.p().isRecordingActive());
    f.p().toggleRecord();
    EXPECT_FALSE (f.p().isRecordingActive());
}

TEST (PluginProcessorRecording, ReadingAProjectEndsARunningPassFirst)
{
    RecordingFixture f;
    // Copied before the pass starts, so the bundle holds none of its hits.
    auto bundle = tulo::project::bundleFromTree (f.p().getProjectState().createCopy());
    bundle.formatVersion = 4;
    bundle.minReaderVersion = 4;

    f.startPlaying();
    f.press (1, 0);
    ASSERT_TRUE (tulo::project::ProjectSerializer::read (bundle, f.p(), nullptr, true).ok);

    EXPECT_FALSE (f.p().isRecorderRecording());
    EXPECT_FALSE (f.engine().isRecordArmed());
    // A transaction left open by the pass would let later edits join it, and its undo steps would
    // refer to the project that was replaced.
    EXPECT_FALSE (f.p().getEditHistory().isTransactionOpen());
    EXPECT_FALSE (f.p().getEditHistory().getUndoManager().canUndo());
    EXPECT_FALSE (f.transport().playing.load());
    EXPECT_EQ (f.segment().getNumEvents(), 0) << "the project read is what remains";

    // A pass after the read records into the project read.
    f.startPlaying();
    f.press (1, 480);
    f.p().toggleRecord();
    EXPECT_EQ (f.segment().getNumEvents(), 1);
}

TEST (PluginProcessorRecording, TheMemoryCheckLimitsRecordingOnlyWhenItFoundAnAnswer)
{
    struct Case
    {
        int limit;
        int mode;
        int written;
    };
    const Case cases[] = {
        { 0, 1, 0 }, // full
        { 0, 0, 1 }, // no SP-1200 memory mode, no limit
        { 100, 1, 1 },
        { -1, 1, 1 }, // the check gave no result: nothing is dropped
    };

    for (const auto& c : cases)
    {
        // A new fixture for each case, so no events or limit carry over. A limit of 0 drops the
        // hit only while the mode is on, and -1 counts as no answer, not as no room.
        RecordingFixture f;
        f.engine().setSp1200Mode (c.mode);
        f.p().recorderLimit = c.limit;
        f.startPlaying();
        f.press (5, 0);
        f.p().toggleRecord();
        EXPECT_EQ (f.segment().getNumEvents(), c.written) << c.limit << " " << c.mode;
    }
}
