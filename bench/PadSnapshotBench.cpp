#include "RealTime.h"

#include "state/Identifiers.h"
#include "state/PadParameters.h"

// The audio thread reads every pad's sample id and routing word when a block starts voices;
// this measures 32 such reads against the time of one 512-sample block at 26,040 Hz.
static void padSnapshotReadsPerBlock (benchmark::State& state)
{
    std::vector<std::unique_ptr<tulo::PadParameters>> pads;
    for (int i = 0; i < 32; ++i)
    {
        pads.push_back (std::make_unique<tulo::PadParameters> (juce::ValueTree (tulo::ids::pad), i % 8, i + 1));
        pads.back()->assignSampleId ("content:" + juce::String::toHexString (static_cast<juce::int64> (i) * 7919));
    }

    for (auto _ : state)
    {
        for (const auto& pad : pads)
        {
            const auto& live = pad->getLiveSnapshot();
            benchmark::DoNotOptimize (live.routingWord.get());
            benchmark::DoNotOptimize (pad->getSampleId());
        }
    }

    tulo::bench::reportRealTimeFraction (state, 512.0, 26040.0);
}
BENCHMARK (padSnapshotReadsPerBlock);
