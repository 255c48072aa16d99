/*
 * Runs twelve short captures against a live audio thread, ending them in turn by a cancel and by a
 * stopped transport. Each round arms the ring, starts a session over it and then sets the
 * transport playing while the other thread renders. The result arrives while messages are pumped
 * and is compared with the ring's own count and with the files on disk.
 */
#include "project/document/AudioCallbackThread.h"
#include "project/document/CaptureSession.h"
#include "project/document/ExportTestSupport.h"

#include "engine/MasterCapture.h"
#include "processor/ProcessorTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tulo::project;
using namespace tulo::test;

namespace
{
// The message thread starts and cancels captures, or stops the transport, while the audio
// thread renders: a cancel always wins over the render starting the capture, and a capture
// that ends with the transport holds every frame the render gave it.
TEST (CaptureSessionConcurrency, CancelAndTransportStopRaceTheAudioThread)
{
    ProcessorFixture f;
    f.loadFlatSample (0, 0.3f, 0.5);
    f.p().prepareToPlay (44100.0, 512);
    ExportFolder folder;
    auto& ring = f.engine().getMasterCapture();
    auto& transport = f.engine().getInternalTransport();
    AudioCallbackThread audio (f.p());

    for (int round = 0; round < 12; ++round)
    {
        const auto cancelling = round % 2 == 0;
        const auto file = folder.file ("take" + juce::String (round) + ".wav");
        std::optional<CaptureResult> result;

        ring.arm();
        CaptureSession::Settings settings;
        settings.file = file;
        settings.engineRate = f.engine().getSampleRate();
        settings.converterMode = f.p().getOutputConverterMode();
        // The callback writes to result by reference, so result is declared first and outlives the
        // session in each round.
        CaptureSession session (ring, settings, [&result] (CaptureResult r)
                                { result = r; });
        session.start();

        transport.playing.store (true);
        f.engine().triggerPad (0, 1.0f);
        // Waits 0, 1 or 2 blocks, so the end falls at a different point of the render. Over twelve
        // rounds each wait meets each way of ending twice.
        audio.waitBlocks (round % 3);

        if (cancelling)
        {
            session.requestStop();
            ring.finish();
        }
        else
        {
            audio.waitBlocks (3);
            transport.playing.store (false);
        }
        ASSERT_TRUE (pumpUntil ([&result]
                                { return result.has_value(); },
                                10000))
            << round;
        transport.playing.store (false);
        transport.positionQuarterNotes.store (0.0);

        if (cancelling)
        {
            EXPECT_TRUE (result->cancelled) << round;
            EXPECT_EQ (result->message, "Export cancelled") << round;
            // Two more blocks pass before the state is checked, so a render that started the
            // capture late would show.
            audio.waitBlocks (2);
            EXPECT_EQ (ring.getState(), tulo::MasterCapture::idle) << round;
            EXPECT_FALSE (file.exists()) << round;
        }
        else
        {
            ASSERT_TRUE (result->ok) << round << ": " << result->message;
            const auto frames = std::floor (static_cast<double> (ring.getCapturedFrames()) * 44100.0 / settings.engineRate);
            EXPECT_EQ (decodeWav (file).audio.getNumSamples(), static_cast<int> (frames)) << round;
            ring.finish();
        }
    }
    // Only the six odd rounds leave a file. The count includes temporaries, so a leftover from a
    // cancelled round would raise it.
    EXPECT_EQ (folder.fileCount(), 6);
}
} // namespace
