#include "RealTime.h"

#include "edit/effects/EffectsController.h"
#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "ui/face/PerformanceModeManager.h"

// Eight faders moved every 16 ms frame in the two heaviest fader modes: Pad FX over an effect
// of seven parameters (each move resolves the slot's effect and sets its live value) and
// Truncate over a 10 s sample (each move places a point, and the snap to a zero crossing runs
// once a frame). Both should take under 5 % of the frame.

namespace
{
constexpr double frameSeconds = 0.016;
constexpr double aim = 0.05;

void runFrames (benchmark::State& state, tulo::PerformanceModeManager& modes, const std::function<void()>& afterMoves)
{
    int step = 0;
    const auto moveAll = [&]
    {
        ++step;
        for (int fader = 0; fader < tulo::PerformanceModeManager::numFaders; ++fader)
            modes.setFaderValue (fader, (step * 3 + fader * 16) % 128);
        if (afterMoves)
            afterMoves();
    };
    for (int i = 0; i < 4; ++i)
        moveAll();

    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        moveAll();
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    tulo::bench::reportAim (state, aim, fraction < aim);
}

void BM_PadFxModeFollowsEightFaders (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor processor;
    tulo::PerformanceModeManager modes (processor.getPadManager());
    modes.setEffectsController (&processor.getEffectsController());
    processor.getEffectsController().addEffect (tulo::EffectChainTarget::pad, 0, tulo::EffectType::autoWah, 0);
    modes.setMode (tulo::PerformanceModeManager::padEffects);
    if (modes.faderLabel (7) != "WET/DRY")
    {
        state.SkipWithError ("the faders do not reach the effect");
        return;
    }
    runFrames (state, modes, {});
}
BENCHMARK (BM_PadFxModeFollowsEightFaders)->Unit (benchmark::kMicrosecond);

void BM_TruncateModeFollowsEightFaders (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor processor;
    auto& engine = processor.getAudioEngine();
    const auto rate = static_cast<double> (engine.getSp1200SampleRate());
    auto sample = std::make_unique<juce::AudioBuffer<float>> (2, static_cast<int> (rate * 10.0));
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < sample->getNumSamples(); ++i)
            sample->setSample (channel, i, static_cast<float> (0.5 * std::sin (i * 0.013)));
    engine.getSampleCache().store ("bench:truncate", std::move (sample), rate);
    processor.getPadManager().getPadParametersByIndex (0)->assignSampleId ("bench:truncate");

    tulo::PerformanceModeManager modes (processor.getPadManager());
    modes.setSampleStore (&engine.getSampleCache(), &engine);
    modes.setMode (tulo::PerformanceModeManager::truncate);
    runFrames (state, modes, [&modes]
               { modes.getSnapTimer().timerCallback(); });
}
BENCHMARK (BM_TruncateModeFollowsEightFaders)->Unit (benchmark::kMicrosecond);
} // namespace
