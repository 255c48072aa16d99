#include "RealTime.h"

#include "engine/dsp/Ssm2044Filter.h"

#include <array>
#include <random>
#include <vector>

// 32 SSM2044 filters retriggered every 100 ms for 10 s at the engine rate, in blocks of 512, so
// that each is sweeping its cutoff all the time: the share of a core the sweep's design and
// the four sections take when every hit restarts the envelope.
namespace
{
constexpr double engineRate = 26040.0;
constexpr int numFilters = 32;
constexpr int blockSize = 512;
constexpr int secondsRendered = 10;
constexpr int retriggerSamples = 2604;

void ssm2044SweepingFilters (benchmark::State& state)
{
    std::vector<float> input (blockSize);
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (auto& sample : input)
        sample = noise (generator);

    std::array<tulo::Ssm2044Filter, numFilters> filters;
    std::vector<float> left (blockSize), right (blockSize);
    for (auto _ : state)
    {
        for (int i = 0; i < numFilters; ++i)
        {
            filters[static_cast<size_t> (i)].prepare (engineRate);
            filters[static_cast<size_t> (i)].setParams (100.0f + 50.0f * static_cast<float> (i), 1.0f + static_cast<float> (i % 8), 100.0f);
        }

        for (int done = 0; done < secondsRendered * static_cast<int> (engineRate); done += blockSize)
        {
            for (size_t i = 0; i < filters.size(); ++i)
            {
                // Staggered hits: each filter restarts its sweep once per 100 ms.
                const auto offset = static_cast<int> (i) * (retriggerSamples / numFilters);
                if ((done + offset) % retriggerSamples < blockSize)
                    filters[i].trigger();
                left = input;
                right = input;
                filters[i].processBlock (left.data(), right.data(), blockSize);
                benchmark::DoNotOptimize (left.data());
            }
        }
    }
    tulo::bench::reportRealTimeFraction (state, secondsRendered * engineRate, engineRate);
}
} // namespace

BENCHMARK (ssm2044SweepingFilters)->Unit (benchmark::kMillisecond)->MinTime (2.0);
