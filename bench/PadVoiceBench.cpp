#include "RealTime.h"

#include "engine/dsp/AdcModel.h"
#include "engine/voice/PadVoice.h"

#include <memory>
#include <random>
#include <vector>

// 32 voices, the whole pool, playing at once for 10 s of engine time, rendered in blocks of
// 512 as the voice host does: with the machine's own read at pitches from −6 to +6 semitones,
// the same with every voice filter, every pad at its own pitch (as most hits of a song are),
// and the clean (windowed-sinc) read two octaves up, where the kernel is four times as wide;
// and every pad at its own pitch playing a mono sample, as most drum samples are.
namespace
{
constexpr double engineRate = 26040.0;
constexpr int numVoices = 32;
constexpr int blockSize = 512;
constexpr int secondsRendered = 10;

enum class Workload
{
    sp1200,
    sp1200Filtered,
    sp1200OwnPitch,
    cleanUpTwoOctaves,
    monoOwnPitch
};

struct VoicePool
{
    juce::AudioBuffer<float> sample;
    tulo::AdcModel converter;
    std::vector<std::unique_ptr<tulo::PadVoice>> voices;
    juce::AudioBuffer<float> scratch { 2, blockSize };
    juce::AudioBuffer<float> mix { 2, blockSize };

    explicit VoicePool (Workload workload)
    {
        // Long enough that no voice reaches its end within 10 s, even at four times speed.
        const auto length = static_cast<int> (engineRate * (secondsRendered * 4 + 1));
        sample.setSize (workload == Workload::monoOwnPitch ? 1 : 2, length);
        std::mt19937 generator (1);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        for (int ch = 0; ch < sample.getNumChannels(); ++ch)
            for (int i = 0; i < length; ++i)
                sample.setSample (ch, i, noise (generator));

        for (int i = 0; i < numVoices; ++i)
        {
            auto voice = std::make_unique<tulo::PadVoice>();
            voice->prepare (engineRate);
            voice->setConverter (&converter);
            voice->setDacModelActive (true);
            voice->setVcaZipperActive (true);

            tulo::VoiceSettings settings;
            settings.pan = static_cast<float> (i) / numVoices * 2.0f - 1.0f;
            settings.cleanPitchMode = workload == Workload::cleanUpTwoOctaves;
            settings.channel = i;
            tulo::FilterSettings filter;
            if (workload == Workload::sp1200Filtered)
            {
                filter.ssmBypassed = false;
                filter.chebyshevPreset = 1 + i % 4;
                filter.channelFilterEnabled = true;
            }
            auto pitch = workload == Workload::cleanUpTwoOctaves ? 24.0f : static_cast<float> (i % 13 - 6);
            if (workload == Workload::sp1200OwnPitch || workload == Workload::monoOwnPitch)
                pitch = 0.0f;
            voice->start (&sample, 1.0f, i, pitch, { 0, 31, 0, 0 }, filter, settings, nullptr, engineRate, false, -1, true);
            voices.push_back (std::move (voice));
        }
    }

    void renderSeconds()
    {
        for (int done = 0; done < secondsRendered * static_cast<int> (engineRate); done += blockSize)
        {
            mix.clear();
            for (auto& voice : voices)
            {
                scratch.clear();
                voice->render (scratch, 0, blockSize);
                mix.addFrom (0, 0, scratch, 0, 0, blockSize);
                mix.addFrom (1, 0, scratch, 1, 0, blockSize);
            }
            benchmark::DoNotOptimize (mix.getReadPointer (0));
        }
    }
};

void renderPool (benchmark::State& state, Workload workload)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        VoicePool pool (workload);
        state.ResumeTiming();
        pool.renderSeconds();
    }
    tulo::bench::reportRealTimeFraction (state, secondsRendered * engineRate, engineRate);
}

void padVoicesSp1200 (benchmark::State& state) { renderPool (state, Workload::sp1200); }
void padVoicesSp1200AllFilters (benchmark::State& state) { renderPool (state, Workload::sp1200Filtered); }
void padVoicesSp1200AtTheirOwnPitch (benchmark::State& state) { renderPool (state, Workload::sp1200OwnPitch); }
void padVoicesCleanUpTwoOctaves (benchmark::State& state) { renderPool (state, Workload::cleanUpTwoOctaves); }
void padVoicesMonoAtTheirOwnPitch (benchmark::State& state) { renderPool (state, Workload::monoOwnPitch); }
} // namespace

BENCHMARK (padVoicesSp1200)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (padVoicesSp1200AllFilters)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (padVoicesSp1200AtTheirOwnPitch)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (padVoicesCleanUpTwoOctaves)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (padVoicesMonoAtTheirOwnPitch)->Unit (benchmark::kMillisecond)->MinTime (2.0);
