/*
 * Measures two costs of the waveform editor: a full repaint after a user gesture, and opening a
 * pad. Both build the same rig, which stores a generated sweep in the engine's cache, assigns it
 * to a pad and connects an editor to the two. The first benchmark opens the pad once, untimed, and
 * then cycles through zoom, scroll and overview drag; the second times the opening itself and
 * closes the editor between rounds. Results are expressed in 60 Hz frames.
 */
#include "RealTime.h"

#include "engine/AudioEngine.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/face/assets/MachineAssets.h"
#include "ui/waveform/WaveformEditorComponent.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// The waveform editor at 1,400 x 900 showing 60 s of stereo: each frame the user zooms, scrolls
// or drags the overview and the whole editor is painted again (aim: under 25 % of a 16.7 ms
// frame). Opening the pad builds both peak caches once (aim: within two frames).
namespace
{
constexpr double frameSeconds = 1.0 / 60.0;
constexpr int frames = 1562400;
// 1,562,400 frames over 60 s gives 26,040 Hz.
constexpr double sourceRate = frames / 60.0;
const juce::String sourceKey ("bench:sweep");

juce::AudioBuffer<float> sweep()
{
    juce::AudioBuffer<float> buffer (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto t = i / sourceRate;
        // The phase grows with the square of time, so the pitch is 60 + 80t Hz: it climbs from 60
        // Hz to 4,860 Hz after 60 s, well under half the sample rate.
        const auto v = 0.7f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * (60.0 + 40.0 * t) * t));
        buffer.setSample (0, i, v);
        // Inverted and quieter, so the two channels draw different shapes.
        buffer.setSample (1, i, -0.8f * v);
    }
    return buffer;
}

/** A project with the sample on pad 1 and an editor over it, assets loaded. */
struct Rig
{
    Rig()
    {
        MachineAssets::acquire();
        // The sample is stored under the same key that the pad is given next; the editor is
        // connected after both are in place.
        engine.getSampleCache().store (sourceKey, std::make_unique<juce::AudioBuffer<float>> (sweep()), sourceRate);
        pads.getPadParametersByIndex (0)->assignSampleId (sourceKey);
        editor.setPadManager (&pads);
        editor.setSampleCache (&engine.getSampleCache());
        editor.setSize (1400, 900);
    }
    ~Rig() { MachineAssets::releaseAll(); }

    void paintFrame()
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }

    // The order of these members matters: the pad manager is built on the project and the engine
    // on the pad manager, and the editor, which holds pointers to the pads and the engine's cache,
    // is destroyed before them.
    juce::ValueTree project { tulo::ids::projectState };
    tulo::PadManager pads { project };
    tulo::AudioEngine engine { pads };
    tulo::WaveformEditorComponent editor;
    juce::Image image { juce::Image::ARGB, 1400, 900, true };
};

void BM_WaveformEditorFramePerGesture (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    {
        Rig rig;
        rig.editor.openForPad (0);
        // The first paint happens outside the timed loop, so work done only once does not weigh on
        // the mean.
        rig.paintFrame();
        auto& viewport = rig.editor.getViewport();
        int step = 0;
        double cpu = 0.0;
        for (auto _ : state)
        {
            const auto start = tulo::bench::threadCpuSeconds();
            // The switch sees the old value of step, while the cases below already see it one
            // higher.
            switch (step++ % 3)
            {
                // Ten zooms in, then ten out, over 60 frames: at old step 27 the quotient is 28 /
                // 3 = 9 and zooms in, at 30 it is 10 and zooms out. The zoom level therefore does
                // not drift one way.
                case 0: (step / 3) % 20 < 10 ? rig.editor.zoomInStep() : rig.editor.zoomOutStep(); break;
                case 1:
                    // Moves by a tenth of what is visible, whatever the zoom. The viewport is
                    // changed directly here, so the editor is told through viewChanged before the
                    // paint.
                    viewport.scrollBySamples (viewport.span() / 10);
                    rig.editor.viewChanged();
                    break;
                default:
                {
                    // An overview drag recentres the window.
                    const auto centre = (step * 7919) % frames;
                    // The multiplier spreads the centres over the sample: the first drag lands on
                    // 3 * 7919 = 23,757, the next on 47,514. The requested range is one sample
                    // wide.
                    rig.editor.getOverview().onRangeRequested (centre, centre + 1);
                    break;
                }
            }
            rig.paintFrame();
            cpu += tulo::bench::threadCpuSeconds() - start;
        }
        const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
        state.counters["frame_fraction"] = fraction;
        tulo::bench::reportAim (state, 0.25, fraction < 0.25);
    }
}

void BM_WaveformEditorBuildsItsPeakCaches (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    {
        Rig rig;
        double cpu = 0.0;
        for (auto _ : state)
        {
            const auto start = tulo::bench::threadCpuSeconds();
            rig.editor.openForPad (0);
            cpu += tulo::bench::threadCpuSeconds() - start;
            state.PauseTiming();
            // Closing lets the next round open the pad afresh. It is kept out of both the CPU sum
            // and the benchmark's own clock.
            rig.editor.closeEditor();
            state.ResumeTiming();
        }
        const auto framesTaken = cpu / static_cast<double> (state.iterations()) / frameSeconds;
        state.counters["frames"] = framesTaken;
        tulo::bench::reportAim (state, 2.0, framesTaken < 2.0);
    }
}

} // namespace

BENCHMARK (BM_WaveformEditorFramePerGesture)->Unit (benchmark::kMillisecond)->MinTime (2.0);
// A fixed five openings; the aim of two frames is about 33 ms for each.
BENCHMARK (BM_WaveformEditorBuildsItsPeakCaches)->Unit (benchmark::kMillisecond)->Iterations (5);
