#include "RealTime.h"

#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "ui/face/PerformanceComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/assets/MachineAssets.h"

// A MIDI fader sweeping in the Mix mode: the manager sets the pad's volume, the section moves
// the on-screen fader, and the frame repaints what the section and its faders asked for, as a
// window would. Eight controller faders moved every frame should take under 5 % of a 16 ms frame.

namespace
{
constexpr double frameSeconds = 0.016;
constexpr double aim = 0.05;

/** Hands the framework's invalidations to the benchmark, which paints them itself. */
struct DirtyAreas final : juce::CachedComponentImage
{
    explicit DirtyAreas (juce::Component& c) : component (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (component.getLocalBounds());
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}
    juce::Component& component;
    juce::RectangleList<int> areas;
};

void BM_PerformanceSectionFollowsEightMidiFaders (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    MachineAssets::acquire();
    {
        PluginProcessor processor;
        tulo::PerformanceModeManager modes (processor.getPadManager());
        tulo::PerformanceComponent section;
        section.setPerformanceModeManager (&modes);
        section.setBounds (0, 0, 1000, 220);
        section.setVisible (true); // an invisible component drops its repaints
        auto* dirty = new DirtyAreas (section);
        section.setCachedComponentImage (dirty);
        modes.setMode (tulo::PerformanceModeManager::mix);

        juce::Image frame (juce::Image::ARGB, section.getWidth(), section.getHeight(), true);
        {
            juce::Graphics g (frame);
            section.paintEntireComponent (g, false);
        }
        int step = 0;
        double pixels = 0.0;
        const auto moveAll = [&]
        {
            ++step;
            dirty->areas.clear();
            for (int fader = 0; fader < tulo::PerformanceModeManager::numFaders; ++fader)
                modes.setFaderValue (fader, (step * 3 + fader * 16) % 128);
            pixels = 0.0;
            for (const auto& area : dirty->areas)
                pixels += static_cast<double> (area.getWidth()) * area.getHeight();
            juce::Graphics g (frame);
            g.reduceClipRegion (dirty->areas);
            section.paintEntireComponent (g, false);
        };
        for (int i = 0; i < 4; ++i)
            moveAll();

        double cpu = 0.0;
        for (auto _ : state)
        {
            const auto start = tulo::bench::threadCpuSeconds();
            moveAll();
            cpu += tulo::bench::threadCpuSeconds() - start;
        }
        section.setCachedComponentImage (nullptr);
        section.setPerformanceModeManager (nullptr);

        const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
        state.counters["frame_fraction"] = fraction;
        state.counters["repainted_share"] = pixels / (section.getWidth() * section.getHeight());
        tulo::bench::reportAim (state, aim, fraction < aim);
    }
    MachineAssets::releaseAll();
}
BENCHMARK (BM_PerformanceSectionFollowsEightMidiFaders)->Unit (benchmark::kMicrosecond);
} // namespace
