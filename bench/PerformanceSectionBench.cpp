#include "RealTime.h"

#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "ui/face/PerformanceComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/assets/MachineAssets.h"

// A MIDI fader sweeping in the Mix mode: the manager sets the pad's volume, the section moves
// the on-screen fader, and the framework repaints the fader's area with its cap shadow. Eight
// controller faders moved every frame should take under 5 % of a 16 ms frame.

namespace
{
constexpr double frameSeconds = 0.016;
constexpr double aim = 0.05;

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
        modes.setMode (tulo::PerformanceModeManager::mix);

        juce::Image frame (juce::Image::ARGB, section.getWidth(), section.getHeight(), true);
        int step = 0;
        const auto moveAll = [&]
        {
            ++step;
            for (int fader = 0; fader < tulo::PerformanceModeManager::numFaders; ++fader)
            {
                modes.setFaderValue (fader, (step * 3 + fader * 16) % 128);
                const auto bounds = section.getFader (fader).getBounds();
                juce::Graphics g (frame);
                g.reduceClipRegion (bounds.getX() - 32, bounds.getY() - 32, bounds.getWidth() + 64, bounds.getHeight() + 64);
                section.paintEntireComponent (g, false);
            }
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
        section.setPerformanceModeManager (nullptr);

        const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
        state.counters["frame_fraction"] = fraction;
        tulo::bench::reportAim (state, aim, fraction < aim);
    }
    MachineAssets::releaseAll();
}
BENCHMARK (BM_PerformanceSectionFollowsEightMidiFaders)->Unit (benchmark::kMicrosecond);
} // namespace
