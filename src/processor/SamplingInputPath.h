#pragma once

#include "engine/RenderCounters.h"
#include "engine/convert/SampleRateConverter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tulo
{
class AudioEngine;
class AudioInputManager;
class PadManager;
class SettingsStore;

/** The standalone program's live sampling input: the input device's blocks reach the
    engine's capture and input monitor without the input thread ever touching the render.

    The input device's thread only copies each block into a ring (one writer, one reader,
    no lock); the audio thread drains the ring at the start of every rendered chunk, under
    the render lock it already holds, and runs the capture, the input converter and the
    monitor there. Input and output clocks that drift apart or blocks that arrive in bursts
    only move the ring's fill. A block that does not fit is lost whole: it is counted, the
    take gets silence of its length in its place and counts the hole, and the housekeeping
    tick logs it.

    Everything runs on the message thread unless it says otherwise. */
class SamplingInputPath
{
public:
    /** The largest piece handed to the capture and the converter at once. */
    static constexpr int blockSamples = 8192;
    /** The ring holds at least this many frames, and at least half a second of input. */
    static constexpr int minimumRingFrames = 32768;
    static constexpr double ringSeconds = 0.5;
    /** Holes waiting for the drain; more than this and later blocks are lost as well. */
    static constexpr int maxPendingGaps = 32;

    SamplingInputPath (AudioEngine& engine, SettingsStore& settings, PadManager& pads);
    ~SamplingInputPath();

    /** Stops any open input first; the manager's blocks come to `pushBlock`. */
    void setAudioInputManager (std::unique_ptr<AudioInputManager> manager);
    AudioInputManager* getAudioInputManager() noexcept { return audioInputManager.get(); }

    /** Opens the device the settings name, prepares the capture for it and the selected pad,
        and starts it; true at once while open. The engine runs at `engineRate`. */
    bool open (double engineRate);
    /** Steps to the next (direction ≥ 1) or previous input device; false when none opens. */
    bool cycleDevice (int direction, double engineRate);
    /** Closes the device; the capture is deactivated and its take discarded. */
    void stop();
    bool isOpen() const noexcept { return inputOpen.load(); }
    juce::String getDeviceName() const;

    /** Sizes the input converter for the open device and the engine rate. Any thread that
        keeps the audio thread out of `drain` (the render lock) or the message thread. */
    void prepare (double engineRate);

    /** The input device's thread: one block into the ring. Never waits. */
    void pushBlock (const float* const* channels, int channelCount, int sampleCount) noexcept;
    /** The audio thread, under the render lock: every block waiting in the ring into the
        capture and, at the engine rate, into the engine's input monitor. */
    void drain() noexcept;

    /** Any thread: input blocks lost since the processor was made because the ring was full. */
    int getLostBlocks() const noexcept { return lostBlocks.load (std::memory_order_relaxed); }
    std::int64_t getLostSamples() const noexcept { return lostSamples.load (std::memory_order_relaxed); }
    /** The housekeeping tick: logs when input blocks start to be lost and, once they stop,
        how many were. */
    void reportLostBlocks();

    /** Frames waiting in the ring (tests). */
    int getPendingFrames() const noexcept { return fifo.getNumReady(); }
    int getRingFrames() const noexcept { return fifo.getTotalSize() - 1; }

private:
    struct Gap
    {
        std::uint64_t position = 0; // frames written before the hole
        std::int64_t samples = 0;
    };

    void prepareCaptureAndRing();
    void prepareConverter (double engineRate);
    /** Shuts `drain` out and returns once no drain that began before is still inside it. */
    void excludeDrain() noexcept;
    void readmitDrain() noexcept;
    void resetRing() noexcept;
    void loseBlock (int numSamples) noexcept;
    void processPiece (int start, int numSamples) noexcept;

    AudioEngine& engine;
    SettingsStore& settings;
    PadManager& pads;
    std::unique_ptr<AudioInputManager> audioInputManager;
    std::atomic<bool> inputOpen { false };

    // The ring: written by the input thread, read by the audio thread. Sized while neither runs.
    juce::AudioBuffer<float> ring;
    juce::AbstractFifo fifo { 1 };
    int ringChannels = 0;
    // A fifo of n slots holds n - 1 items: both are one longer than what they hold.
    std::array<Gap, maxPendingGaps + 1> gaps {};
    juce::AbstractFifo gapFifo { maxPendingGaps + 1 };
    std::array<float*, 2> ringData {};
    // The input thread's alone.
    std::uint64_t framesWritten = 0;
    std::int64_t pendingGapSamples = 0;
    // The audio thread's alone.
    std::uint64_t framesRead = 0;

    // The audio thread's work buffers; sized while the drain is shut out.
    juce::AudioBuffer<float> inputBuffer;
    SampleRateConverter inputConverter;
    juce::AudioBuffer<float> inputEngineBuffer;

    RenderCounters drainCounters;
    std::atomic<bool> draining { false };

    std::atomic<int> lostBlocks { 0 };
    std::atomic<std::int64_t> lostSamples { 0 };
    int reportedLostBlocks = 0;
    int lostBeforeEpisode = 0;
    bool losingBlocks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplingInputPath)
};
} // namespace tulo
