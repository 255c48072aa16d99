/*
 * Times the encoding of a whole project to bytes, first with no cache and then through a cache
 * filled beforehand. Both benchmarks build a new bundle in each iteration over the same pad audio,
 * so that cost is in both figures. The time is reported against the 320 s of audio the pads hold
 * together.
 */
#include "RealTime.h"

#include "project/format/ProjectContainer.h"
#include "project/format/StateChunkCache.h"
#include "state/Identifiers.h"

#include <cmath>
#include <vector>

// A full project's host state: 32 pads of 10 s stereo each, encoded from scratch and through a
// warm state-chunk cache, as the host asks again for an unchanged project. The warm pass
// should cost well under a tenth of the cold one.

namespace
{
constexpr double engineRate = 26040.0;
constexpr int padCount = 32;
constexpr int padFrames = static_cast<int> (engineRate * 10.0);

// The buffers are built on the first call and kept until the program ends, so pointers into them
// stay valid for every bundle.
const std::vector<juce::AudioBuffer<float>>& padAudio()
{
    static const auto buffers = []
    {
        std::vector<juce::AudioBuffer<float>> result;
        for (int pad = 0; pad < padCount; ++pad)
        {
            juce::AudioBuffer<float> buffer (2, padFrames);
            // The step grows with the pad number and the second channel is shifted by one radian,
            // so pads and channels differ.
            for (int channel = 0; channel < 2; ++channel)
                for (int frame = 0; frame < padFrames; ++frame)
                    buffer.setSample (channel, frame, 0.7f * static_cast<float> (std::sin (0.001 * (pad + 1) * frame + channel)));
            result.push_back (std::move (buffer));
        }
        return result;
    }();
    return buffers;
}

tulo::project::ProjectBundle snapshot()
{
    tulo::project::ProjectBundle bundle;
    bundle.engineRate = engineRate;
    bundle.state = juce::ValueTree (tulo::ids::projectState);
    for (int pad = 0; pad < padCount; ++pad)
    {
        tulo::project::PadAudioRecord record;
        // Eight pads to a bank: pad 13 becomes bank 1, pad 5.
        record.bank = pad / 8;
        record.pad = pad % 8;
        // Borrowed, not copied: the record points into the static buffers.
        record.liveAudio = &padAudio()[static_cast<size_t> (pad)];
        record.channels = 2;
        record.lengthSamples = padFrames;
        // Key and token are the same in each snapshot, which marks the pad as unchanged for the
        // warm cache.
        record.cacheKey = "pad:" + juce::String (pad);
        record.cacheToken = 1;
        bundle.pads.push_back (std::move (record));
    }
    return bundle;
}

// Frames, not counted per channel: 32 * 260400 = 8332800.
constexpr double samplesPerIteration = static_cast<double> (padCount) * padFrames;

void BM_ProjectContainerEncodeCold (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto bundle = snapshot();
        juce::MemoryBlock bytes;
        benchmark::DoNotOptimize (tulo::project::encodeBundleToMemory (bundle, bytes).ok);
    }
    tulo::bench::reportRealTimeFraction (state, samplesPerIteration, engineRate);
}
BENCHMARK (BM_ProjectContainerEncodeCold)->Unit (benchmark::kMillisecond);

void BM_ProjectContainerEncodeWarmCache (benchmark::State& state)
{
    tulo::project::StateChunkCache cache;
    tulo::project::LoadResult status;
    auto first = snapshot();
    // Fills the cache before timing starts, so the first timed pass is already warm.
    cache.encodeBundle (first, status, 0, std::nullopt);
    for (auto _ : state)
    {
        auto bundle = snapshot();
        benchmark::DoNotOptimize (cache.encodeBundle (bundle, status, 0, std::nullopt));
    }
    tulo::bench::reportRealTimeFraction (state, samplesPerIteration, engineRate);
}
BENCHMARK (BM_ProjectContainerEncodeWarmCache)->Unit (benchmark::kMillisecond);
} // namespace
