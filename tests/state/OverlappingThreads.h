#pragma once

#include <atomic>
#include <thread>

namespace tulo::test
{
struct OverlapCounts
{
    int writes = 0;
    int overlappingReads = 0;
};

/** Runs `read` over and over on a thread of its own while this thread calls `write` (with
    the round number), so that the two truly overlap: the writer starts only once the reader
    has finished a read, and goes on for at least `minWrites` rounds and until the reader has
    finished `minOverlappingReads` reads while it wrote. */
template <typename Read, typename Write>
OverlapCounts runOverlapping (Read&& read, Write&& write, int minWrites, int minOverlappingReads)
{
    std::atomic<bool> stop { false };
    std::atomic<int> reads { 0 };

    std::thread reader ([&]
                        {
        while (! stop.load())
        {
            read();
            reads.fetch_add (1);
        } });

    while (reads.load() == 0)
        std::this_thread::yield();

    const int readsBefore = reads.load();
    OverlapCounts counts;

    while (counts.writes < minWrites || reads.load() - readsBefore < minOverlappingReads)
        write (counts.writes++);

    counts.overlappingReads = reads.load() - readsBefore;
    stop.store (true);
    reader.join();
    return counts;
}
} // namespace tulo::test
