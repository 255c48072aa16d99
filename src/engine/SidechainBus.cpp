#include "engine/SidechainBus.h"

namespace tulo
{
SidechainBus::SidechainBus() = default;

void SidechainBus::prepare (int maxBlockSize)
{
    capacity = juce::jmax (0, maxBlockSize);
    for (auto& buffer : buffers)
    {
        buffer.setSize (numSlots, capacity, false, true, false);
        buffer.clear();
    }
}

void SidechainBus::clearBuffers() noexcept
{
    for (auto& buffer : buffers)
        buffer.clear();
}

void SidechainBus::beginBlock() noexcept
{
    if (enabled)
        buffers[writeIndex].clear();
}

void SidechainBus::addSource (int slot, const juce::AudioBuffer<float>& source, int start, int length) noexcept
{
    if (! enabled || ! juce::isPositiveAndBelow (slot, numSlots) || length <= 0 || source.getNumChannels() == 0)
        return;

    // The source holds the span from its first sample on (the voice host renders every pad
    // from index 0); only the bus is written at the span's offset in the block.
    start = juce::jmax (start, 0);
    const auto n = juce::jmin (length, capacity - start, source.getNumSamples());
    if (n <= 0)
        return;

    const auto* left = source.getReadPointer (0);
    const auto* right = source.getNumChannels() > 1 ? source.getReadPointer (1) : left;
    auto* out = buffers[writeIndex].getWritePointer (slot, start);

    for (int i = 0; i < n; ++i)
        out[i] += (left[i] + right[i]) * 0.5f;
}

void SidechainBus::endBlock() noexcept
{
    std::swap (writeIndex, readIndex);
}

const float* SidechainBus::getSlot (int slot) const noexcept
{
    if (! juce::isPositiveAndBelow (slot, numSlots) || capacity == 0)
        return nullptr;

    return buffers[readIndex].getReadPointer (slot);
}
} // namespace tulo
