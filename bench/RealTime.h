#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace tulo::bench
{
/** Reports the share of a core an audio workload takes: the benchmark renders
    `samplesPerIteration` samples at `sampleRate` per iteration, and the counter
    "realtime_fraction" is the CPU time of the rendering thread (the benchmark's own thread,
    as Google Benchmark measures it) divided by the audio time rendered (0.01 = one percent
    of one core). Time spent waiting or in other threads does not count. */
inline void reportRealTimeFraction (benchmark::State& state, double samplesPerIteration, double sampleRate)
{
    const auto audioSeconds = samplesPerIteration / sampleRate;
    // Rendered audio seconds per CPU second of the thread, inverted: CPU time per audio second.
    state.counters["realtime_fraction"] = benchmark::Counter (audioSeconds,
                                                              benchmark::Counter::kIsIterationInvariantRate
                                                                  | benchmark::Counter::kInvert);
}

/** Seconds of CPU time used by the calling thread so far. */
inline double threadCpuSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

/** Seconds of CPU time used by every thread of the process so far. */
inline double processCpuSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

/** Seconds on a steady wall clock. */
inline double wallSeconds() noexcept
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

/** Says against an aim whether a figure is met: "aim" holds the aim and "aim_met" 1 or 0. */
inline void reportAim (benchmark::State& state, double aim, bool met)
{
    state.counters["aim"] = aim;
    state.counters["aim_met"] = met ? 1.0 : 0.0;
}
} // namespace tulo::bench
