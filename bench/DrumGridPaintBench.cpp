/*
 * Measures the thread CPU time the grid editor spends on painting, playback ticks and dragging.
 * Each benchmark builds its own GridScene, which fills the pads, the sample cache and the
 * sequencer, hands the grid pointers to them and warms it up before timing starts. The grid then
 * draws into an off-screen image. The timed steps add up to a CPU total, which report turns into a
 * share of a frame and checks against an aim.
 */
#include "RealTime.h"

#include "engine/AudioEngine.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/sequencer/DrumGridEditorServices.h"

#include <benchmark/benchmark.h>

#include <memory>

// The drum grid at 1280 x 800 over a 64-bar segment of 1,000 hits on 32 rows, every pad with
// a cached waveform. "frame_fraction" is the thread CPU time of one step as a share of a
// 16.7 ms frame: a full paint (aim 0.5), a 16 ms tick that moves the playhead with the paint
// of what it repainted (aim 0.1), and one step of a hit drag with its write, recompile and
// paint (aim 0.5).
namespace
{
constexpr double frameSeconds = 1.0 / 60.0;
constexpr int width = 1280;
constexpr int height = 800;

struct GridScene
{
    GridScene()
    {
        for (int pad = 0; pad < 32; ++pad)
        {
            auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, 26040);
            for (int i = 0; i < buffer->getNumSamples(); ++i)
                buffer->setSample (0, i, 0.8f * std::sin (0.01f * static_cast<float> (i * (pad + 1))));
            const auto key = "bench:pad" + juce::String (pad);
            engine.getSampleCache().store (key, std::move (buffer), 26040.0);
            pads.getPadParametersByIndex (pad)->assignSampleId (key);
        }
        auto& segment = sequencer.getSegment (readActiveSegment (sequencer));
        segment.setLengthBars (64);
        const auto ticks = segment.ticksPerBar (sequencer.getPpqResolution()) * 64;
        for (int i = 0; i < 1000; ++i)
        {
            tulo::SequencerEvent hit;
            hit.eventPad = i % 32;
            // The multiplier scatters successive hits through the segment instead of laying them
            // down in time order. The largest product, 999 * 7919 = 7,911,081, still fits an int.
            hit.tick = (i * 7919) % ticks;
            hit.velocity = 0.3f + 0.7f * static_cast<float> (i % 10) / 10.0f;
            hit.eventId = sequencer.nextEventId++;
            segment.addEvent (hit);
        }
        tulo::DrumGridEditorServices services;
        services.sequencerModel = &sequencer;
        services.sampleCache = &engine.getSampleCache();
        services.padManager = &pads;
        services.recompilePlayback = [] {};
        services.isTransportPlaying = []
        { return true; };
        // Reads the member at call time, so a benchmark moves the playhead just by changing
        // position. The captured pointer ties the services to this scene's address, so a scene
        // must not be copied or moved.
        services.transportPosition = [this]
        { return position; };
        grid.setServices (std::move (services));
        grid.setBounds (0, 0, width, height);
        grid.open();
        // Every thumbnail built, as after the first few ticks.
        for (int i = 0; i < 40; ++i)
        {
            paint (grid.getLocalBounds());
            grid.timerCallback();
        }
    }

    // The clip is what keeps a partial repaint cheap: without it the tick benchmark would draw the
    // full grid.
    void paint (juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        grid.paintEntireComponent (g, false);
    }

    // Must stay the first member: JUCE has to be up before the components and the image are
    // created, and is shut down after they are gone. The grid likewise comes after the objects its
    // services point to, so it is destroyed before them.
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::ValueTree project { tulo::ids::projectState };
    tulo::PadManager pads { project };
    tulo::AudioEngine engine { pads };
    tulo::SequencerModel sequencer { project };
    tulo::DrumGridEditorComponent grid;
    juce::Image image { juce::Image::ARGB, width, height, true };
    double position = 0.0;
};

void report (benchmark::State& state, double cpu, double aim)
{
    // For example, 0.5 s over 100 iterations is 5 ms a step, or 0.3 of a frame.
    const auto fraction = cpu / static_cast<double> (state.iterations()) / frameSeconds;
    state.counters["frame_fraction"] = fraction;
    tulo::bench::reportAim (state, aim, fraction <= aim);
}

void drumGridFullPaint (benchmark::State& state)
{
    GridScene scene;
    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        scene.paint (scene.grid.getLocalBounds());
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    report (state, cpu, 0.5);
}

void drumGridPlayheadTick (benchmark::State& state)
{
    GridScene scene;
    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        // Moved before the tick, so that the callback finds a new position each time.
        scene.position += 0.05;
        scene.grid.timerCallback();
        // The two columns the tick repainted.
        const auto x = juce::roundToInt (scene.grid.tickToX (scene.grid.getPlayheadTick()));
        scene.paint ({ x - 30, 0, 36, height });
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    report (state, cpu, 0.1);
}

void drumGridHitDragStep (benchmark::State& state)
{
    GridScene scene;
    auto services = scene.grid.getServices();
    services.isTransportPlaying = []
    { return false; };
    scene.grid.setServices (std::move (services));
    auto& segment = scene.sequencer.getSegment (readActiveSegment (scene.sequencer));
    const auto hit = segment.getEvent (0);
    const auto row = scene.grid.rowForHit (hit);
    scene.grid.scrollToRow (row);
    // Taken after the scroll, which can shift the row on screen; the press has to land on the hit.
    const auto r = scene.grid.hitRect (hit, scene.grid.rowForHit (hit));
    const juce::Point<float> from (r.getX() + 1.0f, r.getCentreY());
    const auto now = juce::Time::getCurrentTime();
    const auto event = [&] (juce::Point<float> at)
    {
        // The press position stays at from in every event, so a drag is measured from where it
        // began; the last argument marks a drag once the pointer has left that point.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &scene.grid, &scene.grid, now, from, now, 1, at != from);
    };
    scene.grid.mouseDown (event (from));
    float offset = 10.0f;
    double cpu = 0.0;
    for (auto _ : state)
    {
        const auto start = tulo::bench::threadCpuSeconds();
        // Runs 13, 16 and so on up to 202, then back to 10, so the pointer moves on every step.
        offset = offset > 200.0f ? 10.0f : offset + 3.0f;
        scene.grid.mouseDrag (event (from + juce::Point<float> (offset, 0.0f)));
        scene.paint (scene.grid.getLocalBounds());
        cpu += tulo::bench::threadCpuSeconds() - start;
    }
    // Press and release both lie outside the timed loop, which holds only drag steps and their
    // paints.
    scene.grid.mouseUp (event (from));
    report (state, cpu, 0.5);
}
} // namespace

BENCHMARK (drumGridFullPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (drumGridPlayheadTick)->Unit (benchmark::kMillisecond);
BENCHMARK (drumGridHitDragStep)->Unit (benchmark::kMillisecond);
