#pragma once

#include "engine/convert/SampleRateConverter.h"
#include "project/document/ExportWavWriter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace tulo
{
class MasterCapture;
}

namespace tulo::project
{
struct CaptureResult
{
    bool ok = false;
    juce::String message;
    juce::File file; // the target, once a commit was attempted
    juce::StringArray notes;
    std::int64_t clippedSamples = 0;
    std::int64_t limitedSamples = 0; // as `ExportOutcome` counts them
    bool cancelled = false;
};

/** Writes the engine's master capture to a stereo WAV file while the beat plays live: a
    thread of its own drains the ring the render fills, converts it from the engine's rate to
    the file's, and hands the result to `onDone` on the message thread. The engine keeps
    rendering in real time; nothing is suspended or locked.

    The ring must have been armed before the session starts. */
class CaptureSession final : private juce::Thread
{
public:
    struct Settings
    {
        juce::File file;
        double outputRate = 44100.0;
        int bitDepth = 24;
        double engineRate = 26040.0;
        SampleRateConverter::Mode converterMode = SampleRateConverter::Mode::lagrange;
    };

    static constexpr int blockFrames = 8192;
    static constexpr int convertingReadFrames = 2048;
    static constexpr int flushFrames = 512;

    CaptureSession (MasterCapture& ring, Settings settings, std::function<void (CaptureResult)> onDone);
    /** Stops the thread and waits for it however long it takes: the thread may be inside the
        writer. */
    ~CaptureSession() override;

    /** Starts the capture thread ("Tulo capture writer") at normal priority. */
    void start() { startThread(); }

    /** Any thread: the capture stops at its next turn and is reported cancelled. */
    void requestStop() noexcept;
    bool isStopRequested() const noexcept { return stopRequested.load (std::memory_order_acquire); }
    bool isRunning() const noexcept { return isThreadRunning(); }

private:
    void run() override;
    void deliver (CaptureResult result);

    /** Hands frames of a source to the file, after the converter's delay has been skipped;
        at most `limit` of them when that is not negative. */
    void writeFrames (const juce::AudioBuffer<float>& source, int frames, std::int64_t limit = -1) noexcept;
    /** Moves up to `maximum` waiting frames from the ring through the converter to the file;
        answers how many came from the ring. */
    int transfer (int maximum) noexcept;
    void flushConverter() noexcept;

    MasterCapture& ring;
    const Settings settings;
    const std::function<void (CaptureResult)> onDone;
    SampleRateConverter converter;
    ExportWavWriter writer;
    juce::AudioBuffer<float> input, output;
    bool converting = false;
    int latency = 0;
    std::int64_t skipped = 0;
    std::int64_t written = 0;
    bool writeFailed = false;
    std::atomic<bool> stopRequested { false };

    JUCE_DECLARE_NON_COPYABLE (CaptureSession)
};
} // namespace tulo::project
