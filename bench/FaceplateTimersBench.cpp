#include "RealTime.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "ui/face/FaceServices.h"
#include "ui/face/FaceplateComponent.h"

#include <cstdlib>
#include <memory>

// One second of the face's message-thread timers while a segment plays eight pads on the
// machine's transport: the faceplate's pad-hit routing and the pad grid's activity tick every
// 16 ms, the face bottom's lamps every 33 ms, and the repaint of every area they asked for,
// drawn into an image as the framework paints dirty regions. The audio is rendered between the
// ticks but not counted; the second passes in real time, as the pads' glows are timed by
// the clock. The figure is the share of one core; the aim is under 5 %.

namespace
{
constexpr double aim = 0.05;
constexpr double rate = 48000.0;
constexpr int block = 256;

/** Hands the framework's invalidations to the benchmark, which paints them itself. */
struct DirtyAreas final : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        whole = true;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }
    void releaseResources() override {}
    juce::RectangleList<int> areas;
    bool whole = false;
};

struct PlayingMachine
{
    PlayingMachine() : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-bench-home", {}))
    {
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<PluginProcessor>();
        auto& engine = processor->getAudioEngine();
        // Short hits, so each pad lights and goes dark again between its hits.
        const auto engineRate = static_cast<double> (engine.getSp1200SampleRate());
        for (int pad = 0; pad < 8; ++pad)
        {
            juce::AudioBuffer<float> sample (1, static_cast<int> (engineRate * 0.06));
            for (int i = 0; i < sample.getNumSamples(); ++i)
                sample.setSample (0, i, 0.5f * (1.0f - (float) i / (float) sample.getNumSamples()));
            const auto key = "bench:face:" + juce::String (pad);
            engine.getSampleCache().store (key, std::make_unique<juce::AudioBuffer<float>> (sample), engineRate);
            processor->getPadManager().getPadParametersByIndex (pad)->assignSampleId (key);
        }

        // A bar of sixteenths over pads 0..7 at 120 BPM, so every pad of bank A lights in turn.
        auto& sequencer = processor->getSequencerModel();
        auto& segment = sequencer.getSegment (tulo::readActiveSegment (sequencer));
        segment.setLengthBars (1);
        segment.clearEvents();
        const auto ppq = sequencer.getPpqResolution();
        for (int step = 0; step < 16; ++step)
        {
            tulo::SequencerEvent event;
            event.eventPad = step % 8;
            event.tick = step * ppq / 4;
            event.velocity = 0.9f;
            event.eventId = sequencer.nextEventId++;
            segment.addEvent (event);
        }
        processor->setProjectBpm (120.0);
        processor->recompilePlayback();
        processor->prepareToPlay (rate, block);
        buffer.setSize (2, block);
        buffer.clear();
        engine.getInternalTransport().playing = true;
    }

    ~PlayingMachine()
    {
        processor.reset();
        home.deleteRecursively();
    }

    void renderMilliseconds (int ms)
    {
        pending += rate * ms / 1000.0;
        while (pending >= block)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            processor->processBlock (buffer, midi);
            pending -= block;
        }
    }

    juce::File home;
    std::unique_ptr<PluginProcessor> processor;
    juce::AudioBuffer<float> buffer;
    double pending = 0.0;
};

void BM_FaceTimersForOneSecondWhileASegmentPlaysEightPads (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    {
        PlayingMachine machine;
        tulo::FaceplateComponent face (tulo::FaceServices::of (*machine.processor));
        face.setBounds (0, 0, 1000, 900);
        face.setVisible (true); // an invisible component drops its repaints
        auto& bottom = face.getBottom();
        auto& grid = bottom.getPadGrid();
        // No message loop runs here, so the framework's timers never fire: the benchmark
        // calls the ticks itself.

        auto* dirty = new DirtyAreas();
        face.setCachedComponentImage (dirty);
        juce::Image frame (juce::Image::ARGB, face.getWidth(), face.getHeight(), true);
        {
            juce::Graphics g (frame);
            face.paintEntireComponent (g, false);
        }

        double faceCpu = 0.0;
        int areas = 0;
        const auto oneSecond = [&]
        {
            // In real time: a lit pad's shortest glow is measured by the clock.
            const auto origin = juce::Time::getMillisecondCounter();
            for (int ms = 0; ms < 1000; ++ms)
            {
                juce::Time::waitForMillisecondCounter (origin + static_cast<juce::uint32> (ms));
                machine.renderMilliseconds (1);
                const auto start = tulo::bench::threadCpuSeconds();
                dirty->areas.clear();
                dirty->whole = false;
                if (ms % tulo::FaceplateComponent::padHitIntervalMs == 0)
                {
                    face.timerCallback();
                    grid.timerCallback();
                }
                if (ms % tulo::FaceBottomComponent::lampIntervalMs == 0)
                    bottom.timerCallback();
                if (dirty->whole || ! dirty->areas.isEmpty())
                {
                    juce::Graphics g (frame);
                    if (! dirty->whole)
                        g.reduceClipRegion (dirty->areas);
                    face.paintEntireComponent (g, false);
                    areas += dirty->whole ? 1 : dirty->areas.getNumRectangles();
                }
                faceCpu += tulo::bench::threadCpuSeconds() - start;
            }
        };
        oneSecond(); // warms the shadow and image caches

        faceCpu = 0.0;
        areas = 0;
        for (auto _ : state)
            oneSecond();
        const auto fraction = faceCpu / static_cast<double> (state.iterations());
        state.counters["core_fraction"] = fraction;
        state.counters["areas_per_second"] = static_cast<double> (areas) / static_cast<double> (state.iterations());
        tulo::bench::reportAim (state, aim, fraction < aim);
        face.setCachedComponentImage (nullptr);
    }
}
BENCHMARK (BM_FaceTimersForOneSecondWhileASegmentPlaysEightPads)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
