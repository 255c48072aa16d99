/*
 * Copies blocks of samples through a circular buffer, each in at most two pieces: up to the ring's
 * end, then on from its start. Both sides work the same way: load both positions, limit the count,
 * copy, then publish their own position. The positions stay in 0..ringSize-1, and equal positions
 * mean empty, so one slot is always left unused.
 */
#include "engine/CaptureFifo.h"

namespace tulo
{
// At least 2 samples, because one slot stays free and a ring of 1 could never hold anything. The
// counts are read back from `ring`, so they follow the clamped sizes; this relies on `ring` being
// declared before them.
CaptureFifo::CaptureFifo (int channelCount, int capacity)
    : ring (juce::jlimit (1, 2, channelCount), juce::jmax (2, capacity)),
      numChannels (ring.getNumChannels()),
      ringSize (ring.getNumSamples())
{
    ring.clear();
    for (int channel = 0; channel < numChannels; ++channel)
        channelData[channel] = ring.getWritePointer (channel);
}

int CaptureFifo::readyBetween (int read, int written) const noexcept
{
    // The difference turns negative once the writer has wrapped: with ringSize 8, read 6 and
    // written 1 it is -5, so 3 samples wait.
    const auto ready = written - read;
    return ready < 0 ? ready + ringSize : ready;
}

int CaptureFifo::getNumReady() const noexcept
{
    return readyBetween (readPosition.load (std::memory_order_acquire), writePosition.load (std::memory_order_acquire));
}

void CaptureFifo::reset() noexcept
{
    readPosition.store (0, std::memory_order_relaxed);
    writePosition.store (0, std::memory_order_release);
}

int CaptureFifo::write (const float* const* channels, int sourceChannels, int numSamples, float gain) noexcept
{
    // Only this side advances the write position, so relaxed is enough; the acquire on the read
    // position pairs with the reader's release, so freed slots are overwritten only after they
    // were copied out.
    const auto written = writePosition.load (std::memory_order_relaxed);
    const auto read = readPosition.load (std::memory_order_acquire);
    const auto space = ringSize - 1 - readyBetween (read, written);
    const auto count = juce::jmin (juce::jmax (0, numSamples), space);
    if (count <= 0)
        return 0;

    // With ringSize 8, written 6 and count 4, two samples go to slots 6 and 7 and two to slots 0
    // and 1; the position becomes 10 % 8 = 2.
    const auto first = juce::jmin (count, ringSize - written);
    const auto second = count - first;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = channelData[channel];
        const float* source = channel < sourceChannels && channels != nullptr ? channels[channel] : nullptr;

        if (source != nullptr)
        {
            juce::FloatVectorOperations::copyWithMultiply (samples + written, source, gain, first);
            juce::FloatVectorOperations::copyWithMultiply (samples, source + first, gain, second);
        }
        else
        {
            juce::FloatVectorOperations::clear (samples + written, first);
            juce::FloatVectorOperations::clear (samples, second);
        }
    }

    writePosition.store ((written + count) % ringSize, std::memory_order_release);
    return count;
}

int CaptureFifo::readInto (juce::AudioBuffer<float>& dest, int n) noexcept
{
    const auto read = readPosition.load (std::memory_order_relaxed);
    const auto written = writePosition.load (std::memory_order_acquire);
    // A negative `n` ends up in the early return, with the read position unchanged.
    const auto count = juce::jmin (n, readyBetween (read, written), dest.getNumSamples());
    if (count <= 0)
        return 0;

    const auto first = juce::jmin (count, ringSize - read);
    const auto second = count - first;
    const auto channels = juce::jmin (dest.getNumChannels(), numChannels, 2);

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* target = dest.getWritePointer (channel);
        juce::FloatVectorOperations::copy (target, channelData[channel] + read, first);
        juce::FloatVectorOperations::copy (target + first, channelData[channel], second);
    }

    // Stored after the copy, since it hands these slots back to the writer.
    readPosition.store ((read + count) % ringSize, std::memory_order_release);
    return count;
}
} // namespace tulo
