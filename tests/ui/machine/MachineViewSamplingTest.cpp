/*
 * Calls the sampling, disk, transport, mix and pad callbacks that the machine view hands to its
 * master control panel, and checks what each call does to the engine, the project document or the
 * LCD. A fixture wires a recording LCD into the view and offers helpers that arm a WAV as the
 * sampling source or fill the sample memory to a known level. The sampling tests follow one path:
 * pick a target pad, arm a source, start, render audio so the capture fills, then commit or
 * cancel. Settings such as the SP mode are written to the processor's store first, because the
 * callbacks consult them when called. Work that ends later, such as file loading, exports and
 * resampling, is awaited by pumping the message loop.
 */
#include "ui/machine/MachineViewTestSupport.h"

#include "../../engine/sampling/FakeInputDevices.h"
#include "diskimage/SpModeBudget.h"
#include "edit/ResampleService.h"
#include "engine/sampling/CaptureBuffer.h"
#include "midi/MidiRouter.h"
#include "project/document/ProjectDocument.h"
#include "project/format/History.h"
#include "sampleproc/MediaFixtures.h"
#include "state/MachineCounts.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/PadGridComponent.h"
#include "ui/machine/MachineSampling.h"
#include "ui/machine/MachineViewSwitcher.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** The machine view's panel services over the prepared processor, the LCD recorded. */
    struct MachineViewSampling : MachineViewFixture
    {
        MachineViewSampling() { attach(); }

        // A fatal gtest assertion needs a function returning void, so the constructor calls this
        // method rather than asserting in its own body.
        void attach()
        {
            view->setProjectLcd (&lcd);
            ASSERT_NE (view->getMasterControl(), nullptr);
        }

        // Dereferences without a check of its own; attach() has already asserted that the view has
        // a panel.
        MasterControlComponent& panel() { return *view->getMasterControl(); }
        // Tests keep this reference for their whole run, which holds only while the view and its
        // panel are not rebuilt.
        const tulo::MasterControlSamplingServices& sampling() { return panel().getServices().sampling; }
        int captureState() { return engine().getSamplingCapture().getState(); }
        bool hasCheckpoint (const juce::String& label)
        {
            // A document without a history counts as having no checkpoint, and a label must match
            // in full, pad name included.
            const auto history = p().getProjectDocument()->getHistory();
            return history != nullptr && std::any_of (history->checkpoints.begin(), history->checkpoints.end(), [&label] (const auto& c)
                                                      { return c->label == label; });
        }

        /** A second of a 400 Hz tone as a WAV at the engine rate. */
        juce::File toneFile()
        {
            const auto file = media.file ("tone.wav");
            // One channel of `rate` samples is exactly one second, so render (1.0) in a test runs
            // the length of the whole file.
            writeAudioFile (file, makeSineBuffer (1, static_cast<int> (rate), rate, 400.0, 0.5f), rate);
            return file;
        }

        /** Arms file sampling into the selected pad and waits for the file to be the source. */
        void armFile()
        {
            ASSERT_TRUE (sampling().beginFileSampling());
            auto answered = false, ok = false;
            // The outcome arrives through the callback, which writes to these two locals. `ok`
            // means something only once `answered` is true, so the wait comes before the check of
            // `ok`.
            sampling().startFileSampling (toneFile(), 1.0, [&] (bool good, const juce::String&)
                                          { answered = true; ok = good; });
            ASSERT_TRUE (pumpUntil ([&]
                                    { return answered; },
                                    10000));
            ASSERT_TRUE (ok);
        }

        /** Fills the SP-1200 memory: `full` segments with one sound each, then one sound of
            `lastSamples` (none for 0). Pads 0.. are used; the engine rate is the SP rate. */
        void fillMemory (int full, int lastSamples)
        {
            auto index = 0;
            // Each 65,520-sample sound takes up one segment. fillMemory (7, 410) puts full sounds
            // on pads 0 to 6 and 410 samples on pad 7, and whatever those pads held before is
            // replaced.
            for (; index < full; ++index)
                giveSound (index, 65520);
            if (lastSamples > 0)
                giveSound (index, lastSamples);
        }

        void giveSound (int padIndex, int samples)
        {
            // A new juce::AudioBuffer has undefined contents, hence the clear. The cache takes
            // over ownership with the move, so the buffer must not be touched after store().
            auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, samples);
            buffer->clear();
            // The pad index in the key gives each pad a cache entry of its own: pad 3 plays
            // "test:fill3".
            const auto key = "test:fill" + juce::String (padIndex);
            engine().getSampleCache().store (key, std::move (buffer), rate);
            pad (padIndex).assignSampleId (key);
        }

        /** What the panel's own LCD shows now, line by line, without trailing blanks. */
        juce::StringArray lcdText()
        {
            // Only trailing blanks are cut. Leading ones stay, so tests can check how a message is
            // centred on the 20 columns.
            juce::StringArray lines;
            auto& display = panel().getLcd();
            for (int line = 0; line < 4; ++line)
            {
                juce::String text;
                for (int column = 0; column < 20; ++column)
                    text += juce::String::charToString (display.cell (column, line));
                lines.add (text.trimEnd());
            }
            return lines;
        }

        // Receives the messages the view sends to the project LCD. The panel's own display is
        // separate and is read with lcdText().
        LcdRecorder lcd;
        MediaFolder media;
    };
} // namespace

TEST_F (MachineViewSampling, TheRecordHoldsEveryServiceAndThePluginHasNoLiveInput)
{
    const auto& s = sampling();
    // The casts ask whether a callback is set without calling it, so a service left unwired fails
    // here and not in the middle of another test.
    for (const auto present : { (bool) s.openSamplingInput, (bool) s.closeSamplingInput, (bool) s.isSamplingSourceOpen,
                                (bool) s.startRecording, (bool) s.commitRecording, (bool) s.isRecording, (bool) s.hasWaitingTake,
                                (bool) s.cancelRecording, (bool) s.setSamplingTargetPad, (bool) s.setMonitor, (bool) s.isMonitorOn,
                                (bool) s.inputLevel, (bool) s.setInputGain, (bool) s.setThresholdArmed, (bool) s.isThresholdArmed,
                                (bool) s.setThreshold, (bool) s.setSamplingLength, (bool) s.cycleInputDevice, (bool) s.inputDeviceName,
                                (bool) s.closeEditorViews, (bool) s.beginFileSampling, (bool) s.startFileSampling, (bool) s.hasSamplingFile })
        EXPECT_TRUE (present);

    EXPECT_TRUE ((bool) view->getFaceplate()->getBottom().onTapTempo) << "the Tap key taps the panel's tempo";
    EXPECT_EQ (s.openSamplingInput(), 1) << "the plug-in opens no input";
    EXPECT_FALSE (engine().getSamplingCapture().isActive());
    EXPECT_EQ (s.inputDeviceName(), "");
    EXPECT_FALSE (s.isSamplingSourceOpen());
}

TEST_F (MachineViewSampling, ValuesAreClampedOnTheirWayToTheEngine)
{
    const auto& s = sampling();
    auto& capture = engine().getSamplingCapture();
    struct Case
    {
        float asked, threshold, gain;
    };
    // The same number goes through both setters, because their ranges differ: the threshold is
    // held to 0.001 to 16 and the gain to 0 to 10. Asking for 20 therefore gives 16 and 10, while
    // 0.5 passes both unchanged.
    for (const auto& c : { Case { 0.0f, 0.001f, 0.0f }, Case { 20.0f, 16.0f, 10.0f }, Case { 0.5f, 0.5f, 0.5f } })
    {
        s.setThreshold (c.asked);
        EXPECT_FLOAT_EQ (capture.getThreshold(), c.threshold) << c.asked;
        s.setInputGain (c.asked);
        EXPECT_FLOAT_EQ (capture.getInputGain(), c.gain) << c.asked;
    }
    s.setInputGain (-3.0f);
    EXPECT_EQ (capture.getInputGain(), 0.0f);

    // The engine holds the target to pads 0 to 31, so 40 becomes 31 and -2 becomes 0. The view
    // stores the number it was given, so the two can differ.
    s.setSamplingTargetPad (40);
    EXPECT_EQ (engine().samplingTargetPad(), 31);
    EXPECT_EQ (view->getSampling().getSamplingTargetPad(), 40) << "the view keeps the pad as asked";
    s.setSamplingTargetPad (-2);
    EXPECT_EQ (engine().samplingTargetPad(), 0);

    // Switching on is read back through the service and switching off through the engine, which
    // shows that both look at the same state.
    s.setMonitor (true);
    EXPECT_TRUE (s.isMonitorOn());
    s.setMonitor (false);
    EXPECT_FALSE (engine().isInputMonitorEnabled());
}

TEST_F (MachineViewSampling, TheLengthFollowsTheRoomLeftInSpMode)
{
    const auto& s = sampling();
    auto& capture = engine().getSamplingCapture();
    // The call returns the length actually granted and stores it as the capture's auto-stop time.
    // 60 seconds is the ceiling, so 90 comes back as 60, and 0 means no auto-stop.
    EXPECT_EQ (s.setSamplingLength (90.0f), 60.0f);
    EXPECT_EQ (capture.getAutoStopSeconds(), 60.0f);
    EXPECT_EQ (s.setSamplingLength (0.0f), 0.0f) << "free, with the mode off";

    // Seven full segments and 420 words in the eighth leave 65,101 SP samples: 2.5 s.
    p().getSettingsStore().set (ids::sp1200Mode, 2);
    fillMemory (7, 410);
    // Pad 31 holds none of the filling sounds, so the room is what the whole memory has left, with
    // nothing to be freed by replacing a sound.
    s.setSamplingTargetPad (31);
    // 65,101 samples at 26,040 a second are a little over 2.5 seconds. A request for 10 is cut to
    // that, and a request for 1 fits and is returned as asked.
    const auto room = static_cast<float> (65101.0 / 26040.0);
    EXPECT_NEAR (s.setSamplingLength (10.0f), room, 1.0e-5f);
    EXPECT_NEAR (capture.getAutoStopSeconds(), room, 1.0e-5f);
    EXPECT_NEAR (s.setSamplingLength (0.0f), room, 1.0e-5f) << "free is held to the room";
    EXPECT_EQ (s.setSamplingLength (1.0f), 1.0f);
}

TEST_F (MachineViewSampling, NoRoomRefusesRecordingAndArming)
{
    const auto& s = sampling();
    p().getSettingsStore().set (ids::sp1200Mode, 2);
    // Eight full segments leave nothing for a ninth sound, which is the case the two refusals
    // below need.
    fillMemory (8, 0);
    s.setSamplingTargetPad (31);
    // With a source armed, a refused start can only come from the lack of room, not from having
    // nothing to record.
    armFile();

    s.startRecording();
    EXPECT_EQ (lcd.last(), juce::StringArray ("MEMORY FULL!"));
    EXPECT_EQ (lcd.lastDuration(), 1800);
    EXPECT_EQ (captureState(), CaptureBuffer::idle);

    // Emptying the recorder makes the later count exact: arming adds one message, and disarming
    // must leave it at one.
    lcd.shown.clear();
    s.setThresholdArmed (true);
    EXPECT_EQ (lcd.last(), juce::StringArray ("MEMORY FULL!"));
    EXPECT_FALSE (s.isThresholdArmed());
    s.setThresholdArmed (false);
    EXPECT_EQ (lcd.shown.size(), 1u) << "disarming never asks for room";

    // With the mode off nothing counts as full.
    p().getSettingsStore().set (ids::sp1200Mode, 0);
    s.setThresholdArmed (true);
    EXPECT_TRUE (s.isThresholdArmed());
    // Started while the threshold is still armed, so this also shows that a direct start does not
    // wait for the level and clears the arming.
    s.startRecording();
    EXPECT_TRUE (s.isRecording());
    EXPECT_FALSE (s.isThresholdArmed()) << "a start ends the threshold wait";
}

TEST_F (MachineViewSampling, AWavSampledOntoALoadedPadIsHeardBackAndTheOldSoundKept)
{
    const auto& s = sampling();
    p().getPadManager().selectPad (2);
    // The pad is loaded before sampling because the checkpoint checked below is taken only when a
    // sound is about to be replaced; an empty pad gets none.
    pad (2).assignSampleId ("test:tone");
    armFile();
    EXPECT_TRUE (s.isSamplingSourceOpen());
    EXPECT_TRUE (s.hasSamplingFile());
    EXPECT_TRUE (s.beginFileSampling()) << "a second call leaves the armed run alone";
    EXPECT_TRUE (s.hasSamplingFile());

    s.startRecording();
    ASSERT_TRUE (s.isRecording());
    // The capture fills only as the engine renders. After a full second it is still running, so
    // there is no stopped take to report as waiting.
    render (1.0, false);
    EXPECT_FALSE (s.hasWaitingTake()) << "still recording";

    // One call stops the running capture and puts the take on the target pad, so nothing is left
    // waiting afterwards.
    ASSERT_TRUE (s.commitRecording());
    // Checkpoint labels name pads by bank letter and a number from 1: index 2 is A3, and index 5
    // in the next test is A6.
    EXPECT_TRUE (hasCheckpoint ("Sample A3"));
    EXPECT_EQ (pad (2).getSampleId(), "pad:2");
    EXPECT_FALSE (s.hasWaitingTake());
    s.closeSamplingInput();
    EXPECT_FALSE (s.isSamplingSourceOpen());

    // The pad now plays the file's tone, not the one it held.
    render (0.2, false);
    engine().triggerPad (2, 1.0f);
    const auto out = render (0.5, false);
    // The measurement skips the first 50 ms, which keeps the onset of the note out of it, and
    // covers the next 300 ms. That ends at 350 ms, inside the 500 ms rendered.
    const auto start = static_cast<int> (rate * 0.05);
    const auto length = static_cast<int> (rate * 0.3);
    EXPECT_NEAR (dominantFrequency (out.getReadPointer (0) + start, length, rate), 400.0, 5.0);
    EXPECT_GT (rms (out, 0, start, length), 0.05f);
}

TEST_F (MachineViewSampling, StartAndCommitLeaveAWaitingTakeAndEmptyPadsAlone)
{
    const auto& s = sampling();
    p().getPadManager().selectPad (5);
    armFile();
    s.startRecording();
    render (0.2, false);
    s.commitRecording(); // stops: the take is kept on the empty pad without a checkpoint
    EXPECT_EQ (pad (5).getSampleId(), "pad:5");
    EXPECT_FALSE (hasCheckpoint ("Sample A6"));

    // A take waiting (stopped, not kept) is not replaced by a start.
    s.startRecording();
    render (0.2, false);
    // Stopping through the engine and not through commitRecording() leaves the take in the capture
    // buffer, unassigned. The call returns the state it ended, here `recording`.
    ASSERT_EQ (engine().stopSampling(), CaptureBuffer::recording);
    // A start that went ahead would begin a fresh capture, so the same state and the same sample
    // count afterwards prove that the take was left alone.
    const auto recorded = engine().getSamplingCapture().getRecordedSamples();
    ASSERT_TRUE (s.hasWaitingTake());
    s.startRecording();
    EXPECT_EQ (captureState(), CaptureBuffer::stopped);
    EXPECT_EQ (engine().getSamplingCapture().getRecordedSamples(), recorded);

    // Cancelling is the way to give up a waiting take: the capture returns to idle, and a new
    // start is possible again.
    s.cancelRecording();
    EXPECT_EQ (captureState(), CaptureBuffer::idle);
    EXPECT_FALSE (s.hasWaitingTake());
}

TEST_F (MachineViewSampling, FileSamplingIsRefusedWhileTheLiveInputIsOpen)
{
    FakeInputs inputs ({ { "Line", 2, true, rate } });
    // The fake device manager must be in place before the input is opened, since opening takes its
    // device from there.
    p().setAudioInputManager (inputs.makeManager());
    ASSERT_TRUE (p().openSamplingInput());
    EXPECT_EQ (sampling().inputDeviceName(), "Line");
    EXPECT_TRUE (sampling().isSamplingSourceOpen());

    EXPECT_FALSE (sampling().beginFileSampling());
    EXPECT_FALSE (engine().isFileSamplingActive());
    // Ends the live input while `inputs`, a local of this test, still exists.
    p().stopSamplingInput();
}

TEST_F (MachineViewSampling, CloseEditorViewsHidesTheOpenView)
{
    ASSERT_TRUE (view->openView (9, 0, nullptr));
    ASSERT_TRUE (view->getViewSwitcher().isEditorViewOpen());
    sampling().closeEditorViews();
    EXPECT_FALSE (view->getViewSwitcher().isEditorViewOpen());
}

//==============================================================================
TEST_F (MachineViewSampling, RecordBeatPositionFollowsTheBeatCapture)
{
    auto& capture = engine().getMasterCapture();
    capture.allocate();
    // The position is a coded number: -1 when no beat is being recorded, 0 when armed with nothing
    // captured, 1 and up for the second in progress, and -2 while a finished capture is still
    // being written out.
    EXPECT_EQ (panel().getServices().disk.recordBeatPosition(), -1);
    capture.arm();
    EXPECT_EQ (panel().getServices().disk.recordBeatPosition(), 0);

    juce::AudioBuffer<float> bus (2, 2604);
    bus.clear();
    // Twenty blocks of 2,604 frames make 52,080, which is two full seconds at 26,040 Hz. Seconds
    // are counted from 1, so the answer is 3.
    for (int b = 0; b < 20; ++b)
        capture.write (bus, bus.getNumSamples(), true, false);
    ASSERT_EQ (capture.getCapturedFrames(), 52080);
    EXPECT_EQ (panel().getServices().disk.recordBeatPosition(), 3) << "52,080 samples at 26,040 Hz: the third second";
    capture.finish();
    EXPECT_EQ (panel().getServices().disk.recordBeatPosition(), -1);

    // The beat capture stopped recording while its file is still being written: finishing.
    auto& doc = *p().getProjectDocument();
    MediaFolder out;
    // This setting decides how recordBeat() works: on, it captures live output in real time; off,
    // as further down, it renders offline.
    p().getSettingsStore().set (ids::exportRealtimeCapture, true);
    ASSERT_TRUE (doc.recordBeat (out.file ("live.wav")).ok);
    EXPECT_EQ (panel().getServices().disk.recordBeatPosition(), 0);
    capture.finish();
    ASSERT_TRUE (doc.isCaptureFinishing());
    EXPECT_EQ (panel().getServices().disk.recordBeatPosition(), -2);
    // The cancelled capture has to wind down before the same document can start the offline
    // export, so the loop is pumped until it reports no capture.
    doc.cancelExport();
    ASSERT_TRUE (pumpUntil ([&doc]
                            { return ! doc.isCapturing(); },
                            20000));

    // An offline render has no recording to finish: the page shows its progress bar.
    p().getSettingsStore().set (ids::exportRealtimeCapture, false);
    // One bar with a single hit gives the offline render something to do. The event's id comes
    // from the model's counter, which is advanced so that no later event gets the same one.
    auto& segment = p().getSequencerModel().getSegment (1);
    segment.setLengthBars (1);
    SequencerEvent hit;
    hit.eventPad = 0;
    hit.eventId = p().getSequencerModel().nextEventId++;
    segment.addEvent (hit);
    ASSERT_TRUE (doc.recordBeat (out.file ("beat.wav")).ok);
    ASSERT_TRUE (doc.isExporting());
    EXPECT_EQ (panel().getServices().disk.recordBeatPosition(), -1);
    ASSERT_TRUE (pumpUntil ([&doc]
                            { return ! doc.isExporting(); },
                            20000));
    EXPECT_EQ (panel().getServices().disk.recordBeatPosition(), -1);
}

TEST_F (MachineViewSampling, DiskServicesReadTheDocument)
{
    auto& doc = *p().getProjectDocument();
    // The argument of exportSubject() selects which text is produced. Here 5 names the active
    // segment with two digits, 13 counts what an export would lose, and 3 names the selected pad.
    writeActiveSegment (p().getSequencerModel(), 7);
    EXPECT_EQ (panel().getServices().disk.exportSubject (5), "Seg 07");
    EXPECT_EQ (panel().getServices().disk.exportSubject (13), "WON'T EXPORT: " + juce::String (doc.sp12ExportLossCount()));
    p().getPadManager().selectPad (9);
    // A pad without a name is shown by its position: index 9 is the second pad of the second bank,
    // B2. Once a name is set, it takes precedence.
    EXPECT_EQ (panel().getServices().disk.exportSubject (3), "B2");
    pad (9).setPadName ("Kick");
    EXPECT_EQ (panel().getServices().disk.exportSubject (3), "Kick");

    EXPECT_EQ (panel().getServices().disk.projectName(), doc.getName());
    EXPECT_FALSE (panel().getServices().disk.hasProjectFile());
    EXPECT_FALSE (doc.isExporting());
    EXPECT_FALSE (panel().getServices().disk.isRecording());
    // A callback left unset marks a feature the plug-in does not offer, so it has to be tested
    // before it is called.
    EXPECT_FALSE ((bool) panel().getServices().disk.importFromDisk) << "the plug-in imports no disk";
    EXPECT_TRUE ((bool) panel().getServices().disk.saveToDisk);

    // Two clears: two histories of consecutive generations, and the project changed.
    p().captureCheckpoint ("Before");
    // The history must hold something first; otherwise the empty list after the clear would prove
    // nothing.
    ASSERT_FALSE (panel().getServices().disk.historyRows().empty());
    panel().getServices().disk.clearHistory();
    const auto first = doc.getHistory()->revision;
    EXPECT_TRUE (panel().getServices().disk.historyRows().empty());
    // Clearing a history that is already empty still makes a new one, with the next revision
    // number.
    panel().getServices().disk.clearHistory();
    EXPECT_EQ (doc.getHistory()->revision, first + 1);
    EXPECT_TRUE (panel().getServices().disk.hasUnsavedChanges());
}

TEST_F (MachineViewSampling, HistoryRowsCopyTheCheckpointsInOrder)
{
    const auto history = [this]
    { return p().getProjectDocument()->getHistory(); };
    p().captureCheckpoint ("First");
    pad (0).setPadName ("changed"); // a checkpoint of the same project again is skipped
    p().captureCheckpoint ("Second");
    const auto rows = panel().getServices().disk.historyRows();
    const auto& checkpoints = history()->checkpoints;
    // Equal sizes are a precondition of the loop below, which uses one index for both lists, so a
    // mismatch must end the test here.
    ASSERT_EQ (rows.size(), checkpoints.size());
    ASSERT_GE (rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].number, checkpoints[i]->id);
        EXPECT_EQ (rows[i].label, checkpoints[i]->label);
    }
    EXPECT_TRUE (std::any_of (rows.begin(), rows.end(), [] (const auto& r)
                              { return r.label == "Second"; }));
}

//==============================================================================
TEST_F (MachineViewSampling, TransportServicesReachTheEngine)
{
    auto& transport = engine().getInternalTransport();
    // Zero is no valid time signature, and the pair falls back to 4/4 rather than reaching the
    // transport.
    panel().getServices().transport.setTimeSignature (0, 0);
    EXPECT_EQ (transport.numerator.load(), 4);
    EXPECT_EQ (transport.denominator.load(), 4);
    panel().getServices().transport.setTimeSignature (3, 8);
    EXPECT_EQ (transport.numerator.load(), 3);
    EXPECT_EQ (transport.denominator.load(), 8);

    panel().getServices().transport.onTempoChanged (133.0);
    EXPECT_DOUBLE_EQ (panel().getServices().transport.projectTempo(), 133.0);
    EXPECT_FALSE (panel().getServices().transport.isTransportPlaying());
    EXPECT_FALSE (panel().getServices().transport.isRecorderRecording());

    // The gain is limited to 1 before it is stored, so asking for 3 leaves 1 in the settings.
    panel().getServices().mix.setMetronomeGain (3.0f);
    EXPECT_EQ (static_cast<float> (p().getSettingsStore().get (ids::metronomeGain)), 1.0f);

    // Segment mode compiles no song: no song time, no steps, the outputs untouched.
    double elapsed = -1.0, total = -1.0;
    EXPECT_FALSE (panel().getServices().transport.songTime (0, elapsed, total));
    EXPECT_TRUE (panel().getServices().transport.songStepLengths().empty());
    EXPECT_EQ (elapsed, -1.0);
    EXPECT_EQ (total, -1.0);
}

TEST_F (MachineViewSampling, MidiReachFollowsThePadMapping)
{
    auto& router = p().getMidiRouter();
    ASSERT_TRUE (router.setPadMapping (MidiRouter::PadMappingMode::absolute, 0));
    for (const auto pad : { 0, 8, 31 })
        EXPECT_TRUE (view->isPadReachedByMidi (pad)) << pad;

    // With 2 as the second argument, only pads 16 to 23 are reached (2 x 8 = 16). The loop goes
    // over every pad, so one that is wrongly reached fails as well.
    ASSERT_TRUE (router.setPadMapping (MidiRouter::PadMappingMode::bankRelative, 2));
    for (int pad = 0; pad < numPads; ++pad)
        EXPECT_EQ (view->isPadReachedByMidi (pad), pad >= 16 && pad < 24) << pad;
}

//==============================================================================
TEST_F (MachineViewSampling, AResampleIsOneStepOnThePad)
{
    // Read before the request, because the new key is this one with "#rs" added and the undo has
    // to bring exactly this one back.
    const auto key = pad (0).getSampleId();
    panel().getServices().pad.requestResample (0);
    // The request returns before the render is done. The undo label is what changes once the
    // result has been applied, so the wait watches that.
    ASSERT_TRUE (pumpUntil ([this]
                            { return undoLabel() == "Resample"; },
                            20000));
    EXPECT_EQ (undoSteps(), 1);
    EXPECT_EQ (pad (0).getSampleId(), key + "#rs");
    // The message has 16 characters, which centred on 20 columns leaves two blanks in front.
    EXPECT_TRUE (lcdText().contains ("  Resampled Pad A1")) << lcdText().joinIntoString ("|");
    EXPECT_TRUE (panel().isTransientMessageShowing());
    EXPECT_TRUE (hasCheckpoint ("Resample A1"));

    ASSERT_TRUE (history().undo());
    EXPECT_EQ (pad (0).getSampleId(), key);
}

TEST_F (MachineViewSampling, APitchedResampleTakesItsNotesAlongInTheSameStep)
{
    pad (0).setPitch (5.0f);
    SequencerEvent hit;
    hit.eventPad = 0;
    hit.tick = 0;
    // The hit remembers the pad's pitch at the time it was captured, 5 here. After the resample it
    // has to read 0, or the note would still refer to a pitch the new sample no longer has.
    hit.capturedBasePitch = 5.0f;
    hit.eventId = p().getSequencerModel().nextEventId++;
    p().getSequencerModel().getSegment (1).addEvent (hit);

    panel().getServices().pad.requestResample (0);
    ASSERT_TRUE (pumpUntil ([this]
                            { return undoLabel() == "Resample"; },
                            20000));
    EXPECT_EQ (undoSteps(), 1);
    // A missing value reads as -1, which matches neither 0 nor 5, so a note that lost its pitch
    // fails both checks.
    EXPECT_EQ (p().getSequencerModel().getSegment (1).getEvent (0).capturedBasePitch.value_or (-1.0f), 0.0f);
    ASSERT_TRUE (history().undo());
    EXPECT_EQ (p().getSequencerModel().getSegment (1).getEvent (0).capturedBasePitch.value_or (-1.0f), 5.0f);
    EXPECT_FALSE (history().getUndoManager().canUndo()) << "one step held the resample and its notes";
}

TEST_F (MachineViewSampling, AResampleOfAnEmptyPadSaysWhy)
{
    // The service itself refuses an empty pad; the render's own refusal is what the LCD shows.
    auto* service = view->getResampleService();
    ASSERT_NE (service, nullptr);
    // The result is handed straight to the completion callback with only its error set, which
    // reaches the LCD text without a render having to fail.
    ResampleService::RenderedSample failed;
    failed.error = "Pad has no sample";
    service->onResampleDone (4, std::move (failed));
    // The panel breaks the message between words into 20-column rows, centred.
    EXPECT_EQ (lcdText(), juce::StringArray ({ "", "Resample failed: Pad", "   has no sample", "" })) << lcdText().joinIntoString ("|");
    panel().getServices().pad.requestResample (4);
    // A refusal gives no signal to wait for, so the loop runs for a fixed time, in which a wrongly
    // started resample could still add its undo step.
    pumpFor (100);
    EXPECT_EQ (undoSteps(), 0);
}

TEST_F (MachineViewSampling, ResampledPadsKeepToTheRoomLeft)
{
    EXPECT_EQ (view->getSampling().resampleAllowanceSamples (0, 44100.0), -1) << "no limit with the mode off";
    p().getSettingsStore().set (ids::sp1200Mode, 2);
    fillMemory (7, 0);
    // 39,470 samples in the eighth segment leave 26,041 SP samples: one second at 26,040 Hz.
    giveSound (7, 39470);
    // The room after the last sound is 65,511 minus its length: 39,470 samples leave 26,041, just
    // as 410 left 65,101 in the length test.
    const auto allowance = p().sp1200RegionAllowanceSpSamples (31);
    ASSERT_EQ (allowance, 26041);
    EXPECT_EQ (view->getSampling().resampleAllowanceSamples (31, 44100.0), engineSamplesToRate (26041, 44100.0));
    // Checks the conversion on round numbers: 13,020 samples at 26,040 Hz are half a second, which
    // is 22,050 at 44,100 Hz.
    EXPECT_EQ (engineSamplesToRate (13020, 44100.0), 22050);
}
} // namespace tulo::test
