/*
 * Checks erasing hits live: while the controller is armed, a held pad loses its hits as the play
 * position passes them. Arming opens an undo step named "Erase", or joins the "Record" step when a
 * recording pass is running, and stopping must close only a step the controller opened itself.
 * Holding a pad also sets a flag in the engine and starts a timer that does the further erasing.
 * The first tests set the play position and call the timer by hand; the last two render audio
 * through a whole processor to hear the effect.
 */
#include "ui/face/LiveEraseController.h"

#include "edit/EditHistory.h"
#include "edit/Recorder.h"
#include "engine/AudioEngine.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
namespace ids = tulo::ids;
using tulo::LiveEraseController;

/** An edit that does nothing, for steps that have nothing to do with erasing. */
struct NoEdit : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};

/** Live erase over a real recorder, engine, history and sequencer; the play position is the
    engine's internal transport, set by hand. */
struct LiveEraseFixture
{
    LiveEraseFixture()
    {
        // The recorder comes first because the controller is built on a reference to it.
        recorder = std::make_unique<tulo::Recorder> (sequencer, history, engine, [] {});
        controller = std::make_unique<LiveEraseController> (*recorder, engine, history, sequencer, pads);
        controller->onStarted = [this]
        { ++started; };
        controller->onEnded = [this]
        { ++ended; };
    }

    // Looked up on each call, so it follows whichever segment is active.
    tulo::SegmentModel& segment() { return sequencer.getSegment (tulo::readActiveSegment (sequencer)); }

    void addHit (int pad, int tick)
    {
        tulo::SequencerEvent hit;
        hit.eventPad = pad;
        hit.tick = tick;
        hit.gateLength = 100;
        hit.eventId = ++lastEventId; // erasing finds hits by id
        segment().addEvent (hit);
    }

    int hitsOf (int pad)
    {
        int count = 0;
        for (int i = 0; i < segment().getNumEvents(); ++i)
            count += segment().getEvent (i).eventPad == pad ? 1 : 0;
        return count;
    }

    // Moves the play position without playing. Quarter notes 1.0 and 3.0 are where the hits at
    // ticks 960 and 2880 lie.
    void at (double quarterNotes) { engine.getInternalTransport().positionQuarterNotes.store (quarterNotes); }

    void startRecording()
    {
        engine.getInternalTransport().playing.store (true);
        recorder->startRecording();
    }

    // Names of the undoable steps, newest first.
    juce::StringArray steps() const { return history.getUndoManager().getUndoDescriptions(); }

    // The order of these members matters. Pads and sequencer are built from the project and the
    // engine from the pads. Destruction runs backwards, so the controller goes first, while the
    // engine whose flags it clears and the history whose step it closes still exist.
    juce::ValueTree project { ids::projectState };
    tulo::PadManager pads { project };
    tulo::SequencerModel sequencer { project };
    tulo::EditHistory history;
    tulo::AudioEngine engine { pads };
    std::unique_ptr<tulo::Recorder> recorder;
    std::unique_ptr<LiveEraseController> controller;
    int started = 0, ended = 0;
    int lastEventId = 0;
};
} // namespace

TEST (LiveEraseController, ArmingAndStoppingTwiceReportEachOnceAndOpenAndCloseOneEraseStep)
{
    LiveEraseFixture f;
    f.controller->stop();
    EXPECT_EQ (f.ended, 0) << "stopping while idle does nothing";

    f.controller->arm();
    f.controller->arm();
    EXPECT_EQ (f.started, 1);
    EXPECT_TRUE (f.controller->isArmed());
    EXPECT_TRUE (f.history.isTransactionOpen());

    f.controller->stop();
    f.controller->stop();
    EXPECT_EQ (f.ended, 1);
    EXPECT_FALSE (f.controller->isArmed());
    EXPECT_FALSE (f.history.isTransactionOpen());
}

TEST (LiveEraseController, HoldsOnlyWhileArmedAndInRange)
{
    LiveEraseFixture f;
    EXPECT_FALSE (f.controller->holdAbsolutePad (3)) << "idle: the pad plays as usual";
    EXPECT_FALSE (f.engine.isPadLiveErase (3));

    f.controller->arm();
    // Pads run from 0 to 31 and slots from 0 to 7, so these are the nearest values outside.
    // holdPad refuses slot 8 even though pad 3 is valid, and a refused hold must not start the
    // timer.
    EXPECT_FALSE (f.controller->holdAbsolutePad (32));
    EXPECT_FALSE (f.controller->holdAbsolutePad (-1));
    EXPECT_FALSE (f.controller->holdSlot (8));
    EXPECT_FALSE (f.controller->holdPad (8, 3));
    EXPECT_FALSE (f.controller->isTimerRunning());

    // A slot counts within the active bank of 8 pads: slot 1 of bank 2 is pad 2 * 8 + 1 = 17.
    f.pads.setActiveBank (2);
    EXPECT_TRUE (f.controller->holdSlot (1));
    EXPECT_EQ (f.controller->getHeldPad (1), 17);
    EXPECT_TRUE (f.engine.isPadLiveErase (17));
}

TEST (LiveEraseController, APadOfAnotherBankInTheSameSlotTakesItsFlagAndTimerFollowsTheHeldPads)
{
    LiveEraseFixture f;
    f.controller->arm();

    EXPECT_TRUE (f.controller->holdAbsolutePad (3));
    EXPECT_TRUE (f.engine.isPadLiveErase (3));
    EXPECT_TRUE (f.controller->isTimerRunning());

    // A slot holds one pad at a time, and pad 11 shares slot 3 with pad 3 because 11 = 8 + 3. The
    // new hold must therefore clear the old pad's flag, or pad 3 would stay marked with nothing
    // left to release it.
    EXPECT_TRUE (f.controller->holdAbsolutePad (11)); // slot 3 of bank B
    EXPECT_FALSE (f.engine.isPadLiveErase (3));
    EXPECT_TRUE (f.engine.isPadLiveErase (11));
    EXPECT_EQ (f.controller->getHeldPad (3), 11);

    // A release is matched by pad and not by slot, so a late release of the replaced pad must not
    // end the new hold.
    f.controller->releasePad (3);
    EXPECT_TRUE (f.engine.isPadLiveErase (11)) << "pad 3 no longer holds the slot";
    EXPECT_TRUE (f.controller->isTimerRunning());

    f.controller->releasePad (11);
    EXPECT_FALSE (f.engine.isPadLiveErase (11));
    EXPECT_FALSE (f.controller->isTimerRunning());

    EXPECT_TRUE (f.controller->holdSlot (5));
    EXPECT_TRUE (f.controller->isTimerRunning());
    // Stopping with a pad still held must let go of it as well, flag and timer included.
    f.controller->stop();
    EXPECT_FALSE (f.engine.isPadLiveErase (5));
    EXPECT_FALSE (f.controller->isTimerRunning());
}

TEST (LiveEraseController, HeldPadsLoseTheirHitsAtThePlayPositionInOneEraseStep)
{
    LiveEraseFixture f;
    f.addHit (3, 960);
    f.addHit (5, 960);
    f.addHit (3, 2880);
    f.at (1.0);

    f.controller->arm();
    ASSERT_TRUE (f.controller->holdAbsolutePad (3));
    EXPECT_EQ (f.hitsOf (3), 1) << "the hit under the play position goes at once";
    EXPECT_EQ (f.hitsOf (5), 1) << "other pads keep theirs";

    f.at (3.0);
    // Stands for one tick of the timer, which erases at the new position while the pad is still
    // held.
    f.controller->timerCallback();
    EXPECT_EQ (f.hitsOf (3), 0);

    f.controller->stop();
    // The hit erased by the hold and the one erased by the timer undo together.
    EXPECT_EQ (f.steps(), juce::StringArray ("Erase"));

    f.history.perform (new NoEdit, 0, "Other");
    EXPECT_EQ (f.steps().joinIntoString ("/"), "Other/Erase") << "a later edit is a step of its own";
}

TEST (LiveEraseController, ErasingDuringARecordingPassJoinsTheRecordStepAndLeavesItOpen)
{
    LiveEraseFixture f;
    f.addHit (3, 960);
    f.at (1.0);
    // Recording starts before arming, so a "Record" step is already open and the controller must
    // not open its own.
    f.startRecording();

    f.controller->arm();
    ASSERT_TRUE (f.controller->holdAbsolutePad (3));
    f.controller->releasePad (3);
    f.controller->stop();
    EXPECT_TRUE (f.history.isTransactionOpen()) << "the pass belongs to the recorder";
    EXPECT_TRUE (f.recorder->isRecording());

    f.recorder->stopRecording();
    EXPECT_EQ (f.hitsOf (3), 0);
    EXPECT_EQ (f.steps(), juce::StringArray ("Record"));
}

TEST (LiveEraseController, TheEndOfTheRecordingPassEndsLiveEraseSoNoEraseStepStaysOpen)
{
    LiveEraseFixture f;
    f.addHit (3, 960);
    f.addHit (3, 2880);
    f.at (1.0);
    f.startRecording();
    f.controller->arm();
    ASSERT_TRUE (f.controller->holdAbsolutePad (3));

    // The pass ends behind the controller's back, with the pad still held. The next timer call
    // must notice this before it erases, or the hit at tick 2880 would go into a step of its own
    // that nobody closes.
    f.recorder->stopRecording();
    f.at (3.0);
    f.controller->timerCallback();
    EXPECT_EQ (f.hitsOf (3), 1) << "nothing is erased once the pass is over";
    EXPECT_FALSE (f.controller->isArmed());
    EXPECT_EQ (f.ended, 1);
    EXPECT_FALSE (f.engine.isPadLiveErase (3));
    EXPECT_FALSE (f.history.isTransactionOpen());

    f.history.perform (new NoEdit, 0, "Other");
    EXPECT_EQ (f.steps().joinIntoString ("/"), "Other/Record");
    EXPECT_FALSE (f.controller->holdAbsolutePad (3));
}

TEST (LiveEraseController, StopLeavesOpenAStepItDidNotOpenEvenAfterItsOwnWasClosed)
{
    LiveEraseFixture f;
    f.controller->arm(); // opens its own "Erase"
    f.history.endTransaction(); // closed elsewhere
    f.startRecording(); // a new "Record" pass opens

    // A step is open here, and the controller did open one earlier, but they are not the same
    // step. Neither fact alone is enough reason to close it.
    f.controller->stop();
    EXPECT_TRUE (f.history.isTransactionOpen()) << "the Record pass stays open";
    EXPECT_TRUE (f.recorder->isRecording());
}

TEST (LiveEraseController, DestructionClearsTheFlagsAndClosesItsStepWithoutCallbacks)
{
    LiveEraseFixture f;
    f.controller->arm();
    f.controller->holdAbsolutePad (9);
    // Destroyed while armed and holding pad 9, without a stop first.
    f.controller.reset();
    EXPECT_FALSE (f.engine.isPadLiveErase (9));
    EXPECT_FALSE (f.history.isTransactionOpen());
    EXPECT_EQ (f.ended, 0);
}

namespace
{
/** A processor whose one-bar segment strikes pad 0 at 2.25 quarter notes, recording from the
    loop start with the click silent. */
struct SequencedPadFixture : tulo::test::ProcessorFixture
{
    static constexpr double rate = 44100.0;
    static constexpr int block = 512;
    static constexpr double hitQuarterNotes = 2.25;

    SequencedPadFixture()
    {
        p().prepareToPlay (rate, block);
        // The measurements take the level of the whole output, so the click would hide a silent
        // pad.
        engine().setMetronomeGain (0.0f);
        loadFlatSample (0, 0.5f, 0.5);
        segment().setLengthBars (1);
        tulo::SequencerEvent hit;
        hit.eventPad = 0;
        hit.tick = static_cast<int> (hitQuarterNotes * p().getSequencerModel().getPpqResolution());
        segment().addEvent (hit);
        // The hit was added after the processor was prepared, so playback is compiled again to
        // include it.
        p().recompilePlayback();

        auto& transport = engine().getInternalTransport();
        // Position and playing state are set before the record toggle, so that the pass begins at
        // the loop start on a running transport.
        transport.positionQuarterNotes.store (0.0);
        transport.playing.store (true);
        p().toggleRecord();
    }

    tulo::SegmentModel& segment()
    {
        auto& sequencer = p().getSequencerModel();
        return sequencer.getSegment (tulo::readActiveSegment (sequencer));
    }

    // At 120 BPM one quarter note is half a second, or 22050 samples at this rate.
    int samplesOf (double quarterNotes) { return static_cast<int> (quarterNotes * 60.0 / p().getProjectBpm() * rate); }

    /** Two loops, the timers run after every block; with a controller, pad 0 is held in the
        first loop from 2 to 2.75 quarter notes, across its hit. */
    juce::AudioBuffer<float> renderTwoLoops (LiveEraseController* controller)
    {
        juce::AudioBuffer<float> out (2, samplesOf (8.0));
        juce::AudioBuffer<float> buffer (2, block);
        bool held = false, released = false;
        // Only whole blocks are rendered, so the end of the output may stay unwritten. The last
        // measurement ends at 6.85 of the 8 quarter notes, well before that.
        for (int start = 0; start + block <= out.getNumSamples(); start += block)
        {
            // Read before the block is rendered, so the hold begins at the first block boundary at
            // or after 2.0, ahead of the hit at 2.25. Both flags stay set afterwards, so the
            // second loop passes the same positions without holding again.
            const auto position = engine().getPlayPositionQuarterNotes();
            if (controller != nullptr && ! held && position >= 2.0)
                held = controller->holdAbsolutePad (0);
            if (controller != nullptr && held && ! released && position >= 2.75)
            {
                controller->releasePad (0);
                released = true;
            }

            juce::MidiBuffer midi;
            buffer.clear();
            p().processBlock (buffer, midi);
            out.copyFrom (0, start, buffer, 0, 0, block);
            // The timers are called by hand, after the block has moved the play position, so that
            // each of them sees where playback now is.
            if (controller != nullptr)
                controller->timerCallback();
            p().getRecorder().timerCallback();
            p().runHousekeeping();
        }
        EXPECT_TRUE (controller == nullptr || released);
        return out;
    }

    /** The level just after the hit's place in loop 0 or 1. */
    float levelAfterHit (const juce::AudioBuffer<float>& out, int loop)
    {
        // Measures half a quarter note starting 0.1 after the hit: from 2.35 in loop 0 and from
        // 6.35 in loop 1.
        const auto start = samplesOf (4.0 * loop + hitQuarterNotes + 0.1);
        return out.getRMSLevel (0, start, samplesOf (0.5));
    }
};
} // namespace

TEST (LiveEraseController, AHeldPadsHitsErasedWhileRecordingLeaveTheNextLoopSilent)
{
    SequencedPadFixture f;
    auto& p = f.p();
    ASSERT_TRUE (p.getRecorder().isRecording());
    // Declared after the fixture, so it is destroyed before the recorder and engine it refers to.
    LiveEraseController controller (p.getRecorder(), f.engine(), p.getEditHistory(), p.getSequencerModel(), p.getPadManager());
    controller.arm();

    const auto out = f.renderTwoLoops (&controller);
    controller.stop();
    EXPECT_LT (f.levelAfterHit (out, 0), 1.0e-4f) << "held: the pad's hit is muted";
    EXPECT_LT (f.levelAfterHit (out, 1), 1.0e-4f) << "the next loop plays no erased hit";
    EXPECT_EQ (f.segment().getNumEvents(), 0);
}

// The counterpart of the test above: the same render without a controller must be audible, which
// shows that the silence there comes from the erasing and not from the setup.
TEST (LiveEraseController, WithoutLiveEraseTheHitSoundsInBothLoops)
{
    SequencedPadFixture f;
    const auto out = f.renderTwoLoops (nullptr);
    EXPECT_GT (f.levelAfterHit (out, 0), 0.05f);
    EXPECT_GT (f.levelAfterHit (out, 1), 0.05f);
    EXPECT_EQ (f.segment().getNumEvents(), 1);
}
