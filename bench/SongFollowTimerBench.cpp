/*
 * Runs a whole processor and machine view without waiting on real timers: it renders audio by
 * hand, calls the song-follow timer's callback directly, then repaints the LCD if the callback
 * invalidated any of it. The LCD's invalidations are caught by a cached-image object that only
 * records them. The CPU clock is read around the callback and the painting, so rendering stays out
 * of the figure. One uncounted second runs first, then each iteration stands for one second of
 * playing.
 */
#include "RealTime.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/MachineView.h"

#include <cstdlib>

// One second of the face top's song-follow timer (every 33 ms) while a song of 99 one-bar steps
// plays in song mode: the home screen's time line and position bar as the machine view wires
// them, and the LCD's repaint of what changed, drawn into an image. The audio is rendered
// between the ticks but not counted. The figure is the share of one core; the aim is under 1 %.

namespace
{
constexpr double aim = 0.01;
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int steps = 99;

/** Hands the framework's invalidations to the benchmark, which paints them itself. */
struct DirtyAreas final : juce::CachedComponentImage
{
    // Left empty because the benchmark calls paintEntireComponent, which draws the component
    // itself and not its cached image.
    void paint (juce::Graphics&) override {}
    // Returning false tells the framework that this object deals with the repaint, so nothing is
    // passed on to a window.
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

void BM_SongFollowTimerForOneSecondOfA99StepSong (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    // HOME points to a new, empty folder before the processor is constructed, so whatever is
    // looked up through HOME lands there and not in the user's own folder. The inner scope
    // destroys the processor and view before the folder is deleted.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-bench-home", {});
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    {
        PluginProcessor processor;
        auto& sequencer = processor.getSequencerModel();
        auto& segment = sequencer.getSegment (1);
        segment.setLengthBars (1);
        for (int beat = 0; beat < 4; ++beat)
        {
            tulo::SequencerEvent hit;
            hit.tick = beat * sequencer.getPpqResolution();
            hit.eventId = sequencer.nextEventId++;
            segment.addEvent (hit);
        }
        auto& songs = processor.getSongModel();
        auto& song = songs.getOrCreateSong (tulo::readActiveSong (songs));
        for (int i = 0; i < steps; ++i)
        {
            tulo::SongStep step;
            step.segmentRef = 1;
            step.stepId = songs.nextStepId++;
            song.insertStep (i, step);
        }
        // A bar of four beats lasts one second at 240 BPM, so each measured second crosses into a
        // new step, and the 99 steps far outlast the few seconds played.
        processor.setProjectBpm (240.0);

        MachineView view (processor);
        view.setSize (1280, 800);
        auto& top = view.getFaceplate()->getTop();
        top.getProgramming().toggleSongSegmentMode();
        // Comes after the steps, tempo and song mode are set, so that what is compiled reflects
        // them.
        processor.recompilePlayback();
        processor.prepareToPlay (rate, block);
        processor.getAudioEngine().getInternalTransport().playing = true;

        auto& lcd = top.getMasterControl().getLcd();
        lcd.setVisible (true);
        // The LCD takes ownership of this object. The raw pointer is valid only until the cached
        // image is replaced by null at the end.
        auto* dirty = new DirtyAreas();
        lcd.setCachedComponentImage (dirty);
        // At least one pixel each way, since an image without any area could not be drawn into.
        juce::Image frame (juce::Image::ARGB, juce::jmax (1, lcd.getWidth()), juce::jmax (1, lcd.getHeight()), true);

        juce::AudioBuffer<float> buffer (2, block);
        double pending = 0.0;
        // Renders the time between two ticks in whole blocks and carries the rest over. At 33 ms a
        // tick adds 1,584 samples: three blocks are rendered and 48 samples wait. By the eleventh
        // tick the carried samples make up a fourth block.
        const auto render = [&] (int ms)
        {
            pending += rate * ms / 1000.0;
            while (pending >= block)
            {
                juce::MidiBuffer midi;
                buffer.clear();
                processor.processBlock (buffer, midi);
                pending -= block;
            }
        };

        double cpu = 0.0;
        int repaints = 0;
        const auto oneSecond = [&]
        {
            // Whole ticks only: 1000 / 33 gives 30.
            for (int tick = 0; tick < 1000 / tulo::FaceTopComponent::songFollowIntervalMs; ++tick)
            {
                render (tulo::FaceTopComponent::songFollowIntervalMs);
                const auto start = tulo::bench::threadCpuSeconds();
                // Cleared before the callback, so that what is found afterwards comes from this
                // tick alone.
                dirty->areas.clear();
                dirty->whole = false;
                top.getSongFollowTimer().timerCallback();
                if (dirty->whole || ! dirty->areas.isEmpty())
                {
                    juce::Graphics g (frame);
                    // Partial changes are clipped to the recorded areas, so painting costs what
                    // the change needs. A whole invalidation paints unclipped.
                    if (! dirty->whole)
                        g.reduceClipRegion (dirty->areas);
                    lcd.paintEntireComponent (g, false);
                    ++repaints;
                }
                cpu += tulo::bench::threadCpuSeconds() - start;
            }
        };
        oneSecond(); // warms the glass image

        // Drops the warm-up second from both totals.
        cpu = 0.0;
        repaints = 0;
        for (auto _ : state)
            oneSecond();
        // An iteration stands for one second, so CPU seconds per iteration are already the share
        // of a core: 0.006 s reads as 0.006 and meets the aim.
        const auto fraction = cpu / static_cast<double> (state.iterations());
        state.counters["core_fraction"] = fraction;
        state.counters["repaints_per_second"] = static_cast<double> (repaints) / static_cast<double> (state.iterations());
        tulo::bench::reportAim (state, aim, fraction < aim);
        // Detaches and deletes the recorder while the LCD still exists; it must not be used after
        // this.
        lcd.setCachedComponentImage (nullptr);
        processor.getAudioEngine().getInternalTransport().playing = false;
    }
    home.deleteRecursively();
}
BENCHMARK (BM_SongFollowTimerForOneSecondOfA99StepSong)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
