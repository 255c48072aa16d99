#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace tulo
{
/** When a strip runs. It keeps running after the sound that feeds it stops, to the end of
    the grid cell after the one the last sound fell in, and starts again from rest when sound
    comes back later than that. The grid counts samples from the start of the stream, so
    where a strip comes to rest does not depend on how the stream is cut into blocks: the
    same sound gives the same bits at every block size.

    Everything here runs on the audio thread. */
class StripLife
{
public:
    static constexpr int grid = 64;
    static constexpr int maxRuns = 32;

    /** A stretch of the block the strip runs over; a fresh one starts from rest. */
    struct Run
    {
        int begin = 0, end = 0;
        bool fresh = false;
    };

    /** At rest, from the start of the stream on. */
    void reset() noexcept
    {
        liveUntil = 0;
        count = 0;
    }

    /** Sound over [begin, end) of the block that starts at `blockStart` in the stream; calls
        for one block come in time order. */
    void sound (std::int64_t blockStart, int begin, int end) noexcept
    {
        if (end <= begin)
            return;
        if (count == 0 && liveUntil > blockStart)
            runs[(size_t) count++] = { 0, 0, false }; // still running from the block before
        if (blockStart + begin >= liveUntil && count < maxRuns)
        {
            if (count > 0)
                runs[(size_t) count - 1].end = static_cast<int> (liveUntil - blockStart);
            runs[(size_t) count++] = { begin, 0, true };
        }
        const auto last = blockStart + end - 1;
        liveUntil = std::max (liveUntil, (last / grid + 2) * grid);
    }

    /** The block's runs, once its sound is in; `length` is the block's. The next block
        starts with none. */
    int finishBlock (std::int64_t blockStart, int length) noexcept
    {
        const auto until = static_cast<int> (std::clamp<std::int64_t> (liveUntil - blockStart, 0, length));
        if (count == 0 && until > 0)
            runs[(size_t) count++] = { 0, 0, false };
        // Past the table's end the last run goes on to the end of the life.
        if (count > 0)
            runs[(size_t) count - 1].end = until;
        finished = count;
        count = 0;
        return finished;
    }

    const Run& run (int index) const noexcept { return runs[(size_t) index]; }
    int finishedRuns() const noexcept { return finished; }

private:
    std::int64_t liveUntil = 0;
    std::array<Run, maxRuns> runs {};
    int count = 0, finished = 0;
};
} // namespace tulo
