#include "engine/mix/StripParamSnapshot.h"

namespace tulo
{
StripParamSnapshot::StripParamSnapshot()
{
    store (source);
}

void StripParamSnapshot::store (const Rows& newRows) noexcept
{
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < rows[r].size(); ++k)
            rows[r][k].store (newRows[r].values[k], std::memory_order_release);
}

void StripParamSnapshot::publish (const Rows& newRows, bool immediate)
{
    source = newRows;
    ++counter;

    // A sequence lock with ordered words instead of fences: a reader that sees any value of
    // this publication also sees the odd count that precedes it, and so rejects its read.
    const auto start = sequence.load (std::memory_order_relaxed);
    sequence.store (start + 1, std::memory_order_relaxed);
    store (newRows);
    generation.store (counter * 2 + (immediate ? 1u : 0u), std::memory_order_release);
    sequence.store (start + 2, std::memory_order_release);
}

void StripParamSnapshot::requestImmediate() noexcept
{
    // Above every generation published so far and below the next publication's.
    generation.store (counter * 2 + 3, std::memory_order_release);
    ++counter;
}

bool StripParamSnapshot::read (Rows& destination, std::uint64_t& generationRead) const noexcept
{
    const auto before = sequence.load (std::memory_order_acquire);
    if ((before & 1u) != 0)
        return false;

    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < rows[r].size(); ++k)
            destination[r].values[k] = rows[r][k].load (std::memory_order_acquire);
    generationRead = generation.load (std::memory_order_acquire);

    return sequence.load (std::memory_order_relaxed) == before;
}

bool StripParamSnapshot::readRow (int row, ChannelStripSettings& destination) const noexcept
{
    if (! juce::isPositiveAndBelow (row, numRows))
        return false;

    const auto before = sequence.load (std::memory_order_acquire);
    if ((before & 1u) != 0)
        return false;

    for (size_t k = 0; k < destination.values.size(); ++k)
        destination.values[k] = rows[(size_t) row][k].load (std::memory_order_acquire);

    return sequence.load (std::memory_order_relaxed) == before;
}
} // namespace tulo
