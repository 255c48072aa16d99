#include "RealTime.h"

#include "processor/PluginProcessor.h"
#include "ui/settings/SettingsView.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The settings view re-reads every row of its tab from the settings store on a 125 ms tick
// while it shows. On the Engine tab, the largest descriptor tab (its stage details shown, so
// every row is laid out and refreshed), "core_fraction" is one tick's thread CPU time over the
// 125 ms it recurs in: the share of one core the open view costs. The aim is below 0.005.

namespace
{
constexpr double tickSeconds = 0.125;

void BM_SettingsViewEngineTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor processor;
    tulo::SettingsView view (processor);
    view.setSize (1000, 700);
    for (auto* child : view.getContent().getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getComponentID() == "settings.engine.advanced")
            button->onClick();

    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        view.timerCallback();
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto fraction = cpu / static_cast<double> (state.iterations()) / tickSeconds;
    state.counters["core_fraction"] = fraction;
    tulo::bench::reportAim (state, 0.005, fraction < 0.005);
}
} // namespace

BENCHMARK (BM_SettingsViewEngineTick)->Unit (benchmark::kMicrosecond);
