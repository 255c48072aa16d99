#include "RealTime.h"

#include "edit/effects/EffectsController.h"
#include "effects/EffectType.h"
#include "processor/PluginProcessor.h"
#include "ui/settings/HostSlotsPanel.h"
#include "ui/settings/MacrosSettingsTab.h"
#include "ui/settings/SettingsView.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The macros page of the plug-in build. "frame_fraction" is thread CPU time over a 16.7 ms
// frame: for the settings view's 125 ms tick with the page showing (aim below 0.02), and for
// one build of the target picker's model over every control of a machine with 8 effects in
// its chains, as each search keystroke does (aim below 0.1).

namespace
{
constexpr double frameSeconds = 1.0 / 60.0;

struct PluginScope
{
    PluginScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3); }
    ~PluginScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

void addEightEffects (PluginProcessor& processor)
{
    const tulo::EffectType types[] { tulo::EffectType::gain, tulo::EffectType::delay };
    for (int i = 0; i < 8; ++i)
        processor.getEffectsController().addEffect (tulo::EffectChainTarget::pad, i * 4, types[i % 2], -1);
}

void BM_MacrosPageTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const PluginScope scope;
    PluginProcessor processor;
    tulo::SettingsView view (processor);
    view.setSize (1000, 700);
    view.selectTab (tulo::SettingsView::Tab::macros);

    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        view.timerCallback();
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    auto* page = view.currentPage<tulo::MacrosSettingsTab>();
    tulo::bench::reportAim (state, 0.02, fraction < 0.02 && page != nullptr && page->getPanel() != nullptr);
}

void BM_MacroPickerModelBuild (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor processor;
    addEightEffects (processor);
    tulo::HostSlotsViewModel model (processor);
    const auto candidates = model.pickerCandidates();
    const juce::String typed = "pad 1";

    double cpu = 0.0;
    int builds = 0;
    for (auto _ : state)
    {
        const auto query = typed.substring (0, builds++ % (typed.length() + 1));
        const auto start = tulo::bench::threadCpuSeconds();
        benchmark::DoNotOptimize (model.buildPickerModel (candidates, query));
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    state.counters["candidates"] = static_cast<double> (candidates.size());
    tulo::bench::reportAim (state, 0.1, fraction < 0.1);
}
} // namespace

BENCHMARK (BM_MacrosPageTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MacroPickerModelBuild)->Unit (benchmark::kMicrosecond);
