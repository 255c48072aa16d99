#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tulo
{
/** A fixed ring of plain records for one producer thread and one consumer thread, lock-free
    on both sides. A full ring refuses the new record. */
template <typename Record, int capacity>
class SpscRing
{
public:
    /** Producer thread. False when the ring is full. */
    bool push (const Record& record) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (1, start1, size1, start2, size2);
        if (size1 + size2 == 0)
            return false;
        records[(size_t) (size1 > 0 ? start1 : start2)] = record;
        fifo.finishedWrite (1);
        return true;
    }

    /** Consumer thread: moves up to `maxRecords`, oldest first, and returns how many. */
    int pop (Record* out, int maxRecords) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (juce::jmax (0, maxRecords), start1, size1, start2, size2);
        for (int i = 0; i < size1; ++i)
            out[i] = records[(size_t) (start1 + i)];
        for (int i = 0; i < size2; ++i)
            out[size1 + i] = records[(size_t) (start2 + i)];
        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    int getNumReady() const noexcept { return fifo.getNumReady(); }

private:
    // The FIFO keeps one place free to tell full from empty.
    juce::AbstractFifo fifo { capacity + 1 };
    std::array<Record, (size_t) capacity + 1> records {};
};
} // namespace tulo
