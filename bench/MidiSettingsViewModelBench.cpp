#include "RealTime.h"

#include "midi/MappingChangeSet.h"
#include "midi/MidiRouter.h"
#include "processor/PluginProcessor.h"
#include "ui/midi/MidiSettingsViewModel.h"

// The MIDI settings page rebuilds its view-model's rows after every edit and polls it every
// 125 ms for changes made elsewhere. Over 8 input slots holding 1,000 bindings between them,
// "frame_fraction" is one call's thread CPU time as a share of a 16 ms frame: the aim is below
// 0.1 for a refresh and below 0.001 for a poll that finds nothing changed (that the poll
// allocates nothing is the unit tests' check, where allocations are counted).

namespace
{
constexpr double frameSeconds = 0.016;

/** 1,000 controller bindings spread over the 8 slots, each driving a registered control. */
void bindThousand (PluginProcessor& processor)
{
    auto& registry = processor.getControlRegistry();
    const auto controls = registry.allControls();
    tulo::MappingChangeSet changes;
    for (int i = 0; i < 1000; ++i)
    {
        const auto handle = registry.idForAddress (controls[static_cast<std::size_t> (i) % controls.size()].address);
        changes.bindingEdits.push_back ({ i % 8, 1, 1 + (i / 8) % 16, (i / 128) % 128, { handle, 0, 0, 0, 1 } });
    }
    processor.getMidiRouter().applyMappingChanges (changes);
}

void BM_MidiSettingsRefresh (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor processor;
    bindThousand (processor);
    tulo::MidiSettingsViewModel model (processor);

    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        model.refresh();
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    std::size_t rows = 0;
    for (int slot = 0; slot < tulo::MidiSettingsViewModel::numSlots; ++slot)
        rows += model.bindingRows (slot).size();
    const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    state.counters["binding_rows"] = static_cast<double> (rows);
    tulo::bench::reportAim (state, 0.1, fraction < 0.1);
}

void BM_MidiSettingsUnchangedPoll (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor processor;
    bindThousand (processor);
    tulo::MidiSettingsViewModel model (processor);

    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        model.refreshIfRoutingChanged();
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    tulo::bench::reportAim (state, 0.001, fraction < 0.001);
}
} // namespace

BENCHMARK (BM_MidiSettingsRefresh)->Iterations (50)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MidiSettingsUnchangedPoll)->Unit (benchmark::kMicrosecond);
