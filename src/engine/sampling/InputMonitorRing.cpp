/*
 * Carries live input from one writing thread to one reading thread without locks, through a
 * two-channel ring. write copies a block in and then advances its position; mixInto adds pending
 * frames to a bus and then advances its own. Each side stores only its own position and reads the
 * other's to learn the free or filled part. prepare must have run, or both return at once.
 */
#include "engine/sampling/InputMonitorRing.h"

namespace tulo
{
int InputMonitorRing::framesForBlockSize (int blockSize) noexcept
{
    // The product is formed in 64 bits, as eight times a large int would overflow. A block size of
    // 512 wants 4096 and gets the minimum of 16384; 3000 wants 24000 and gets 32768.
    const auto wanted = juce::jmax (8 * static_cast<std::int64_t> (juce::jmax (0, blockSize)), std::int64_t { minimumFrames });
    std::int64_t frames = 1;
    while (frames < wanted)
        frames <<= 1;
    // 2^30 is the largest power of two an int can hold.
    return static_cast<int> (juce::jmin (frames, std::int64_t { 1 } << 30));
}

void InputMonitorRing::prepare (int blockSize)
{
    const auto frames = framesForBlockSize (blockSize);
    if (ring.getNumChannels() != 2 || ring.getNumSamples() != frames)
        ring.setSize (2, frames);
    ring.clear();
    length = static_cast<std::uint32_t> (frames);
    // With a power-of-two length, masking equals the remainder: for 16384 frames, position 16390
    // gives index 6. It also stays continuous when positions wrap at 2^32.
    mask = length - 1;
    writePosition.store (0, std::memory_order_release);
    readPosition.store (0, std::memory_order_release);
}

std::uint32_t InputMonitorRing::pending() const noexcept
{
    // Unsigned subtraction survives the wrap: a write position of 5 and a read position of
    // 4294967290 give 11.
    return writePosition.load (std::memory_order_acquire) - readPosition.load (std::memory_order_acquire);
}

void InputMonitorRing::write (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (length == 0 || ! isEnabled() || buffer.getNumChannels() <= 0)
        return;
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    if (n <= 0)
        return;

    const auto write = writePosition.load (std::memory_order_relaxed);
    const auto used = write - readPosition.load (std::memory_order_acquire);
    if (length - juce::jmin (used, length) < static_cast<std::uint32_t> (n))
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* source = buffer.getReadPointer (juce::jmin (channel, buffer.getNumChannels() - 1));
        auto* target = ring.getWritePointer (channel);
        const auto start = write & mask;
        // A block that reaches the end is split: at index 16000 of 16384, 512 frames go in as 384
        // at the end and 128 at the beginning.
        const auto first = static_cast<int> (juce::jmin (static_cast<std::uint32_t> (n), length - start));
        std::copy_n (source, first, target + start);
        std::copy_n (source + first, n - first, target);
    }
    writePosition.store (write + static_cast<std::uint32_t> (n), std::memory_order_release);
}

void InputMonitorRing::mixInto (juce::AudioBuffer<float>& bus, int numSamples) noexcept
{
    if (length == 0)
        return;

    const auto write = writePosition.load (std::memory_order_acquire);
    if (! isEnabled())
    {
        // Skipping to the write position keeps old input from sounding when monitoring is switched
        // on again.
        readPosition.store (write, std::memory_order_release);
        return;
    }

    const auto read = readPosition.load (std::memory_order_relaxed);
    // With fewer frames pending than asked for, the rest of the bus stays as it was. The caller
    // keeps numSamples within the length of the bus.
    const auto m = static_cast<int> (juce::jmin (write - read, static_cast<std::uint32_t> (juce::jmax (0, numSamples))));
    if (m < 1)
        return;

    const auto channels = juce::jmin (2, bus.getNumChannels());
    const auto start = read & mask;
    const auto first = static_cast<int> (juce::jmin (static_cast<std::uint32_t> (m), length - start));
    for (int channel = 0; channel < channels; ++channel)
    {
        bus.addFrom (channel, 0, ring.getReadPointer (channel, static_cast<int> (start)), first);
        if (m > first)
            bus.addFrom (channel, first, ring.getReadPointer (channel), m - first);
    }
    // Published only after the frames were read, since the writer may overwrite them from here on.
    readPosition.store (read + static_cast<std::uint32_t> (m), std::memory_order_release);
}

void InputMonitorRing::setPositionsForTest (std::uint32_t position) noexcept
{
    writePosition.store (position, std::memory_order_release);
    readPosition.store (position, std::memory_order_release);
}
} // namespace tulo
