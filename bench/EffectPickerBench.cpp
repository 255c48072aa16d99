#include "RealTime.h"

#include "effects/EffectCatalogue.h"
#include "hosting/PluginBrowserModel.h"
#include "hosting/PluginListStore.h"
#include "ui/rack/EffectPickerComponent.h"
#include "ui/rack/RackPresets.h"

#include <benchmark/benchmark.h>

// A key stroke in the rack's add-effect picker: 2,000 known descriptions (1,000 plug-ins in
// VST3 and AudioUnit form from 100 makers) and 200 favourites, searched by each prefix of a
// typed word in turn. Each stroke builds the categorised model through the panel's cache,
// rebuilds the rows and paints the list's visible 540 x 600 area. "frame_fraction" is one
// stroke's thread CPU time as a share of a 16.7 ms frame; the aim is below 0.1.
namespace
{
void effectPickerKeystroke (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework; // components need the desktop
    juce::KnownPluginList known;
    for (int i = 0; i < 1000; ++i)
        for (const auto* format : { "VST3", "AudioUnit" })
        {
            juce::PluginDescription description;
            description.name = "Plugin " + juce::String (i);
            description.manufacturerName = "Maker " + juce::String (i % 100);
            description.pluginFormatName = format;
            description.fileOrIdentifier = juce::String (format) == "VST3" ? "/usr/lib/vst3/Plugin" + juce::String (i) + ".vst3"
                                                                           : "AudioUnit:Effects/aufx,p" + juce::String (i) + ",m";
            description.uniqueId = i + 1;
            known.addType (description);
        }
    juce::StringArray favourites;
    for (int i = 0; i < 200; ++i)
        favourites.add (tulo::hosted::pluginIdentityKey ("Maker " + juce::String ((i * 5) % 100), "Plugin " + juce::String (i * 5)));

    tulo::PluginBrowserModelCache cache;
    std::vector<int> types;
    for (const auto type : tulo::effectCatalogue::pickerOrder())
        types.push_back (static_cast<int> (type));
    const auto asType = [] (auto function)
    { return [function] (int type)
      { return function (static_cast<tulo::EffectType> (type)); }; };

    tulo::EffectPickerComponent picker;
    picker.modelProvider = [&] (const juce::String& search)
    {
        return tulo::buildCategorisedPickerModel ({}, types, asType (&tulo::effectCatalogue::brandedName), cache, known, {}, search,
                                                  favourites, asType (&tulo::effectCatalogue::kindLabel),
                                                  asType (&tulo::effectCatalogue::displayName));
    };
    picker.onFavouriteToggled = [] (const juce::String&, const juce::String&, bool) {};
    picker.setBounds (0, 0, 620, 760);
    picker.show();

    juce::Image image (juce::Image::ARGB, 540, 600, true);
    const juce::String typed = "plugin 12";
    double cpu = 0.0;
    int strokes = 0;
    for (auto _ : state)
    {
        const auto text = typed.substring (0, strokes % (typed.length() + 1));
        const auto start = tulo::bench::threadCpuSeconds();
        picker.getSearchBox().setText (text, juce::dontSendNotification);
        picker.refresh();
        {
            juce::Graphics g (image);
            picker.getRowsComponent().paintEntireComponent (g, false);
        }
        cpu += tulo::bench::threadCpuSeconds() - start;
        ++strokes;
        benchmark::DoNotOptimize (picker.getRows().size());
    }
    state.counters["frame_fraction"] = strokes > 0 ? cpu / strokes / (1.0 / 60.0) : 0.0;
}
} // namespace

BENCHMARK (effectPickerKeystroke)->Unit (benchmark::kMillisecond);
