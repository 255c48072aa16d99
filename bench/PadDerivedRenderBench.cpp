#include "RealTime.h"

#include "edit/EditHistory.h"
#include "edit/PadDerivedRenderer.h"
#include "engine/AudioEngine.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

#include <cmath>
#include <functional>
#include <memory>
#include <random>

// The derived renders of a pad holding 60 s of stereo program material at 44.1 kHz, through
// the renderer as the LCD pages and the waveform editor call it: cache look-up, render,
// commit, the pad's new key and its undo step. realtime_fraction is the wall time per
// second of the sample.
namespace
{
constexpr double sourceRate = 44100.0;
constexpr int sourceSeconds = 60;
constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;
const juce::String sourceKey ("bench:loop");

// Decaying noise and tone hits on every beat at 100 BPM over a held two-note chord.
juce::AudioBuffer<float> programMaterial()
{
    const auto length = static_cast<int> (sourceRate * sourceSeconds);
    juce::AudioBuffer<float> buffer (2, length);
    std::mt19937 generator (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const auto beat = static_cast<int> (sourceRate * 60.0 / 100.0);
    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sourceRate;
        const auto sinceHit = (i % beat) / sourceRate;
        const auto hit = static_cast<float> (std::exp (-sinceHit * 12.0))
                         * (0.3f * noise (generator) + 0.4f * static_cast<float> (std::sin (twoPi * 60.0 * sinceHit)));
        const auto chord = 0.1f * static_cast<float> (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.2 * t));
        buffer.setSample (0, i, hit + chord);
        buffer.setSample (1, i, 0.8f * hit + chord);
    }
    return buffer;
}

const juce::AudioBuffer<float>& material()
{
    static const auto buffer = programMaterial();
    return buffer;
}

struct Machine
{
    Machine()
    {
        renderer.setSampleCache (&engine.getSampleCache());
        renderer.setCommitter (&engine);
        renderer.setEditHistory (&history);
        renderer.setVoiceCutter (&engine);
        engine.getSampleCache().store (sourceKey, std::make_unique<juce::AudioBuffer<float>> (material()), sourceRate);
    }

    /** The pad back on the source with no derived render cached, nothing retired and an empty history. */
    void reset()
    {
        pads.getPadParametersByIndex (0)->assignSampleId (sourceKey);
        auto& cache = engine.getSampleCache();
        cache.removeWithPrefix (sourceKey + "#");
        cache.expireRetired();
        cache.collectRetired (0); // everything expired above is due at any time
        history.clear();
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    juce::ValueTree project { tulo::ids::projectState };
    tulo::PadManager pads { project };
    tulo::AudioEngine engine { pads };
    tulo::EditHistory history;
    tulo::PadDerivedRenderer renderer { pads };
};

void derivedRender (benchmark::State& state, const std::function<int (tulo::PadDerivedRenderer&)>& operation)
{
    Machine machine;
    for (auto _ : state)
    {
        state.PauseTiming();
        machine.reset();
        state.ResumeTiming();
        const auto result = operation (machine.renderer);
        benchmark::DoNotOptimize (result);
        if (result != 0)
            state.SkipWithError ("the render failed");
    }
    tulo::bench::reportRealTimeFraction (state, material().getNumSamples(), sourceRate);
}

void reversePad (benchmark::State& state)
{
    derivedRender (state, [] (tulo::PadDerivedRenderer& renderer)
                   { return renderer.reversePad (0); });
}

void normalizePad (benchmark::State& state)
{
    derivedRender (state, [] (tulo::PadDerivedRenderer& renderer)
                   { return renderer.normalizePad (0); });
}

void inputGainPad (benchmark::State& state)
{
    derivedRender (state, [] (tulo::PadDerivedRenderer& renderer)
                   { return renderer.setInputGain (0, 12); });
}

void cleanStretchPadDouble (benchmark::State& state)
{
    derivedRender (state,
                   [] (tulo::PadDerivedRenderer& renderer)
                   {
                       tulo::TimeStretchEngine::Options options { tulo::TimeStretchEngine::clean, 200.0f, 25.0f, false };
                       return renderer.timeStretchPad (0, options);
                   });
}
} // namespace

BENCHMARK (reversePad)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (normalizePad)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (inputGainPad)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (cleanStretchPadDouble)->Unit (benchmark::kMillisecond)->MinTime (2.0);
