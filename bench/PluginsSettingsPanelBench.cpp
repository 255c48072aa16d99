#include "RealTime.h"

#include "hosting/PluginListStore.h"
#include "processor/PluginProcessor.h"
#include "ui/settings/PluginsSettingsPanel.h"

#include <benchmark/benchmark.h>

#include <memory>

// One key stroke in the settings view's plug-in filter: 500 known plug-ins from 50 makers and
// 50 blacklisted files, the lists (and the blacklist's buttons) rebuilt for each prefix of a
// typed word in turn. "frame_fraction" is one stroke's thread CPU time as a share of a 16.7 ms
// frame; the aim is below 0.25.
namespace
{
void pluginsPageKeystroke (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-bench-home", {});
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto processor = std::make_unique<PluginProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        auto& store = processor->getPluginListStore();
        for (int i = 0; i < 500; ++i)
        {
            juce::PluginDescription description;
            description.name = "Plugin " + juce::String (i);
            description.manufacturerName = "Maker " + juce::String (i % 50);
            description.pluginFormatName = "VST3";
            description.fileOrIdentifier = "/usr/lib/vst3/Plugin" + juce::String (i) + ".vst3";
            description.uniqueId = i + 1;
            store.knownList.addType (description);
        }
        for (int i = 0; i < 50; ++i)
            store.addToBlacklist ("/usr/lib/vst3/Broken" + juce::String (i) + ".vst3");

        tulo::PluginsSettingsPanel panel (*processor);
        panel.setSize (600, 560);
        const juce::String typed = "plugin 12";
        double cpu = 0.0;
        int strokes = 0;
        for (auto _ : state)
        {
            const auto text = typed.substring (0, strokes % (typed.length() + 1));
            const auto start = tulo::bench::threadCpuSeconds();
            // What the editor's change message runs, without waiting for the message loop.
            panel.getFilterEditor().setText (text, false);
            panel.rebuildList();
            cpu += tulo::bench::threadCpuSeconds() - start;
            ++strokes;
            benchmark::DoNotOptimize (panel.getPluginRows().rowCount());
        }
        state.counters["frame_fraction"] = strokes > 0 ? cpu / strokes / (1.0 / 60.0) : 0.0;
    }
    home.deleteRecursively();
}
} // namespace

BENCHMARK (pluginsPageKeystroke)->Unit (benchmark::kMillisecond);
