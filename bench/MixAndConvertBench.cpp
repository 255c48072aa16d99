#include "RealTime.h"

#include "engine/convert/SampleRateConverter.h"
#include "engine/mix/ChannelStrip.h"

#include <random>

namespace
{
constexpr double engineRate = 26040.0;
constexpr double deviceRate = 48000.0;
constexpr double secondsPerIteration = 10.0;
constexpr int channels = 64;
constexpr int deviceBlock = 512;

void fillNoise (juce::AudioBuffer<float>& buffer)
{
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, noise (generator));
}

// Converts 10 s of `channels` channels block by block, feeding what the converter asks for.
void runConverter (benchmark::State& state, tulo::SampleRateConverter::Mode mode, double from, double to, std::uint64_t mask)
{
    tulo::SampleRateConverter converter;
    converter.setMode (mode);
    converter.prepare (from, to, channels, deviceBlock);

    juce::AudioBuffer<float> input (channels, 2048);
    fillNoise (input);
    juce::AudioBuffer<float> output (channels, deviceBlock);
    const auto totalOutput = static_cast<int> (to * secondsPerIteration);

    for (auto _ : state)
    {
        for (int done = 0; done < totalOutput; done += deviceBlock)
        {
            const auto n = juce::jmin (deviceBlock, totalOutput - done);
            converter.process (input, converter.getInputNeeded (n), output, n, mask);
        }
        benchmark::DoNotOptimize (output.getReadPointer (0)[0]);
    }
    tulo::bench::reportRealTimeFraction (state, to * secondsPerIteration, to);
}
} // namespace

// The output path: 64 channels of engine audio to the device rate, every channel sounding.
static void convertEngineTo48kHz64Channels (benchmark::State& state)
{
    runConverter (state, tulo::SampleRateConverter::Mode::bandLimitedHold, engineRate, deviceRate, ~std::uint64_t { 0 });
}
BENCHMARK (convertEngineTo48kHz64Channels)->Unit (benchmark::kMillisecond);

// The same with only the main pair sounding: 62 idle channels should cost almost nothing.
static void convertEngineTo48kHz62Idle (benchmark::State& state)
{
    runConverter (state, tulo::SampleRateConverter::Mode::bandLimitedHold, engineRate, deviceRate, std::uint64_t { 0x3 });
}
BENCHMARK (convertEngineTo48kHz62Idle)->Unit (benchmark::kMillisecond);

// And back: 64 channels from the device rate to the engine rate (anti-alias filter, Lagrange).
static void convert48kHzToEngine64Channels (benchmark::State& state)
{
    runConverter (state, tulo::SampleRateConverter::Mode::lagrange, deviceRate, engineRate, ~std::uint64_t { 0 });
}
BENCHMARK (convert48kHzToEngine64Channels)->Unit (benchmark::kMillisecond);

// 65 strips (32 pads, 32 groups, the master) with gain, all four EQ bands and the compressor
// working, over 10 s of engine audio in 512-sample blocks.
static void sixtyFiveStripsWithEqAndCompressor (benchmark::State& state)
{
    constexpr int numStrips = 65;
    constexpr int block = 512;
    std::vector<std::unique_ptr<tulo::ChannelStrip>> strips;
    tulo::ChannelStripSettings settings;
    settings.values = { 2.0f, 4.0f, -3.0f, 2.0f, 5.0f, 0.7f, 0.8f };
    for (int i = 0; i < numStrips; ++i)
    {
        strips.push_back (std::make_unique<tulo::ChannelStrip>());
        strips.back()->prepare (engineRate);
        strips.back()->setSettingsNow (settings);
    }

    juce::AudioBuffer<float> source (2, block);
    fillNoise (source);
    juce::AudioBuffer<float> work (2, block);
    const auto totalSamples = static_cast<int> (engineRate * secondsPerIteration);

    for (auto _ : state)
    {
        for (int done = 0; done < totalSamples; done += block)
        {
            const auto n = juce::jmin (block, totalSamples - done);
            for (auto& strip : strips)
            {
                work.makeCopyOf (source, true);
                strip->process (work, n, false);
                strip->applyFader (work, n);
            }
        }
        benchmark::DoNotOptimize (work.getReadPointer (0)[0]);
    }
    tulo::bench::reportRealTimeFraction (state, totalSamples, engineRate);
}
BENCHMARK (sixtyFiveStripsWithEqAndCompressor)->Unit (benchmark::kMillisecond);
