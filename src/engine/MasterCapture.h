#pragma once

#include "engine/CaptureFifo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace tulo
{
/** Records the main bus while the transport plays, for the project document's capture: the
    render writes each block into a lock-free ring that the capture writer drains on its own
    thread. The click never reaches it; what goes in matches what goes out, polarity included.

    `allocate`, `arm` and `finish` run on the message thread; `abort` wherever the engine is
    prepared or released; `write` on the audio thread; `readInto` on the one consumer thread. */
class MasterCapture
{
public:
    static constexpr int capacityFrames = 384000;

    enum State : std::int32_t
    {
        idle = 0,
        armed = 1,
        running = 2,
        finished = 3
    };

    MasterCapture() = default;

    /** Sizes the ring on first use (two channels, zeroed); later calls keep it. */
    void allocate();
    bool isAllocated() const noexcept { return fifo != nullptr; }

    /** Armed, counters 0, the aborted flag clear, the ring empty. Only from idle or finished:
        a running capture is still written by the render. */
    void arm() noexcept;

    /** An armed or running capture is marked aborted and goes idle. */
    void abort() noexcept;

    /** Back to idle: once the consumer has drained what it wants, or to cancel. A block the
        render is writing at that moment still lands; none starts after it. */
    void finish() noexcept { state.store (idle, std::memory_order_release); }

    State getState() const noexcept { return static_cast<State> (state.load (std::memory_order_acquire)); }
    /** The click goes around the capture while it is armed or running. */
    bool isRoutingClick() const noexcept
    {
        const auto s = getState();
        return s == armed || s == running;
    }
    std::int64_t getCapturedFrames() const noexcept { return capturedFrames.load (std::memory_order_acquire); }
    std::int64_t getDroppedFrames() const noexcept { return droppedFrames.load (std::memory_order_acquire); }
    /** Samples of the blocks that went into the ring which clipped on their way out: held at
        the output stage's limit, or at full scale as the ring got them. */
    std::int64_t getLimitedSamples() const noexcept { return limitedSamples.load (std::memory_order_acquire); }
    bool wasAborted() const noexcept { return aborted.load (std::memory_order_acquire); }

    /** Audio thread: armed starts running when the transport plays; running writes the block
        (negated when `invert`) or, without room for all of it, counts it dropped; running
        with the transport stopped finishes. `heldSamples` are the block's samples that the
        output stage held at its limit; with the block's samples at full scale they count as
        limited once the block is in the ring. */
    void write (const juce::AudioBuffer<float>& mainBus, int numSamples, bool playing, bool invert, int heldSamples = 0) noexcept;

    /** Consumer: moves up to the destination's length of waiting frames into it (its first
        two channels; a mono destination gets the left side); returns how many. */
    int readInto (juce::AudioBuffer<float>& destination) noexcept;

    int getNumReady() const noexcept { return fifo != nullptr ? fifo->getNumReady() : 0; }

private:
    std::unique_ptr<CaptureFifo> fifo;
    std::atomic<std::int32_t> state { idle };
    std::atomic<std::int64_t> capturedFrames { 0 };
    std::atomic<std::int64_t> droppedFrames { 0 };
    std::atomic<std::int64_t> limitedSamples { 0 };
    std::atomic<bool> aborted { false };

    JUCE_DECLARE_NON_COPYABLE (MasterCapture)
};
} // namespace tulo
