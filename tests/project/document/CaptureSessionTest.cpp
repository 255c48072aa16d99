/*
 * Feeds a capture session by writing blocks straight into its ring, with no engine or audio
 * callback. Once the ring is armed, blocks with the playing flag set are recorded, and a block
 * with the flag cleared ends the capture. The session turns the ring's content into a file and
 * hands over a result, which is awaited by pumping messages. The tests then check that result, its
 * notes and the files left in the folder.
 */
#include "project/document/CaptureSession.h"
#include "project/document/ExportTestSupport.h"

#include "engine/MasterCapture.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tulo::project;
using namespace tulo::test;

namespace
{
constexpr double engineRate = 26040.0;

/** A ring, a session over it and the result it delivers. */
struct CaptureFixture
{
    ExportFolder folder;
    tulo::MasterCapture ring;
    // Declared after the folder and the ring, so it is destroyed before either of them.
    std::unique_ptr<CaptureSession> session;
    std::optional<CaptureResult> result;

    CaptureFixture() { ring.allocate(); }

    void start (double outputRate, const juce::String& name = "capture.wav")
    {
        // A test that fills the ring before a session reads it arms the ring itself and calls
        // startSession() instead.
        ring.arm();
        startSession (outputRate, name);
    }

    void startSession (double outputRate, const juce::String& name = "capture.wav")
    {
        CaptureSession::Settings settings;
        settings.file = folder.file (name);
        settings.outputRate = outputRate;
        settings.engineRate = engineRate;
        settings.converterMode = tulo::SampleRateConverter::Mode::bandLimitedHold;
        session = std::make_unique<CaptureSession> (ring, settings, [this] (CaptureResult r)
                                                    { result = r; });
        session->start();
    }

    /** The render's side: `frames` frames of a steady level while the transport plays. */
    void play (int frames, float level = 0.25f, int block = 512)
    {
        juce::AudioBuffer<float> bus (2, block);
        // The right channel is the left one negated, so swapped or merged channels would show in
        // the decoded file.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (bus.getWritePointer (c), c == 0 ? level : -level, block);
        // The last block is cut to what is left: 26,040 frames are 50 blocks of 512 and one of
        // 440.
        for (int done = 0; done < frames; done += block)
            ring.write (bus, juce::jmin (block, frames - done), true, false);
    }

    // Ends the capture with one silent block whose playing flag is false. Its 64 frames are not
    // recorded: after 26,040 played frames, a file at the engine rate holds exactly 26,040.
    void stop()
    {
        juce::AudioBuffer<float> bus (2, 64);
        bus.clear();
        ring.write (bus, 64, false, false);
    }

    bool waitForResult()
    {
        return pumpUntil ([this]
                          { return result.has_value(); },
                          10000);
    }
};

TEST (CaptureSession, TheFileHoldsTheCaptureAtTheFileRate)
{
    struct Case
    {
        double rate;
        int frames;
    };
    // 26,040 engine frames are one second: 44,100 or 48,000 frames, or the frames themselves.
    for (const auto& c : { Case { 44100.0, 44100 }, Case { 48000.0, 48000 }, Case { engineRate, 26040 } })
    {
        CaptureFixture f;
        f.start (c.rate);
        f.play (26040);
        f.stop();
        ASSERT_TRUE (f.waitForResult());
        ASSERT_TRUE (f.result->ok) << f.result->message;
        EXPECT_EQ (f.result->file, f.folder.file ("capture.wav"));
        EXPECT_TRUE (f.result->notes.isEmpty());
        EXPECT_EQ (f.result->clippedSamples, 0);
        EXPECT_EQ (f.folder.fileCount(), 1);

        const auto decoded = decodeWav (f.result->file);
        ASSERT_TRUE (decoded.ok);
        EXPECT_EQ (decoded.rate, c.rate);
        EXPECT_EQ (decoded.audio.getNumSamples(), c.frames) << c.rate;
        // The middle frame, such as 22,050 of 44,100, lies far from both ends, where the level
        // steps from or to silence.
        const auto middle = c.frames / 2;
        EXPECT_NEAR (decoded.audio.getSample (0, middle), 0.25f, 0.01f) << c.rate;
        EXPECT_NEAR (decoded.audio.getSample (1, middle), -0.25f, 0.01f) << c.rate;
    }
}

TEST (CaptureSession, CancelledAbortedOrEmptyCapturesLeaveNoFile)
{
    {
        CaptureFixture f; // cancelled while armed, before anything played
        f.start (44100.0);
        juce::Thread::sleep (30);
        f.session->requestStop();
        f.ring.finish();
        ASSERT_TRUE (f.waitForResult());
        EXPECT_FALSE (f.result->ok);
        EXPECT_TRUE (f.result->cancelled);
        // No frame was captured here either, yet the result must name the cancel and not the empty
        // capture.
        EXPECT_EQ (f.result->message, "Export cancelled");
        EXPECT_TRUE (f.result->notes.isEmpty());
        EXPECT_EQ (f.folder.fileCount(), 0);
    }
    {
        CaptureFixture f; // the engine was prepared again while it recorded
        f.start (44100.0);
        f.play (4096);
        f.ring.abort();
        ASSERT_TRUE (f.waitForResult());
        EXPECT_TRUE (f.result->cancelled);
        EXPECT_EQ (f.result->message, "Capture aborted");
        // Unlike a requested cancel, which leaves the notes empty, an abort also puts its message
        // there.
        EXPECT_EQ (f.result->notes, juce::StringArray ("Capture aborted"));
        EXPECT_EQ (f.folder.fileCount(), 0);
    }
    {
        CaptureFixture f; // played, but no frame ever reached the ring
        f.start (engineRate);
        juce::AudioBuffer<float> empty (2, 0);
        // A block of zero frames with the playing flag set gives the ring a playing transport but
        // no audio, so stop() then ends an empty capture.
        f.ring.write (empty, 0, true, false);
        f.stop();
        ASSERT_TRUE (f.waitForResult());
        EXPECT_TRUE (f.result->cancelled);
        EXPECT_EQ (f.result->message, "Nothing captured");
        EXPECT_EQ (f.result->notes, juce::StringArray ("Nothing captured"));
        EXPECT_EQ (f.folder.fileCount(), 0);
    }
}

TEST (CaptureSession, ClippedAndDroppedAudioIsReported)
{
    CaptureFixture f;
    // More than the ring holds before the writer reads any of it: whole blocks are dropped.
    f.ring.arm();
    // No session drains the ring yet, so 26,040 frames more than its capacity must overflow it.
    // The level of 1.5 lies beyond full scale, which gives the clipped samples.
    f.play (tulo::MasterCapture::capacityFrames + 26040, 1.5f);
    f.stop();
    f.startSession (engineRate);
    ASSERT_TRUE (f.waitForResult());
    ASSERT_TRUE (f.result->ok) << f.result->message;
    EXPECT_EQ (f.result->notes, juce::StringArray ("Dropped audio"));
    EXPECT_GT (f.result->clippedSamples, 0);
    const auto decoded = decodeWav (f.result->file);
    // At the engine rate the length is not converted, so the file must hold exactly the frames the
    // ring counted.
    EXPECT_EQ (decoded.audio.getNumSamples(), f.ring.getCapturedFrames());
}

TEST (CaptureSession, DestroyingARunningSessionWaitsForItsThreadAndLeavesNoFile)
{
    CaptureFixture f;
    f.start (44100.0);
    f.play (8192);
    f.session.reset(); // armed for ever: only the destructor ends it
    // The callback writes to the fixture and not to the session, so the result can still arrive
    // after the session is gone.
    ASSERT_TRUE (f.waitForResult());
    EXPECT_TRUE (f.result->cancelled);
    EXPECT_EQ (f.result->message, "Export cancelled");
    EXPECT_EQ (f.folder.fileCount(), 0);
}
} // namespace
