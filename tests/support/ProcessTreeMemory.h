#pragma once

#include <atomic>
#include <thread>

/* What a piece of work costs in memory across this process and every process it starts (the
   decoder processes among them), sampled from /proc while the work runs: a process's own
   high-water mark misses what its children hold. */
namespace tulo::test
{
/** The resident memory of their own (RssAnon and RssShmem) of this process and all its
    descendants now, in bytes. */
long long processTreeResidentBytes();

/** Samples `processTreeResidentBytes` on a thread of its own every couple of milliseconds,
    from construction until `stop`. A process that lives between two samples is not seen, so
    the figure can only fall short of the true peak by what such a process held. */
class ProcessTreeMemoryWatch
{
public:
    ProcessTreeMemoryWatch();
    ~ProcessTreeMemoryWatch();
    ProcessTreeMemoryWatch (const ProcessTreeMemoryWatch&) = delete;
    ProcessTreeMemoryWatch& operator= (const ProcessTreeMemoryWatch&) = delete;

    /** Ends the sampling (at once, if it has not ended) and gives the highest sample less the
        one taken at construction, in bytes. */
    long long stop();

private:
    long long baseline = 0;
    std::atomic<long long> peak { 0 };
    std::atomic<bool> running { true };
    std::thread sampler;
};
} // namespace tulo::test
