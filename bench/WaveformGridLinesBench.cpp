#include "engine/AudioEngine.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/waveform/WaveformChops.h"
#include "ui/waveform/WaveformEditorComponent.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

// The waveform editor's first grid lines of a pad holding 60 s of stereo drums at 44.1 kHz, as
// the message thread pays for them: the onset pass that finds the grid's origin runs on the
// editor's pool, so the call only hands it a copy of the sample (aim: under 50 ms).
namespace
{
constexpr double sourceRate = 44100.0;
constexpr int sourceSeconds = 60;
const juce::String sourceKey ("bench:drums");

// A decaying noise hit on every beat at 120 BPM, the first after a quarter second of silence.
juce::AudioBuffer<float> drums()
{
    const auto length = static_cast<int> (sourceRate * sourceSeconds);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const auto beat = static_cast<int> (sourceRate * 0.5);
    for (int i = static_cast<int> (sourceRate / 4); i < length; ++i)
    {
        const auto sinceHit = ((i - static_cast<int> (sourceRate / 4)) % beat) / sourceRate;
        const auto hit = static_cast<float> (std::exp (-sinceHit * 20.0)) * 0.6f * noise (generator);
        buffer.setSample (0, i, hit);
        buffer.setSample (1, i, 0.9f * hit);
    }
    return buffer;
}

void firstGridLines (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework; // the editor is a component
    juce::ValueTree project { tulo::ids::projectState };
    tulo::PadManager pads { project };
    tulo::AudioEngine engine { pads };
    engine.getSampleCache().store (sourceKey, std::make_unique<juce::AudioBuffer<float>> (drums()), sourceRate);
    auto& pad = *pads.getPadParametersByIndex (0);
    pad.assignSampleId (sourceKey);

    for (auto _ : state)
    {
        state.PauseTiming();
        pad.clearPadBpm();
        auto editor = std::make_unique<tulo::WaveformEditorComponent>();
        editor->setPadManager (&pads);
        editor->setSampleCache (&engine.getSampleCache());
        editor->openForPad (0);
        pad.setPadBpm (120.0);
        state.ResumeTiming();

        editor->updateGridLines();
        benchmark::DoNotOptimize (editor->getChops().getGridLines().data());

        state.PauseTiming();
        editor.reset(); // waits for the onset pass the call started

        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK (firstGridLines)->Unit (benchmark::kMillisecond)->MinTime (1.0);
