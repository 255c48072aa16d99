#include "RealTime.h"

#include "hosting/PluginBrowserModel.h"
#include "hosting/PluginListStore.h"

#include <benchmark/benchmark.h>

// The browser rebuilds its model on every key stroke in the filter box: 2,000 known
// descriptions (1,000 plug-ins in VST3 and AudioUnit form from 100 makers, a fifth of them
// instruments) and 200 favourites, filtered by each prefix of a typed word in turn.
// "frame_fraction" is one build's thread CPU time as a share of a 16 ms frame; the aim is
// below 0.1.
namespace
{
void fillKnownList (juce::KnownPluginList& known)
{
    for (int i = 0; i < 1000; ++i)
        for (const auto* format : { "VST3", "AudioUnit" })
        {
            juce::PluginDescription description;
            description.name = "Plugin " + juce::String (i);
            description.manufacturerName = "Maker " + juce::String (i % 100);
            description.pluginFormatName = format;
            description.category = i % 5 == 0 ? "Instrument" : "Fx";
            description.isInstrument = i % 5 == 0;
            description.fileOrIdentifier = juce::String (format) == "VST3" ? "/usr/lib/vst3/Plugin" + juce::String (i) + ".vst3"
                                                                           : "AudioUnit:Effects/aufx,p" + juce::String (i) + ",m";
            description.uniqueId = i + 1;
            known.addType (description);
        }
}

void pluginBrowserModelPerKeystroke (benchmark::State& state)
{
    juce::KnownPluginList known;
    fillKnownList (known);
    juce::StringArray favourites;
    for (int i = 0; i < 200; ++i)
        favourites.add (tulo::hosted::pluginIdentityKey ("Maker " + juce::String ((i * 5) % 100), "Plugin " + juce::String (i * 5)));
    const juce::StringArray blacklist { "/usr/lib/vst3/Broken.vst3" };
    const juce::String typed = "plugin 12";

    double cpu = 0.0;
    int builds = 0;
    size_t items = 0;
    for (auto _ : state)
    {
        const auto filter = typed.substring (0, builds % (typed.length() + 1));
        const auto start = tulo::bench::threadCpuSeconds();
        const auto model = tulo::buildPluginBrowserModel (known, blacklist, filter, favourites);
        cpu += tulo::bench::threadCpuSeconds() - start;
        ++builds;
        items += model.favorites.size();
        benchmark::DoNotOptimize (items);
    }
    state.counters["frame_fraction"] = builds > 0 ? cpu / builds / 0.016 : 0.0;
}
} // namespace

BENCHMARK (pluginBrowserModelPerKeystroke)->Unit (benchmark::kMillisecond);
