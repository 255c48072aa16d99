#include "RealTime.h"

#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/turntable/TurntableComponent.h"

#include <cmath>

// While the record turns, the deck's 16 ms tick moves the record and repaints the whole deck at
// 1000 x 600 with the software renderer: the pictures are resampled only when the size changes,
// the tonearm is drawn through a transform. A frame should take under 30 % of the 16.7 ms
// budget; a still platter repaints nothing.

namespace
{
constexpr double frameSeconds = 1.0 / 60.0;
constexpr double aim = 0.30;

struct DeckScene
{
    DeckScene()
    {
        MachineAssets::acquire();
        model.setPadManager (&pads);
        model.setStateTree (tree);
        tulo::TurntableViewModel::EngineHooks hooks;
        hooks.platterPhase = [this]
        { return phase; };
        model.setEngineHooks (std::move (hooks));
        model.followPadManagerSelection();
        if (auto* pad = pads.getPadParametersByIndex (model.selectedPad()))
            pad->assignSampleId ("bench:deck");
        deck.setViewModel (&model);
        deck.setBounds (0, 0, 1000, 600);
        paint();
    }

    ~DeckScene()
    {
        deck.setViewModel (nullptr);
        MachineAssets::releaseAll();
    }

    void paint()
    {
        juce::Graphics g (image);
        deck.paintEntireComponent (g, false);
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    juce::ValueTree project { tulo::ids::projectState };
    tulo::PadManager pads { project };
    juce::ValueTree tree { tulo::ids::turntable };
    float phase = 0.0f;
    tulo::TurntableViewModel model;
    tulo::TurntableComponent deck;
    juce::Image image { juce::Image::ARGB, 1000, 600, true };
};

void BM_TurntableDeckTurningFrame (benchmark::State& state)
{
    DeckScene scene;
    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        scene.phase = std::fmod (scene.phase + 0.0093f, 1.0f);
        scene.deck.timerCallback();
        scene.paint();
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    tulo::bench::reportAim (state, aim, fraction < aim);
}
BENCHMARK (BM_TurntableDeckTurningFrame)->Unit (benchmark::kMicrosecond);

void BM_TurntableDeckStillTick (benchmark::State& state)
{
    DeckScene scene;
    // Let the first tick take the readouts and the phase.
    for (int i = 0; i < 3; ++i)
        scene.deck.timerCallback();
    const auto before = scene.deck.getTickRepaints();
    for (auto _ : state)
        scene.deck.timerCallback();
    const auto repaints = scene.deck.getTickRepaints() - before;
    state.counters["repaints"] = repaints;
    tulo::bench::reportAim (state, 0.0, repaints == 0);
}
BENCHMARK (BM_TurntableDeckStillTick)->Unit (benchmark::kMicrosecond);
} // namespace
