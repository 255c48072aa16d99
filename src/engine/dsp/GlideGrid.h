#pragma once

#include <algorithm>
#include <cstdint>

namespace tulo
{
/** The grid a glide steps on: cells of 64 samples counted along the samples a unit has been
    handed since it was prepared. A gliding value steps by a whole cell at each cell's first
    sample and holds for the rest of the cell, so where its steps fall does not depend on how
    the stream is cut into blocks.

    Everything here runs on the thread that runs the unit. */
class GlideGrid
{
public:
    static constexpr int cell = 64;

    /** Back to the start of a cell, as at the start of the stream. */
    void reset() noexcept { offset = 0; }

    bool atCellStart() const noexcept { return offset == 0; }

    /** How much of a run of n samples comes before the next cell starts. */
    int pieceOf (int numSamples) const noexcept { return std::min (numSamples, cell - offset); }

    /** How far into its cell the next sample lies. */
    int offsetInCell() const noexcept { return offset; }

    /** Moves past n samples. */
    void advance (int numSamples) noexcept
    {
        offset = static_cast<int> ((offset + static_cast<std::int64_t> (std::max (0, numSamples))) % cell);
    }

private:
    int offset = 0;
};
} // namespace tulo
