#include "RealTime.h"

#include "hosting/PluginBrowserModel.h"
#include "hosting/PluginListStore.h"

#include <benchmark/benchmark.h>

// The browser rebuilds its model on every key stroke in the filter box: 2,000 known
// descriptions (1,000 plug-ins in VST3 and AudioUnit form from 100 makers, a fifth of them
// instruments) and 200 favourites, filtered by each prefix of a typed word in turn.
// "frame_fraction" is one build's thread CPU time as a share of a 16 ms frame; the aim is
// below 0.1. The panel builds through a cache that keeps the unfiltered part between key
// strokes: the key stroke row times that, the cold row a build through a cache with nothing
// kept (the first one, and any after the list or blacklist changed), the star row a build after
// a favourite was toggled, the direct row `buildPluginBrowserModel`, which keeps nothing.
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

enum class Build
{
    cachedKeystroke,
    cold,
    starToggled,
    direct,
};

tulo::PluginBrowserModel buildOnce (Build kind, tulo::PluginBrowserModelCache& panelCache, const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filter, const juce::StringArray& favourites)
{
    switch (kind)
    {
        case Build::cachedKeystroke:
        case Build::starToggled:
            return panelCache.build (known, blacklist, filter, favourites);
        case Build::cold:
            return tulo::PluginBrowserModelCache().build (known, blacklist, filter, favourites);
        case Build::direct:
            break;
    }
    return tulo::buildPluginBrowserModel (known, blacklist, filter, favourites);
}

void pluginBrowserModelBuild (benchmark::State& state, Build kind)
{
    juce::KnownPluginList known;
    fillKnownList (known);
    juce::StringArray favourites;
    for (int i = 0; i < 200; ++i)
        favourites.add (tulo::hosted::pluginIdentityKey ("Maker " + juce::String ((i * 5) % 100), "Plugin " + juce::String (i * 5)));
    const juce::StringArray blacklist { "/usr/lib/vst3/Broken.vst3" };
    const juce::String typed = "plugin 12";
    auto starred = favourites;
    starred.add (tulo::hosted::pluginIdentityKey ("Maker 1", "Plugin 1"));

    tulo::PluginBrowserModelCache panelCache;
    panelCache.build (known, blacklist, {}, favourites);

    double cpu = 0.0;
    int builds = 0;
    size_t items = 0;
    for (auto _ : state)
    {
        const auto filter = typed.substring (0, builds % (typed.length() + 1));
        const auto start = tulo::bench::threadCpuSeconds();
        // The store hands out copies of its blacklist and favourites on every build.
        const auto blacklistCopy = blacklist;
        const auto favouritesCopy = kind == Build::starToggled && builds % 2 == 0 ? starred : favourites;
        const auto model = buildOnce (kind, panelCache, known, blacklistCopy, filter, favouritesCopy);
        cpu += tulo::bench::threadCpuSeconds() - start;
        ++builds;
        items += model.favorites.size();
        benchmark::DoNotOptimize (items);
    }
    state.counters["frame_fraction"] = builds > 0 ? cpu / builds / 0.016 : 0.0;
}

void pluginBrowserModelPerKeystroke (benchmark::State& state)
{
    pluginBrowserModelBuild (state, Build::cachedKeystroke);
}

void pluginBrowserModelColdBuild (benchmark::State& state)
{
    pluginBrowserModelBuild (state, Build::cold);
}

void pluginBrowserModelAfterStarClick (benchmark::State& state)
{
    pluginBrowserModelBuild (state, Build::starToggled);
}

void pluginBrowserModelDirectBuild (benchmark::State& state)
{
    pluginBrowserModelBuild (state, Build::direct);
}
} // namespace

BENCHMARK (pluginBrowserModelPerKeystroke)->Unit (benchmark::kMillisecond);
BENCHMARK (pluginBrowserModelColdBuild)->Unit (benchmark::kMillisecond);
BENCHMARK (pluginBrowserModelAfterStarClick)->Unit (benchmark::kMillisecond);
BENCHMARK (pluginBrowserModelDirectBuild)->Unit (benchmark::kMillisecond);
