#include "RealTime.h"

#include "ui/face/FaderComponent.h"
#include "ui/face/assets/MachineAssets.h"

#include <juce_events/juce_events.h>

// Moving a performance fader repaints it from its caches (the cap image, the knob's cached
// shadow): one move should take under 2 % of a 16 ms frame, in fader and in knob mode.

namespace
{
void BM_FaderMoveRepaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    MachineAssets::acquire();
    {
        const auto knobMode = state.range (0) != 0;
        juce::Component face;
        face.setSize (1100, 560);
        tulo::FaderComponent fader;
        face.addAndMakeVisible (fader);
        fader.setBounds (600, 40, 80, 240);
        fader.setKnobMode (knobMode, 3);
        fader.setValueText ("64");

        juce::Image frame (juce::Image::ARGB, fader.getWidth(), fader.getHeight(), true);
        juce::Graphics g (frame);
        const auto move = [&] (int step)
        {
            fader.setValue (static_cast<double> (step % 128), juce::sendNotificationSync);
            g.fillAll (juce::Colours::transparentBlack);
            fader.paintEntireComponent (g, false);
        };

        move (0); // the shadow is rendered once, before the moves measured
        double cpu = 0.0;
        int step = 1;
        for (auto _ : state)
        {
            const auto start = tulo::bench::threadCpuSeconds();
            move (step++);
            cpu += tulo::bench::threadCpuSeconds() - start;
        }

        const auto fraction = cpu / static_cast<double> (state.iterations()) / 0.016;
        state.counters["frame_fraction"] = fraction;
        tulo::bench::reportAim (state, 0.02, fraction < 0.02);
    }
    MachineAssets::releaseAll();
}
BENCHMARK (BM_FaderMoveRepaint)->ArgName ("knob")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
} // namespace
