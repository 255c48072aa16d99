/*
 * Brings the master control to its record page with sampling services that give prepared answers,
 * then calls the meter tick directly instead of waiting for a timer. Each tick sets a new input
 * level, lets the sampling pages update and paints the LCD into an off-screen image. The services
 * must be set before sampling is entered, and the page must be reached before the first tick.
 */
#include "RealTime.h"

#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlSamplingPages.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/ScreenModeManager.h"
#include "ui/face/assets/MachineAssets.h"

#include <cmath>

// A second of the sampling meter on the record page: thirty 33 ms ticks with the input level
// moving, each redrawing the page, and the LCD's repaints rendered. "core_fraction" is the
// thread CPU time of that second's work as a share of one core; aim under 1 %.

namespace
{
// Integer division: with 33 ms ticks this is 30, which covers 990 ms.
constexpr int ticksPerSecond = 1000 / tulo::MasterControlSamplingPages::samplingMeterMs;
constexpr double aim = 0.01;

void BM_SamplingMeterSecondOnTheRecordPage (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    MachineAssets::acquire();
    {
        PluginProcessor processor;
        tulo::PerformanceModeManager modes (processor.getPadManager());
        MenuNavigationManager menus;
        ScreenModeManager screen;
        tulo::MasterControlComponent master (processor.getEditHistory(), processor.getSequencerModel());
        master.setMenuNavigationManager (&menus);
        master.setScreenModeManager (&screen);
        master.setPerformanceModeManager (&modes);
        master.setPadManager (&processor.getPadManager());
        master.setBounds (0, 0, 600, 300);

        float level = 0.0f;
        tulo::MasterControlSamplingServices s;
        s.openSamplingInput = []
        { return 0; };
        s.isSamplingSourceOpen = []
        { return true; };
        s.isRecording = []
        { return true; };
        // Captures level by reference, so a value written by tick is what the next meter reading
        // returns.
        s.inputLevel = [&level]
        { return level; };
        s.inputDeviceName = []
        { return juce::String ("Line In"); };
        master.setServices (std::move (s));
        master.enterSampling (0, true, 0);
        master.handleNumpadDigit (9); // the pad confirmed: the record page

        auto& lcd = master.getLcd();
        juce::Image frame (juce::Image::ARGB, juce::jmax (1, lcd.getWidth()), juce::jmax (1, lcd.getHeight()), true);
        int step = 0;
        const auto tick = [&]
        {
            ++step;
            // Stays between 0 and 1 and repeats about every nine ticks, so the meter keeps moving:
            // step 1 gives about 0.82 and step 5 about 0.32.
            level = 0.5f + 0.5f * std::sin (0.7f * static_cast<float> (step));
            master.getSamplingPages().samplingMeterTick();
            juce::Graphics g (frame);
            lcd.paintEntireComponent (g, false);
        };
        // Untimed ticks, so that the costs of the first drawing stay out of the result.
        for (int i = 0; i < 4; ++i)
            tick();

        double cpu = 0.0;
        for (auto _ : state)
        {
            const auto start = tulo::bench::threadCpuSeconds();
            for (int i = 0; i < ticksPerSecond; ++i)
                tick();
            cpu += tulo::bench::threadCpuSeconds() - start;
        }
        master.setPerformanceModeManager (nullptr);
        master.setPadManager (nullptr);

        // An iteration stands for one second of metering, so its CPU seconds already are the share
        // of a core: 6 ms gives 0.006, under the aim.
        const auto fraction = cpu / static_cast<double> (state.iterations());
        state.counters["core_fraction"] = fraction;
        tulo::bench::reportAim (state, aim, fraction < aim);
    }
    // Comes after the inner scope has closed, so the components are gone before the assets they
    // draw with.
    MachineAssets::releaseAll();
}
BENCHMARK (BM_SamplingMeterSecondOnTheRecordPage)->Unit (benchmark::kMillisecond);
} // namespace
