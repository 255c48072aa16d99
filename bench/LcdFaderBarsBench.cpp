/*
 * Drives the faders through PerformanceModeManager and paints the master control's LCD into an
 * off-screen image, timing both together as one step. The component works with managers that live
 * on the stack, so they are wired up before the first step and detached after the last. An inner
 * scope destroys them all before the machine assets are released.
 */
#include "RealTime.h"

#include "edit/EditHistory.h"
#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/ScreenModeManager.h"
#include "ui/face/assets/MachineAssets.h"

// Eight faders moved every frame in the Tune mode: the manager retunes the pads, the master
// control draws each fader's bar of eighths on the LCD, and the LCD repaints the changed
// lines. Should take under 2 % of a 16 ms frame.

namespace
{
constexpr double frameSeconds = 0.016;
constexpr double aim = 0.02;

void BM_LcdDrawsEightFaderBarsEveryFrame (benchmark::State& state)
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
        master.setBounds (0, 0, 600, 300);
        modes.setMode (tulo::PerformanceModeManager::tune);

        auto& lcd = master.getLcd();
        juce::Image frame (juce::Image::ARGB, juce::jmax (1, lcd.getWidth()), juce::jmax (1, lcd.getHeight()), true);
        int step = 0;
        const auto moveAll = [&]
        {
            ++step;
            // Each step adds 3 modulo 128, so no fader ever keeps its value and every bar has to
            // change. Fader 7 goes from 127 at step 5 to 2 at step 6.
            for (int fader = 0; fader < tulo::PerformanceModeManager::numFaders; ++fader)
                modes.setFaderValue (fader, (step * 3 + fader * 16) % 128);
            juce::Graphics g (frame);
            // Paints directly, since no message loop runs here to deliver a queued repaint.
            lcd.paintEntireComponent (g, false);
        };
        // Four untimed steps keep first-use costs out of the figure; timing starts at step 5.
        for (int i = 0; i < 4; ++i)
            moveAll();

        double cpu = 0.0;
        for (auto _ : state)
        {
            const auto start = tulo::bench::threadCpuSeconds();
            moveAll();
            cpu += tulo::bench::threadCpuSeconds() - start;
        }
        master.setPerformanceModeManager (nullptr);
        master.setPadManager (nullptr);

        // A mean of 160 microseconds a step gives 0.00016 / 0.016 = 0.01, within the aim.
        const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
        state.counters["frame_fraction"] = fraction;
        tulo::bench::reportAim (state, aim, fraction < aim);
    }
    MachineAssets::releaseAll();
}
BENCHMARK (BM_LcdDrawsEightFaderBarsEveryFrame)->Unit (benchmark::kMicrosecond);
} // namespace
