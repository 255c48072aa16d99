#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tulo
{
/** Puts one item into the slot array a `juce::AbstractFifo` indexes; false, writing nothing,
    when the queue is full. Lock- and allocation-free, for one writing thread. */
template <typename Item, std::size_t size>
bool pushToFifo (juce::AbstractFifo& fifo, std::array<Item, size>& slots, const Item& item) noexcept
{
    int start1, size1, start2, size2;
    fifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 < 1)
        return false;

    slots[(std::size_t) (size1 > 0 ? start1 : start2)] = item;
    fifo.finishedWrite (1);
    return true;
}
} // namespace tulo
