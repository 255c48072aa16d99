#pragma once

#include "state/ChannelStripSettings.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tulo
{
/** The strip settings the audio thread applies: 65 rows (pads 0..31, groups 1..32 at rows
    32..63, the master at row 64) and a generation that tells the reader new rows are there.
    The generation is counter × 2, plus 1 when the rows are to be applied without smoothing.

    The rows are held as atomic words under a sequence count, so that a reader never applies a
    half-written table: a read that overlaps a publication fails and is simply tried again at
    the next block. */
class StripParamSnapshot
{
public:
    static constexpr int numRows = 65;
    static constexpr int masterRow = 64;
    using Rows = std::array<ChannelStripSettings, numRows>;

    /** Row of a group 1..32. */
    static constexpr int groupRow (int group) noexcept { return 31 + group; }

    StripParamSnapshot();

    /** Copies the rows in and advances the generation. Message thread. */
    void publish (const Rows& newRows, bool immediate);

    /** Makes the readers apply the current rows once more, without smoothing: the generation
        becomes odd and new without the rows changing. Message thread, no render running. */
    void requestImmediate() noexcept;

    /** The generation of the last publication (0 before any). Any thread. */
    std::uint64_t getGeneration() const noexcept { return generation.load (std::memory_order_acquire); }

    /** The rows last handed in. Message thread. */
    const Rows& getSource() const noexcept { return source; }

    /** Copies the published rows and their generation; false (and `destination` unspecified)
        when a publication overlapped the read. Audio thread. */
    bool read (Rows& destination, std::uint64_t& generationRead) const noexcept;

    /** One row, read the same way; false when a publication overlapped. Audio thread. */
    bool readRow (int row, ChannelStripSettings& destination) const noexcept;

private:
    using AtomicRow = std::array<std::atomic<float>, numStripParamKinds>;

    void store (const Rows& newRows) noexcept;

    std::array<AtomicRow, numRows> rows;
    Rows source;
    std::uint64_t counter = 0;
    std::atomic<std::uint64_t> generation { 0 };
    std::atomic<std::uint64_t> sequence { 0 }; // odd while a publication writes the rows

    JUCE_DECLARE_NON_COPYABLE (StripParamSnapshot)
};
} // namespace tulo
