#include "RealTime.h"

#include "effects/dynamics/CompressorEffect.h"
#include "engine/mix/StripCompressor.h"

#include <random>

// One compressor of each kind on a drum-like signal at the engine's rate, in the blocks a
// 48 kHz device's 128 samples make there: decaying noise hits, four a second, loud enough
// that the gain attacks and releases on every one. "realtime_fraction" is the share of a core
// one compressor takes.
namespace
{
constexpr double engineRate = 26040.0;
constexpr int blockSize = 70;
constexpr int length = 26040 * 4;

juce::AudioBuffer<float> hits()
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    juce::AudioBuffer<float> input (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto sinceHit = static_cast<float> (i % 6510);
        const auto envelope = 0.9f * std::exp (-sinceHit / 1500.0f) + 0.01f;
        input.setSample (0, i, noise (random) * envelope);
        input.setSample (1, i, noise (random) * envelope);
    }
    return input;
}

template <typename Render>
void renderHits (benchmark::State& state, Render&& render)
{
    const auto input = hits();
    juce::AudioBuffer<float> buffer (2, blockSize);
    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, position, blockSize);
        render (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        position = (position + blockSize) % (length - blockSize);
    }
    tulo::bench::reportRealTimeFraction (state, blockSize, engineRate);
}
} // namespace

static void stripCompressor (benchmark::State& state)
{
    tulo::StripCompressor compressor;
    compressor.prepare (engineRate);
    compressor.setAmountNow (0.4f);
    renderHits (state, [&] (juce::AudioBuffer<float>& buffer)
                { compressor.process (buffer, blockSize); });
}
BENCHMARK (stripCompressor);

static void compressorEffect (benchmark::State& state)
{
    tulo::CompressorEffect compressor;
    compressor.setParam ("mode", static_cast<float> (state.range (0)));
    compressor.prepare (engineRate, blockSize);
    renderHits (state, [&] (juce::AudioBuffer<float>& buffer)
                { compressor.process (buffer, blockSize, nullptr, nullptr); });
}
BENCHMARK (compressorEffect)->ArgName ("manual")->Arg (0)->Arg (1);
