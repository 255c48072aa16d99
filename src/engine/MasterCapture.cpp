#include "engine/MasterCapture.h"

#include "engine/output/FullScale.h"

namespace tulo
{
void MasterCapture::allocate()
{
    if (! isAllocated())
        fifo = std::make_unique<CaptureFifo> (2, capacityFrames);
}

void MasterCapture::arm() noexcept
{
    if (fifo != nullptr)
        fifo->reset();
    capturedFrames.store (0, std::memory_order_relaxed);
    droppedFrames.store (0, std::memory_order_relaxed);
    limitedSamples.store (0, std::memory_order_relaxed);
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

void MasterCapture::write (const juce::AudioBuffer<float>& mainBus, int numSamples, bool playing, bool invert, int heldSamples) noexcept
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

    // A block goes in whole or not at all, so the file never holds half a block.
    if (fifo->getFreeSpace() < n)
    {
        droppedFrames.fetch_add (n, std::memory_order_acq_rel);
        return;
    }

    // A mono bus feeds both sides; a cleared one is silence.
    const auto sources = mainBus.getNumChannels();
    const float* channels[2] {};
    if (sources > 0 && ! mainBus.hasBeenCleared())
        for (int c = 0; c < 2; ++c)
            channels[c] = mainBus.getReadPointer (juce::jmin (c, sources - 1));

    const auto written = fifo->write (channels, 2, n, invert ? -1.0f : 1.0f);
    // Counted before the frames are, so that a reader who has seen them sees their count too.
    if (written > 0)
        if (const auto limited = juce::jmax (0, heldSamples) + countAtFullScale (mainBus, 0, written); limited > 0)
            limitedSamples.fetch_add (limited, std::memory_order_acq_rel);
    capturedFrames.fetch_add (written, std::memory_order_acq_rel);
}

int MasterCapture::readInto (juce::AudioBuffer<float>& destination) noexcept
{
    if (fifo == nullptr || destination.getNumChannels() == 0)
        return 0;
    return fifo->readInto (destination, destination.getNumSamples());
}
} // namespace tulo
