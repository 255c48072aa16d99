/*
 * Drains a ring of captured audio into a WAV file on its own thread, converting the rate where the
 * two differ. The thread reads until the ring is finished, a stop is requested, the ring aborts or
 * a write fails. It then either discards the file or empties the ring and the converter and
 * commits. The result goes to the message thread, and the buffers and counters belong to the
 * capture thread while it runs.
 */
#include "project/document/CaptureSession.h"

#include "engine/MasterCapture.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace tulo::project
{
namespace
{
    constexpr int idleWaitMs = 20;
    // The flush ends long before this; it only keeps a converter that never yields from
    // looping for ever.
    constexpr int maxFlushBlocks = 4096;

    juce::AudioBuffer<float> head (juce::AudioBuffer<float>& buffer, int frames) noexcept
    {
        // A view of the first frames, not a copy, so the buffer must outlive it.
        return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), frames);
    }
} // namespace

CaptureSession::CaptureSession (MasterCapture& captureRing, Settings captureSettings, std::function<void (CaptureResult)> done)
    : juce::Thread ("Tulo capture writer"),
      ring (captureRing),
      settings (std::move (captureSettings)),
      onDone (std::move (done))
{
}

CaptureSession::~CaptureSession()
{
    requestStop();
    // Waits without a time limit; only once the thread has ended may the writer be touched from
    // here.
    stopThread (-1);
    writer.discard();
}

void CaptureSession::requestStop() noexcept
{
    stopRequested.store (true, std::memory_order_release);
    // Wakes the thread from its idle wait, so the stop is seen without delay.
    notify();
}

void CaptureSession::writeFrames (const juce::AudioBuffer<float>& source, int frames, std::int64_t limit) noexcept
{
    // The delay may span several blocks. With a latency of 100 and blocks of 60, the first is
    // skipped whole, and the second loses 40 and writes 20.
    const auto skip = static_cast<int> (juce::jlimit<std::int64_t> (0, frames, latency - skipped));
    skipped += skip;
    auto count = static_cast<std::int64_t> (frames - skip);
    if (limit >= 0)
        count = juce::jmin (count, limit);
    if (count <= 0)
        return;
    if (writer.write (source, skip, static_cast<int> (count)))
        written += count;
    else
        writeFailed = true;
}

int CaptureSession::transfer (int maximum) noexcept
{
    auto destination = head (input, juce::jmin (maximum, input.getNumSamples()));
    const auto got = ring.readInto (destination);
    if (got <= 0)
        return 0;

    if (converting)
    {
        const auto produced = converter.drain (input, got, output);
        if (produced > 0)
            writeFrames (output, produced);
    }
    else
    {
        writeFrames (input, got);
    }
    // Answers the frames read, not those produced: the converter may take input and give nothing
    // yet, and that still counts as progress.
    return got;
}

void CaptureSession::flushConverter() noexcept
{
    // What is still inside the converter comes out behind silence, until the file is as long
    // as the capture at the file's rate.
    const auto total = ring.getCapturedFrames();
    // One second captured at 26040 Hz is 26040 frames, which gives 44100 wanted at 44100 Hz.
    const auto wanted = static_cast<std::int64_t> (std::floor (static_cast<double> (total) * settings.outputRate / settings.engineRate));
    auto silence = head (input, flushFrames);
    for (int c = 0; c < silence.getNumChannels(); ++c)
        juce::FloatVectorOperations::clear (silence.getWritePointer (c), flushFrames);

    for (int block = 0; block < maxFlushBlocks && written < wanted && ! writeFailed; ++block)
    {
        const auto produced = converter.drain (silence, flushFrames, output);
        if (produced <= 0)
            break;
        // The limit cuts the last block, so the silence pushed in does not lengthen the file.
        writeFrames (output, produced, wanted - written);
    }
}

void CaptureSession::run()
{
    const juce::ScopedNoDenormals noDenormals;

    converting = std::abs (settings.engineRate - settings.outputRate) > 1.0e-9;
    if (converting)
    {
        converter.setMode (settings.converterMode);
        converter.prepare (settings.engineRate, settings.outputRate, 2, blockFrames);
        latency = converter.getLatencySamples();
    }

    if (auto opened = writer.open (settings.file, settings.outputRate, settings.bitDepth); ! opened.ok)
    {
        deliver ({ false, opened.message, {}, {}, 0, 0, false });
        return;
    }

    input.setSize (2, blockFrames);
    output.setSize (2, blockFrames);
    input.clear();
    output.clear();
    // Converting up makes more frames than it reads: 2048 at 26040 Hz become about 3468 at 44100
    // Hz, which fits the output buffer.
    const auto readFrames = converting ? convertingReadFrames : blockFrames;

    while (! isStopRequested())
    {
        if (writeFailed || ring.wasAborted())
            break;
        // Waiting frames come before the state check, so a finished ring is drained before the
        // loop ends.
        if (ring.getNumReady() > 0 && transfer (readFrames) > 0)
            continue;
        if (ring.getState() == MasterCapture::finished)
            break;
        wait (idleWaitMs);
    }

    CaptureResult result;
    if (writeFailed)
    {
        writer.discard();
        result.message = "Write failed";
    }
    else if (isStopRequested() || ring.wasAborted())
    {
        writer.discard();
        result.cancelled = true;
        if (ring.wasAborted())
        {
            result.message = "Capture aborted";
            result.notes.add ("Capture aborted");
        }
        else
        {
            result.message = "Export cancelled";
        }
    }
    else
    {
        // Takes frames that arrived between the last read and the finished state; transfer() does
        // all the work, so the body is empty.
        while (! writeFailed && ring.getNumReady() > 0 && transfer (readFrames) > 0)
        {
        }
        if (converting && ! writeFailed)
            flushConverter();

        if (writeFailed)
        {
            writer.discard();
            result.message = "Write failed";
        }
        else if (written == 0)
        {
            writer.discard();
            result.message = "Nothing captured";
            result.notes.add ("Nothing captured");
            // An empty capture leaves no file and is reported as cancelled, not only as failed.
            result.cancelled = true;
        }
        else
        {
            result.clippedSamples = writer.getClippedSamples();
            result.limitedSamples = ring.getLimitedSamples();
            const auto committed = writer.commit();
            result.ok = committed.ok;
            result.message = committed.message;
            result.file = settings.file;
            if (ring.getDroppedFrames() > 0)
                result.notes.add ("Dropped audio");
        }
    }
    deliver (std::move (result));
}

void CaptureSession::deliver (CaptureResult result)
{
    if (! onDone)
        return;
    // The message holds its own copies of the callback and the result, so it can run after this
    // session is destroyed.
    juce::MessageManager::callAsync ([done = onDone, result = std::move (result)]
                                     { done (result); });
}
} // namespace tulo::project
