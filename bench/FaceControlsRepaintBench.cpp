#include "RealTime.h"

#include "ui/face/ButtonComponent.h"
#include "ui/face/FaderComponent.h"
#include "ui/face/LedIndicatorComponent.h"
#include "ui/face/assets/MachineAssets.h"

// A face control that changes repaints only its own area (with its glow margin) and draws it
// from its caches: the key's scaled photograph and cached shadow, the fader's cap, the lamp's
// images. Each such repaint should take under 2 % of a 16 ms frame.

namespace
{
constexpr double frameSeconds = 0.016;
constexpr double aim = 0.02;

/** The face the controls sit on, with a plain background as the faceplate would paint. */
struct Face : juce::Component
{
    Face() { setSize (1100, 560); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
};

/** Measures change() followed by the repaint of area in the face, as the framework paints a
    dirty region: the face and every child that meets it, clipped to it. The first changes warm
    the caches of both states, so only drawing from caches is measured. */
template <typename Change>
void measureRepaint (benchmark::State& state, Face& face, juce::Rectangle<int> area, Change&& change)
{
    juce::Image frame (juce::Image::ARGB, face.getWidth(), face.getHeight(), true);
    const auto repaintArea = [&]
    {
        juce::Graphics g (frame);
        g.reduceClipRegion (area);
        face.paintEntireComponent (g, false);
    };
    for (int i = 0; i < 2; ++i)
    {
        change();
        repaintArea();
    }

    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        change();
        repaintArea();
        cpu += tulo::bench::threadCpuSeconds() - start;
    }

    const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    tulo::bench::reportAim (state, aim, fraction < aim);
}

/** The area a control's change repaints: its bounds grown by its glow margin. */
juce::Rectangle<int> glowArea (const juce::Component& control, float marginFraction)
{
    const auto m = juce::roundToInt (marginFraction * static_cast<float> (juce::jmax (control.getWidth(), control.getHeight())));
    return control.getBounds().expanded (m);
}

void BM_FaceRepaintsAPressedKey (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework; // components need the desktop
    MachineAssets::acquire();
    {
        Face face;
        tulo::ButtonComponent key (state.range (0) == 0 ? tulo::ButtonType::button : tulo::ButtonType::pad);
        key.setBounds (400, 200, state.range (0) == 0 ? 48 : 120, state.range (0) == 0 ? 46 : 120);
        face.addAndMakeVisible (key);
        bool down = false;
        measureRepaint (state, face, glowArea (key, 0.35f), [&]
                        { key.setPressed (down = ! down, false); });
    }
    MachineAssets::releaseAll();
}
BENCHMARK (BM_FaceRepaintsAPressedKey)->ArgName ("pad")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// A fader moved one step repaints its whole area from its cached cap photograph, or as a knob
// from its cached shadow.
void BM_FaceRepaintsAFaderMove (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    MachineAssets::acquire();
    {
        Face face;
        tulo::FaderComponent fader;
        fader.setBounds (600, 40, 80, 240);
        face.addAndMakeVisible (fader);
        fader.setKnobMode (state.range (0) != 0, 3);
        fader.setValueText ("64");
        int step = 0;
        measureRepaint (state, face, fader.getBounds(), [&]
                        { fader.setValue (static_cast<double> (++step % 128), juce::sendNotificationSync); });
    }
    MachineAssets::releaseAll();
}
BENCHMARK (BM_FaceRepaintsAFaderMove)->ArgName ("knob")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

void BM_FaceRepaintsALampChange (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    MachineAssets::acquire();
    {
        Face face;
        tulo::LedIndicatorComponent lamp;
        lamp.setTopLeftPosition (600, 100);
        face.addAndMakeVisible (lamp);
        bool lit = false;
        // A 12-pixel lamp repaints 22 × 22 pixels: its bounds and a 5-pixel glow margin.
        measureRepaint (state, face, lamp.getBounds().expanded (5), [&]
                        { lamp.setLit (lit = ! lit); });
    }
    MachineAssets::releaseAll();
}
BENCHMARK (BM_FaceRepaintsALampChange)->Unit (benchmark::kMicrosecond);
} // namespace
