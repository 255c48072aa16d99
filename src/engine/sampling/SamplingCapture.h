#pragma once

#include "engine/interfaces/ISamplingCapture.h"

#include "engine/RenderCounters.h"
#include "engine/sampling/CaptureBuffer.h"
#include "engine/sampling/SamplingInputStage.h"

#include <array>
#include <atomic>
#include <functional>

namespace tulo
{
class SampleCache;

/** Records live audio into a pad. Blocks of input pass the live analog input model, are
    added to the monitor output and measured; the take starts at once on request, or when
    the level first reaches the threshold, with the 30 ms before it as pre-roll. A finished
    take goes through the import chain (without its offline analog stage, which the live
    one replaced) into the sample cache under the pad's key.

    `process` runs on the thread that delivers input, one block at a time; everything else
    on the message thread. Starts and stops are compare-and-swap steps on the take's state.
    Whatever re-sizes or clears what `process` works on (prepare, reset, deactivate, clear,
    commit) first shuts `process` out and waits until the capture's own render counters show
    that no block that began before is still inside it; blocks arriving meanwhile are
    dropped. */
class SamplingCapture : public ISamplingCapture
{
public:
    static constexpr double takeSeconds = 60.0;
    static constexpr int minScratchSamples = 8192;
    static constexpr double prerollSeconds = 0.03;

    SamplingCapture();

    /** Nothing when the rate is not positive; otherwise sizes the take (60 s), the scratch
        and the pre-roll for the rate and 1 or 2 channels and prepares the input stage. */
    void prepare (double rate, int numChannels) override;
    /** Refused while active; otherwise `prepare` for that rate and block size. */
    void prepareForBlockSize (double rate, int blockSize);
    /** Only once prepared: input stage, threshold wait, pre-roll and auto-stop back to their
        start, and the capture becomes active. */
    void reset();
    /** Ends a recording and discards any take that was not kept; inactive from then on. */
    void deactivate();

    /** The feeding thread (the render for live input, a job for a file): one block. The
        processed input is added to `monitorOut`. */
    void process (const float* const* input, int inputChannels, int numSamples, juce::AudioBuffer<float>& monitorOut) noexcept override;
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& monitorOut) noexcept;
    /** The thread that calls `process`: this many input samples never arrived. A take in
        progress keeps its timing with silence in their place and counts the hole; the
        pre-roll starts afresh, so that it never joins audio across the hole. */
    void recordInputGap (int numSamples) noexcept;

    /** When active: the threshold wait ends and a take starts now; true when it started. */
    bool start() noexcept;
    /** The threshold wait ends and a recording stops; true when one stopped. */
    bool stop() noexcept;
    /** The take is discarded and the capture idles. */
    void clear();

    /** Hands the take to the cache under "pad:" and the target pad, through the import chain
        of the cache's processing. False (and no callback) without a recorded sample; false
        through `onCommitted` when the import fails. */
    bool commit (SampleCache& cache);

    /** A copy of what has been recorded so far (for the waveform view, and tests). */
    std::unique_ptr<juce::AudioBuffer<float>> copyRecording();

    bool isRecording() const noexcept { return recording.getState() == CaptureBuffer::recording; }
    bool hasCompletedCapture() const noexcept { return recording.getState() == CaptureBuffer::stopped && recording.getLength() > 0; }
    bool isActive() const noexcept { return active.load (std::memory_order_acquire); }
    float getLevel() const noexcept { return level.load (std::memory_order_relaxed); }
    bool isWaitingForThreshold() const noexcept { return waitForThreshold.load (std::memory_order_acquire); }
    int getTargetPad() const noexcept { return targetPad.load (std::memory_order_relaxed); }
    int getState() const noexcept { return recording.getState(); }
    int getRecordedSamples() const noexcept { return recording.getLength(); }
    /** The holes in the current or last take where input was lost, and their samples. */
    int getTakeGaps() const noexcept { return takeGaps.load (std::memory_order_acquire); }
    int getTakeGapSamples() const noexcept { return takeGapSamples.load (std::memory_order_acquire); }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return channels; }
    bool isPrepared() const noexcept { return prepared; }

    /** The master switch, then saturation, slew, preamp noise, HF droop and phase inversion. */
    void setInputStage (const std::array<bool, 6>& switches) noexcept;
    void setInputGain (float gain) noexcept;
    float getInputGain() const noexcept { return inputGain.load (std::memory_order_relaxed); }
    void setMonitorGain (float gain) noexcept;
    float getMonitorGain() const noexcept { return monitorGain.load (std::memory_order_relaxed); }
    void setAutoStopSeconds (float seconds) noexcept;
    float getAutoStopSeconds() const noexcept { return autoStopSeconds.load (std::memory_order_relaxed); }
    void setThreshold (float linearRms) noexcept;
    float getThreshold() const noexcept { return threshold.load (std::memory_order_relaxed); }
    void setWaitForThreshold (bool wait) noexcept { waitForThreshold.store (wait, std::memory_order_release); }
    void setTargetPad (int pad) noexcept;

    std::function<void (int pad, bool ok)> onCommitted;

private:
    /** Shuts `process` out and returns once no earlier block is still inside it. */
    void excludeProcess() noexcept;
    void readmitProcess() noexcept;
    void prepareLocked (double rate, int numChannels);
    void preparePreroll (double rate);
    void pushPreroll (int numChannels, int numSamples) noexcept;
    void flushPreroll (int numChannels) noexcept;
    void forgetTakeGaps() noexcept;
    void stopWhenDue() noexcept;

    SamplingInputStage inputStage;
    CaptureBuffer recording;
    juce::AudioBuffer<float> scratch;
    juce::AudioBuffer<float> preroll;
    int prerollLength = 0;
    int prerollWrite = 0;
    int prerollFill = 0;
    int channels = 2;
    double sampleRate = 44100.0;
    int maxBlockSize = 512;
    bool prepared = false;

    std::atomic<bool> active { false };
    std::atomic<int> targetPad { 0 };
    std::atomic<float> inputGain { 1.0f };
    std::atomic<float> monitorGain { 1.0f };
    std::atomic<float> level { 0.0f };
    std::atomic<bool> waitForThreshold { false };
    std::atomic<float> threshold { 0.001f };
    std::atomic<float> autoStopSeconds { 0.0f };
    std::array<std::atomic<bool>, 6> stageSwitches {};
    std::atomic<int> takeGaps { 0 };
    std::atomic<int> takeGapSamples { 0 };

    RenderCounters processCounters;
    std::atomic<bool> processExcluded { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplingCapture)
};
} // namespace tulo
