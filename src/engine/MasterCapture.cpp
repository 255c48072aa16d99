#include "engine/MasterCapture.h"

namespace tulo
{
void MasterCapture::allocate()
{
    if (isAllocated())
        return;
    ring.setSize (2, capacityFrames);
    ring.clear();
    for (int c = 0; c < 2; ++c)
        channelData[c] = ring.getWritePointer (c);
    fifo.reset();
}

void MasterCapture::arm() noexcept
{
    fifo.reset();
    capturedFrames.store (0, std::memory_order_relaxed);
    droppedFrames.store (0, std::memory_order_relaxed);
    aborted.store (false, std::memory_order_relaxed);
    state.store (armed, std::memory_order_release);
}

void MasterCapture::abort() noexcept
{
    // Compare-exchange, so that a capture the render finishes at this moment stays finished.
    auto current = state.load (std::memory_order_acquire);
    while (current == armed || current == running)
    {
        if (state.compare_exchange_weak (current, idle, std::memory_order_acq_rel))
        {
            aborted.store (true, std::memory_order_release);
            return;
        }
    }
}

void MasterCapture::write (const juce::AudioBuffer<float>& mainBus, int numSamples, bool playing, bool invert) noexcept
{
    auto current = state.load (std::memory_order_acquire);
    if (current == armed && playing)
    {
        // The consumer may abort at the same moment; only an armed capture starts.
        if (state.compare_exchange_strong (current, running, std::memory_order_acq_rel))
            current = running;
    }
    if (current != running)
        return;

    if (! playing)
    {
        state.compare_exchange_strong (current, finished, std::memory_order_acq_rel);
        return;
    }

    const auto n = juce::jmin (numSamples, mainBus.getNumSamples());
    if (n <= 0 || ! isAllocated())
        return;

    if (fifo.getFreeSpace() < n)
    {
        droppedFrames.fetch_add (n, std::memory_order_acq_rel);
        return;
    }

    int start1, size1, start2, size2;
    fifo.prepareToWrite (n, start1, size1, start2, size2);
    const auto sources = mainBus.getNumChannels();
    const auto gain = invert ? -1.0f : 1.0f;
    for (int c = 0; c < 2; ++c)
    {
        auto* out = channelData[c];
        if (sources == 0 || mainBus.hasBeenCleared())
        {
            juce::FloatVectorOperations::clear (out + start1, size1);
            juce::FloatVectorOperations::clear (out + start2, size2);
            continue;
        }
        const auto* samples = mainBus.getReadPointer (juce::jmin (c, sources - 1));
        juce::FloatVectorOperations::copyWithMultiply (out + start1, samples, gain, size1);
        juce::FloatVectorOperations::copyWithMultiply (out + start2, samples + size1, gain, size2);
    }
    fifo.finishedWrite (size1 + size2);
    capturedFrames.fetch_add (size1 + size2, std::memory_order_acq_rel);
}

int MasterCapture::readInto (juce::AudioBuffer<float>& destination) noexcept
{
    const auto wanted = juce::jmin (destination.getNumSamples(), fifo.getNumReady());
    if (wanted <= 0 || destination.getNumChannels() == 0)
        return 0;

    int start1, size1, start2, size2;
    fifo.prepareToRead (wanted, start1, size1, start2, size2);
    for (int c = 0; c < juce::jmin (2, destination.getNumChannels()); ++c)
    {
        auto* out = destination.getWritePointer (c);
        juce::FloatVectorOperations::copy (out, channelData[c] + start1, size1);
        juce::FloatVectorOperations::copy (out + size1, channelData[c] + start2, size2);
    }
    fifo.finishedRead (size1 + size2);
    return size1 + size2;
}
} // namespace tulo
