#include "RealTime.h"

#include "ui/dialogs/LibraryImage.h"

#include <benchmark/benchmark.h>

// A 2816 x 1536 background covering a 3840 x 2160 window with the largest blur and darkening:
// "frame_fraction" is the thread CPU time of one rendering (a new selection, size or display
// scale) as a share of a 16.7 ms frame, aim under 3 frames; and of a repaint that finds the
// kept rendering (a cache hit: one 3840 x 2160 image draw), aim under 5 %.
namespace
{
constexpr double frameSeconds = 1.0 / 60.0;
constexpr int windowWidth = 3840, windowHeight = 2160;

juce::Image background()
{
    juce::Image image (juce::Image::RGB, 2816, 1536, false);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6b4a2f), 0.0f, 0.0f, juce::Colour (0xff2a1c12), 2816.0f, 1536.0f, false));
    g.fillAll();
    for (int i = 0; i < 400; ++i)
    {
        g.setColour (juce::Colour (static_cast<juce::uint32> (0x30ffffff - i * 0x1000)));
        g.drawLine (0.0f, static_cast<float> (i * 4), 2816.0f, static_cast<float> (i * 4 + 37), 1.5f);
    }
    return image;
}

const tulo::LibraryImageStyle blurredAndDark { 0, false, 0.6f, 1.0f };

void BM_LibraryImageFirstRender (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework; // images and their renderer need it
    const auto source = background();
    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        benchmark::DoNotOptimize (tulo::renderLibraryImage (source, windowWidth, windowHeight, 1.0f, blurredAndDark));
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto frames = cpu / static_cast<double> (state.iterations()) / frameSeconds;
    state.counters["frame_fraction"] = frames;
    tulo::bench::reportAim (state, 3.0, frames < 3.0);
}
BENCHMARK (BM_LibraryImageFirstRender)->Unit (benchmark::kMillisecond)->Iterations (5);

void BM_LibraryImageCacheHit (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto source = background();
    tulo::LibraryImageCache cache;
    // The machine view is opaque: its window paints into an image without alpha.
    juce::Image window (juce::Image::RGB, windowWidth, windowHeight, true);
    juce::Graphics g (window);
    cache.get ("custom-1", source, windowWidth, windowHeight, 1.0f, blurredAndDark); // rendered once, before the frames measured
    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        const auto image = cache.get ("custom-1", source, windowWidth, windowHeight, 1.0f, blurredAndDark);
        g.drawImage (image, juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (windowWidth), static_cast<float> (windowHeight)));
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    state.counters["renders"] = cache.renders;
    tulo::bench::reportAim (state, 0.05, fraction < 0.05);
}
BENCHMARK (BM_LibraryImageCacheHit)->Unit (benchmark::kMillisecond);
} // namespace
