/*
 * Tests the real-time beat capture, where the take is recorded from the audio callback instead of
 * rendered by an export job. With the capture setting on, recordBeat arms a ring in the engine,
 * the start of playback begins the recording, and its stop, a cancel or a new prepareToPlay ends
 * it; finish() then returns the outcome. CaptureFixture opens up the ring and the play flag, so
 * the tests can act as the host. The last test drives the processor from a separate audio thread.
 */
#include "project/document/AudioCallbackThread.h"
#include "project/document/ExportDocumentSupport.h"

#include "engine/MasterCapture.h"

#include <cmath>

namespace tulo::project
{
namespace
{
    using test::decodeWav;

    struct CaptureFixture : test::ExportDocumentFixture
    {
        CaptureFixture()
        {
            // Makes recordBeat take the capture path; without it, the export tests see
            // isExporting() true where a capture reports false.
            setting (ids::exportRealtimeCapture, true);
            giveSample (0, "test:hit", 0.4f, 26040);
        }

        MasterCapture& ring() { return engine().getMasterCapture(); }
        TransportPlayFlag& playing() { return engine().getInternalTransport().playing; }
    };
} // namespace

TEST (ProjectDocumentCapture, RefusedWhileThePlaybackRunsOrTheAudioIsNotReady)
{
    {
        CaptureFixture f;
        f.playing().store (true);
        EXPECT_EQ (f.doc().recordBeat (f.folder.file ("beat.wav")).message, "Stop playback first");

        // Stopped, but the last block still played: the capture would start mid-beat.
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        f.p().processBlock (block, midi);
        f.playing().store (false);
        EXPECT_EQ (f.doc().recordBeat (f.folder.file ("beat.wav")).message, "Stop playback first");
        // A block rendered with the flag down is what lifts the refusal; clearing the flag alone
        // was not enough.
        f.p().processBlock (block, midi);
        // Back to the start of the beat, since the blocks above may have moved the position.
        f.engine().getInternalTransport().positionQuarterNotes.store (0.0);
        EXPECT_TRUE (f.doc().recordBeat (f.folder.file ("beat.wav")).ok);
        f.doc().cancelExport();
        f.finish();
    }
    {
        test::DocumentFixture unprepared;
        unprepared.p().getSettingsStore().set (ids::exportRealtimeCapture, true);
        EXPECT_EQ (unprepared.doc().recordBeat (unprepared.root.getChildFile ("beat.wav")).message, "Audio not ready");
    }
}

// An armed capture that never sees the beat play waits for as long as it takes; saves must
// go on meanwhile, since the capture leaves the engine and the tree alone.
TEST (ProjectDocumentCapture, ASaveSucceedsWhileArmedAndACancelLeavesNoFile)
{
    CaptureFixture f;
    const auto file = f.folder.file ("beat.wav");
    ASSERT_TRUE (f.doc().recordBeat (file).ok);
    EXPECT_TRUE (f.doc().isCapturing());
    EXPECT_TRUE (f.doc().isCaptureArmed());
    // A capture does not count as an export in this query, yet it blocks further exports with the
    // same message.
    EXPECT_FALSE (f.doc().isExporting());
    EXPECT_EQ (f.listener.started, std::vector<juce::String> { "Record Beat|beat" });
    EXPECT_EQ (f.doc().exportStems (f.folder.file ("stems.zip")).message, "Export in progress");
    EXPECT_EQ (f.doc().recordBeat (f.folder.file ("again.wav")).message, "Export in progress");

    EXPECT_TRUE (f.doc().checkSaveAllowed().ok);
    const auto project = f.root.getChildFile ("during.tulo");
    ASSERT_TRUE (f.doc().saveTo (project).ok);
    ASSERT_TRUE (test::pumpUntil ([&f]
                                  { return ! f.listener.saves.empty(); },
                                  10000));
    EXPECT_TRUE (f.listener.saves[0].ok) << f.listener.saves[0].message;
    EXPECT_TRUE (project.existsAsFile());
    EXPECT_TRUE (f.doc().isCaptureArmed());

    f.doc().cancelExport();
    const auto& outcome = f.finish();
    EXPECT_FALSE (outcome.ok);
    EXPECT_TRUE (outcome.cancelled);
    EXPECT_EQ (outcome.message, "Export cancelled");
    EXPECT_EQ (outcome.title, "Record Beat");
    EXPECT_TRUE (outcome.files.isEmpty());
    EXPECT_EQ (f.folder.fileCount(), 0);
    EXPECT_FALSE (f.doc().isCapturing());
    EXPECT_EQ (f.ring().getState(), MasterCapture::idle);
    EXPECT_TRUE (f.doc().checkExportAllowed().ok);
}

TEST (ProjectDocumentCapture, APrepareDuringTheCaptureAbortsIt)
{
    CaptureFixture f;
    const auto file = f.folder.file ("beat.wav");
    // An older file under the target name shows whether an aborted capture leaves it as it was:
    // afterwards it must still read "old" and be the one file in the folder.
    file.replaceWithText ("old");
    ASSERT_TRUE (f.doc().recordBeat (file).ok);
    // The beat has not been started here, so the abort meets a capture that is armed but not yet
    // recording.
    f.p().prepareToPlay (48000.0, 256);
    const auto& outcome = f.finish();
    EXPECT_FALSE (outcome.ok);
    EXPECT_TRUE (outcome.cancelled);
    EXPECT_EQ (outcome.message, "Capture aborted");
    EXPECT_EQ (outcome.notes, juce::StringArray { "Capture aborted" });
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_EQ (f.folder.fileCount(), 1);
    EXPECT_EQ (f.ring().getState(), MasterCapture::idle);
}

// The audio callback runs on its own thread, as a device drives it, while the message
// thread starts captures, saves, stops the beat or cancels.
TEST (ProjectDocumentCaptureConcurrency, CapturesThroughTheAudioCallbackWithSavesAndCancels)
{
    CaptureFixture f;
    test::AudioCallbackThread audio (f.p());
    auto& transport = f.engine().getInternalTransport();

    for (int round = 0; round < 6; ++round)
    {
        // Rounds 2 and 5 cancel; 0, 1, 3 and 4 stop the beat and finish a file, hence the four
        // files counted at the end.
        const auto cancelling = round % 3 == 2;
        const auto file = f.folder.file ("take" + juce::String (round) + ".wav");
        ASSERT_TRUE (f.doc().recordBeat (file).ok) << round;

        // The capture is armed first and the beat started second, because a running transport
        // makes recordBeat refuse.
        transport.playing.store (true);
        ASSERT_TRUE (test::pumpUntil ([&f]
                                      { return f.doc().isCaptureRecording(); },
                                      10000))
            << round;
        if (round == 1)
        {
            const auto saves = f.listener.saves.size();
            ASSERT_TRUE (f.doc().saveTo (f.root.getChildFile ("live.tulo")).ok);
            ASSERT_TRUE (test::pumpUntil ([&f, saves]
                                          { return f.listener.saves.size() > saves; },
                                          10000));
            EXPECT_TRUE (f.listener.saves.back().ok);
        }
        // Lets blocks go by after the recording has begun, so that the length checks below have
        // frames to count.
        audio.waitBlocks (4);

        if (cancelling)
            f.doc().cancelExport();
        else
            transport.playing.store (false);
        const auto outcome = f.finish();
        // A cancel leaves the transport playing, so it is stopped here for both kinds of round.
        // More blocks must then pass, since a last block that still played would make the next
        // recordBeat refuse with "Stop playback first".
        transport.playing.store (false);
        audio.waitBlocks (2);
        transport.positionQuarterNotes.store (0.0);

        if (cancelling)
        {
            EXPECT_TRUE (outcome.cancelled) << round;
            EXPECT_EQ (outcome.message, "Export cancelled") << round;
            EXPECT_FALSE (file.exists()) << round;
        }
        else
        {
            ASSERT_TRUE (outcome.ok) << round << ": " << outcome.message;
            EXPECT_EQ (outcome.files, juce::Array<juce::File> { file });
            const auto captured = static_cast<double> (f.ring().getCapturedFrames());
            const auto wav = decodeWav (file);
            EXPECT_EQ (wav.rate, 44100.0);
            // Captured frames are counted at the engine's rate and written at 44,100, rounded
            // down. At an engine rate of 26,040, say, 5,000 frames give floor (8,467.7) = 8,467
            // samples.
            EXPECT_EQ (wav.audio.getNumSamples(), static_cast<int> (std::floor (captured * 44100.0 / f.engine().getSampleRate()))) << round;
            EXPECT_GT (captured, 4 * 200); // four host blocks of 512 frames at 44.1 kHz
        }
        EXPECT_FALSE (f.doc().isCapturing());
        EXPECT_EQ (f.ring().getState(), MasterCapture::idle);
    }
    EXPECT_EQ (f.folder.fileCount(), 4);
}
} // namespace tulo::project
