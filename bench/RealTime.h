#pragma once

#include <benchmark/benchmark.h>

namespace tulo::bench
{
/** Reports the share of real time an audio workload takes: the benchmark renders
    `samplesPerIteration` samples at `sampleRate` per iteration, and the counter
    "realtime_fraction" is the wall time spent divided by the audio time rendered
    (0.01 = one percent of one core). */
inline void reportRealTimeFraction (benchmark::State& state, double samplesPerIteration, double sampleRate)
{
    const auto audioSeconds = samplesPerIteration / sampleRate;
    // Rendered audio seconds per wall second, inverted: wall time per audio second.
    state.counters["realtime_fraction"] = benchmark::Counter (audioSeconds,
                                                              benchmark::Counter::kIsIterationInvariantRate
                                                                  | benchmark::Counter::kInvert);
}
} // namespace tulo::bench
