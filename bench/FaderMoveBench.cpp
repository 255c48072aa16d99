#include "RealTime.h"

#include "ui/face/FaderComponent.h"
#include "ui/face/assets/MachineAssets.h"

#include <juce_events/juce_events.h>

// A fader cap moved one step repaints the fader's area of the face from its caches (the cap
// photograph in fader mode, the knob's cached shadow in knob mode): each move should take
// under 2 % of a 16 ms frame.

namespace
{
/** The face the fader sits on, with a plain background as the faceplate would paint. */
struct Face : juce::Component
{
    Face() { setSize (1100, 560); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
};

void BM_FaceRepaintsAFaderMove (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework; // components need the desktop
    MachineAssets::acquire();
    {
        Face face;
        tulo::FaderComponent fader;
        fader.setBounds (600, 40, 80, 240);
        face.addAndMakeVisible (fader);
        fader.setKnobMode (state.range (0) != 0, 3);
        fader.setValueText ("64");

        // A value change repaints the whole fader; the framework paints that region of the face
        // and every child meeting it, clipped to it.
        juce::Image frame (juce::Image::ARGB, face.getWidth(), face.getHeight(), true);
        int step = 0;
        const auto move = [&]
        {
            fader.setValue (static_cast<double> (++step % 128), juce::sendNotificationSync);
            juce::Graphics g (frame);
            g.reduceClipRegion (fader.getBounds());
            face.paintEntireComponent (g, false);
        };
        move(); // renders the knob's shadow once, before the moves measured
        move();

        double cpu = 0.0;
        for (auto _ : state)
        {
            const auto start = tulo::bench::threadCpuSeconds();
            move();
            cpu += tulo::bench::threadCpuSeconds() - start;
        }

        const auto fraction = cpu / static_cast<double> (state.iterations()) / 0.016;
        state.counters["frame_fraction"] = fraction;
        tulo::bench::reportAim (state, 0.02, fraction < 0.02);
    }
    MachineAssets::releaseAll();
}
BENCHMARK (BM_FaceRepaintsAFaderMove)->ArgName ("knob")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
} // namespace
