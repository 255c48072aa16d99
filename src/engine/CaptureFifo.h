#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tulo
{
/** The ring that carries captured output from the audio thread to the capture writer: one
    producer, one consumer, no lock. Each side publishes its position with one release store
    after it has touched the samples, so neither ever sees a half-written block. The master
    capture keeps one; nothing else needs a ring of this kind. */
class CaptureFifo
{
public:
    /** Allocates 1 or 2 channels of `capacity` samples; the ring holds capacity − 1. */
    CaptureFifo (int channelCount, int capacity);

    /** Audio thread: appends as much of the block as fits, times `gain`, and answers how much
        that was. Channels the ring lacks are ignored; channels the block lacks (or null ones)
        are written as silence. No lock, no allocation. */
    int write (const float* const* channels, int sourceChannels, int numSamples, float gain = 1.0f) noexcept;

    /** Capture writer thread: moves min(n, waiting, dest length) samples of the channels both
        the ring and `dest` have (at most 2) to the start of `dest`; other channels of `dest`
        are left alone. Answers the count. */
    int readInto (juce::AudioBuffer<float>& dest, int n) noexcept;

    /** Samples waiting; exact on either side's own thread. */
    int getNumReady() const noexcept;
    /** Samples a write could take now; exact on the producer's thread. */
    int getFreeSpace() const noexcept { return ringSize - 1 - getNumReady(); }
    /** Empties the ring. While neither side runs. */
    void reset() noexcept;
    int getNumChannels() const noexcept { return numChannels; }
    int getCapacity() const noexcept { return ringSize; }

private:
    int readyBetween (int read, int written) const noexcept;

    juce::AudioBuffer<float> ring;
    // Taken once: the buffer's own accessors write its clear flag, which both threads would share.
    float* channelData[2] {};
    const int numChannels;
    const int ringSize;
    std::atomic<int> readPosition { 0 };
    std::atomic<int> writePosition { 0 };

    JUCE_DECLARE_NON_COPYABLE (CaptureFifo)
};
} // namespace tulo
