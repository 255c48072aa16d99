#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace tulo
{
/** The recent sampling input that the block render mixes into the main output: two channels
    whose length is a power of two, one writer (the thread that delivers input) and one reader
    (the audio thread). Positions are unsigned and only ever grow, wrapping modulo 2^32; the
    fill is their difference and an index is a position masked by the length, so the ring
    keeps working however long the input runs. A block that does not fit is dropped whole. */
class InputMonitorRing
{
public:
    static constexpr int minimumFrames = 16384;

    /** The smallest power of two of at least max (8 × block size, 16,384) frames. */
    static int framesForBlockSize (int blockSize) noexcept;

    /** Sizes and zeroes the ring, positions 0. While neither side runs. */
    void prepare (int blockSize);

    /** The writer: n frames of the buffer (channel 0 again for a mono buffer). Nothing while
        monitoring is off, and the whole block is dropped when it does not fit. */
    void write (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** The audio thread: adds what is pending, up to n frames, to the first two channels of
        the bus. While monitoring is off whatever was pending is discarded. */
    void mixInto (juce::AudioBuffer<float>& bus, int numSamples) noexcept;

    void setEnabled (bool on) noexcept { enabled.store (on, std::memory_order_relaxed); }
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }

    int getLength() const noexcept { return static_cast<int> (length); }
    std::uint32_t pending() const noexcept;
    int droppedBlocks() const noexcept { return dropped.load (std::memory_order_relaxed); }

    /** For tests of the wrap: both positions moved to the same value. While neither side runs. */
    void setPositionsForTest (std::uint32_t position) noexcept;

private:
    juce::AudioBuffer<float> ring;
    std::uint32_t length = 0;
    std::uint32_t mask = 0;
    std::atomic<std::uint32_t> writePosition { 0 };
    std::atomic<std::uint32_t> readPosition { 0 };
    std::atomic<bool> enabled { true };
    std::atomic<int> dropped { 0 };
};
} // namespace tulo
