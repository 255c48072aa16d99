#pragma once

#include <cstddef>

namespace tulo::test
{
/** Counts heap allocations and frees made by the calling thread while it is alive, to prove
    that a render path does not allocate. The test binary replaces the global operator new
    and delete, and in builds without a sanitizer malloc and free as well (JUCE's buffers use
    those); other threads are not counted.

    @code
    AllocationCounter counter;
    for (int i = 0; i < 1000; ++i)
        chain.process (buffer, ...);
    EXPECT_EQ (counter.allocations(), 0u);
    @endcode */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    /** False in the sanitizer builds, where only operator new is counted. */
    static bool countsMalloc() noexcept;

    std::size_t allocations() const noexcept;
    std::size_t deallocations() const noexcept;

    /** The most heap bytes the thread held at once beyond what it held when this counter was
        made: the peak memory of the work measured. One such measurement per thread at a time;
        a block freed that the thread did not allocate lowers the level, never the peak. */
    long long peakBytes() const noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    std::size_t allocationsAtStart = 0;
    std::size_t deallocationsAtStart = 0;
    long long bytesAtStart = 0;
};
} // namespace tulo::test
