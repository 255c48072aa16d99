/*
 * Measures what a repaint costs once the caches behind the two pictures are warm. The benchmark
 * redirects HOME to a scratch folder, builds a processor and view, imports two generated gradients
 * through the view's own libraries and selects them by id in the settings store. One untimed paint
 * comes first, then the cache counters are read as a baseline that is subtracted after the loop.
 * The inner scope destroys view and processor before the assets are released and the folder is
 * deleted.
 */
#include "RealTime.h"

#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/dialogs/LibraryImage.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/machine/MachineFaceArt.h"
#include "ui/machine/MachineView.h"
#include "ui/settings/CustomImageLibrary.h"

#include <benchmark/benchmark.h>

// The machine view at 1280 x 800 over a custom background, its face wearing a custom blurred
// texture, repainted whole with neither changed: "frame_fraction" is one repaint's thread CPU
// time over a 16.7 ms frame, aim under 10 %; "renders" counts texture renderings and
// "rescales" background rescales after the first frame (both should stay 0).

namespace
{
constexpr double frameSeconds = 1.0 / 60.0;
constexpr int width = 1280, height = 800;

// Encodes a generated gradient as PNG in memory and imports it as a picture file would be,
// returning the id the settings refer to. At 2400 x 1500 it is 1.875 times the view in both
// directions.
juce::String importPicture (tulo::CustomImageLibrary& library, juce::Colour from, juce::Colour to)
{
    juce::Image picture (juce::Image::RGB, 2400, 1500, false);
    {
        // The inner scope ends the drawing context before the image is encoded.
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient (from, 0.0f, 0.0f, to, 2400.0f, 1500.0f, false));
        g.fillAll();
    }
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (picture, out);
    // The stream reads the encoded bytes in place without copying, so "out" must outlive it.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    return library.importImage (in, "Bench").id;
}

void BM_MachineViewUnchangedCustomAppearance (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-bench-home", {});
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    MachineAssets::acquire();
    {
        PluginProcessor processor;
        processor.getSettingsStore().set (tulo::ids::loadStockSamplesOnStartup, false);
        MachineView view (processor);
        view.setSize (width, height);
        auto& store = processor.getSettingsStore();
        store.set (tulo::ids::machineBackground, importPicture (*view.getBackgroundLibrary(), juce::Colours::darkgreen, juce::Colours::black));
        const auto texture = importPicture (*view.getTextureLibrary(), juce::Colours::grey, juce::Colours::white);
        view.getTextureLibrary()->setTextureSettings (texture, { 0, true, 0.8f, 0.5f }, true);
        store.set (tulo::ids::machineTexture, texture);

        juce::Image frame (juce::Image::RGB, width, height, true);
        const auto paintFrame = [&]
        {
            juce::Graphics g (frame);
            view.paintEntireComponent (g, true);
        };
        paintFrame(); // the first frame renders both pictures
        const auto renders = view.getFaceArt().getChromeImageCache().renders;
        const auto rescales = view.getFaceArt().getBackgroundImageCache().rebuildCount();

        double cpu = 0.0;
        for (auto _ : state)
        {
            const auto start = tulo::bench::threadCpuSeconds();
            paintFrame();
            cpu += tulo::bench::threadCpuSeconds() - start;
        }
        // For example, 0.03 s of CPU time over 30 repaints is 0.001 s each, a fraction of 0.06.
        const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
        state.counters["frame_fraction"] = fraction;
        state.counters["renders"] = view.getFaceArt().getChromeImageCache().renders - renders;
        state.counters["rescales"] = view.getFaceArt().getBackgroundImageCache().rebuildCount() - rescales;
        tulo::bench::reportAim (state, 0.10, fraction < 0.10);
    }
    MachineAssets::releaseAll();
    home.deleteRecursively();
}
} // namespace

BENCHMARK (BM_MachineViewUnchangedCustomAppearance)->Unit (benchmark::kMillisecond)->Iterations (30);
