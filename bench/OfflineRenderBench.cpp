/*
 * Two fixtures build a complete processor in a temporary folder, fill its pads with seeded noise,
 * program segment 1 and a song that repeats it, and prepare playback before publishing strip
 * settings and chains. The benchmark functions keep one fixture for the whole run and describe the
 * output in a RenderRequest. In their loops they call prepareOfflineRender and then
 * renderProjectOffline on the same processor. Both fixtures point the process-wide HOME variable
 * at their own folder, so two alive at once would share the later one's.
 */
#include "ChainTrees.h"
#include "NoisePads.h"
#include "RealTime.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "project/document/OfflineRender.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "state/SongStepList.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>
#include <random>

// An export as the user starts it: a 60 s song (a two-bar segment of sixteenth notes on 16
// pads, 15 times at 120 BPM) rendered offline by renderProjectOffline into a 44.1 kHz
// 24-bit WAV file, every pad strip with EQ and compressor, two-effect chains on group 1 and
// the master; the same as stems (four groups and the master); and the voices and strips alone
// with no chains, written at the engine rate. The export benchmark renders a 3-minute song
// (11 hits a second over a 32-pad kit) the same way at 44.1 and 48 kHz, timing the export by
// the CPU of every thread of the process (as `/usr/bin/time` times Hydrogen's) and by wall
// clock. The files go to a folder of the run's own.
namespace
{
/** The first `pads` pad strips with their EQ and compressor working. */
void publishWorkingStrips (tulo::AudioEngine& engine, int pads)
{
    // Value-initialised, so the rows from `pads` upwards keep their defaults when published.
    tulo::StripParamSnapshot::Rows rows {};
    for (int pad = 0; pad < pads; ++pad)
    {
        rows[(size_t) pad].set (tulo::StripField::eqHi, 3.0f);
        rows[(size_t) pad].set (tulo::StripField::eqLow, -2.0f);
        rows[(size_t) pad].set (tulo::StripField::comp, 0.4f);
    }
    engine.getStripSnapshot().publish (rows, true);
}

struct Song
{
    // getNonexistentChildFile only picks an unused name; the folder exists once createDirectory
    // has run.
    explicit Song (bool chains)
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-bench-export", {}))
    {
        // The folder is made and HOME set before the processor is constructed, so whatever it
        // looks up under HOME, even in its constructor, lands here and not in the user's own home.
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<PluginProcessor>();
        auto& engine = processor->getAudioEngine();
        const auto engineRate = static_cast<double> (engine.getSp1200SampleRate());

        // The fixed seed gives the same noise on each run, which keeps timings comparable.
        std::mt19937 generator (11);
        std::uniform_real_distribution<float> noise (-0.4f, 0.4f);
        for (int pad = 0; pad < 16; ++pad)
        {
            auto sample = std::make_unique<juce::AudioBuffer<float>> (2, static_cast<int> (engineRate * 0.4));
            // Each sample fades in a straight line from full level to almost nothing, so it ends
            // without a step.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < sample->getNumSamples(); ++i)
                    sample->setSample (c, i, noise (generator) * (1.0f - (float) i / (float) sample->getNumSamples()));
            const auto key = "bench:" + juce::String (pad);
            engine.getSampleCache().store (key, std::move (sample), engineRate);
            auto& parameters = *processor->getPadManager().getPadParametersByIndex (pad);
            parameters.assignSampleId (key);
            // Pads 0, 4, 8 and 12 go to group 1, pads 1, 5, 9 and 13 to group 2, and so on. Groups
            // 1 to 4 are the ones the stem request asks for.
            parameters.setMixGroup (1 + pad % 4);
        }

        auto& sequencer = processor->getSequencerModel();
        auto& segment = sequencer.getSegment (1);
        segment.setLengthBars (2);
        // At 960 ticks a beat a sixteenth is 240 ticks, so 32 steps fill the two bars' 7680 ticks
        // and the last event sits at 7440. Step 16 is back on pad 0, so each pad plays once a bar.
        for (int step = 0; step < 32; ++step)
        {
            tulo::SequencerEvent event;
            event.eventPad = step % 16;
            event.tick = step * 240;
            event.velocity = 0.9f;
            event.eventId = sequencer.nextEventId++;
            segment.addEvent (event);
        }
        tulo::SongStep songStep;
        songStep.segmentRef = 1;
        // Two bars at 120 BPM last 4 s, and 15 passes make 60 s.
        songStep.repeatCount = 15;
        songStep.stepId = 1;
        processor->getSongModel().getOrCreateSong (1).insertStep (0, songStep);
        processor->setSongMode (true);
        processor->setProjectBpm (120.0);

        processor->prepareToPlay (44100.0, 512);
        processor->recompilePlayback();

        publishWorkingStrips (engine, 16);

        if (chains)
        {
            // rebuildFromTree takes no argument and works from the stored tree, so the tree has to
            // be assigned first.
            engine.groupChain (1).tree = tulo::bench::twoEffectChain (100);
            engine.groupChain (1).rebuildFromTree();
            engine.getMasterChain().tree = tulo::bench::twoEffectChain (1);
            engine.getMasterChain().rebuildFromTree();
        }
    }

    ~Song()
    {
        // Members are destroyed only after this body, so without the reset the processor would
        // outlive its folder.
        processor.reset();
        home.deleteRecursively();
    }

    // Needs the constructor finished: the length comes from the programmed song and the block size
    // from prepareToPlay. Stems fill `masterFile` and `stems`; a plain mixdown fills only `file`
    // and leaves `mode` at its default.
    tulo::project::RenderRequest request (double rate, bool stems) const
    {
        tulo::project::RenderRequest r;
        r.outputRate = rate;
        r.bitDepth = 24;
        r.lengthSamples = tulo::project::projectLengthSamples (*processor);
        r.blockSize = processor->getPreparedBlockSize();
        r.songMode = true;
        if (stems)
        {
            r.mode = 1;
            r.masterFile = home.getChildFile ("master.wav");
            for (int group = 1; group <= 4; ++group)
                r.stems.add ({ group, home.getChildFile ("0" + juce::String (group) + "-Group.wav"), -1 });
        }
        else
        {
            r.file = home.getChildFile ("song.wav");
        }
        return r;
    }

    juce::File home;
    std::unique_ptr<PluginProcessor> processor;
};

/** Three minutes at 120 BPM: a two-bar segment of 44 hits (11 a second) walking over all 32
    pads, 45 times, every pad strip with EQ and compressor and a two-effect master chain. */
struct ThreeMinuteSong
{
    ThreeMinuteSong()
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tulo-bench-export", {}))
    {
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<PluginProcessor>();
        auto& engine = processor->getAudioEngine();
        const auto engineRate = static_cast<double> (engine.getSp1200SampleRate());
        // Lengths rise with the pad number, from 0.25 s on pad 0 to 0.87 s on pad 31, and the
        // level falls by a factor e every 2500 samples.
        tulo::bench::loadNoisePads (
            engine, processor->getPadManager(), "kit:", 5, engineRate, [] (int pad)
            { return 0.25 + 0.02 * pad; },
            2500.0f);

        auto& sequencer = processor->getSequencerModel();
        auto& segment = sequencer.getSegment (1);
        segment.setLengthBars (2);
        constexpr int hits = 44, ticks = 2 * 4 * 960;
        for (int hit = 0; hit < hits; ++hit)
        {
            tulo::SequencerEvent event;
            // Hits 32 to 43 return to pads 0 to 11, so those twelve play twice in a pass.
            event.eventPad = hit % 32;
            // Multiplying before dividing keeps the rounding from adding up: hit 1 falls on tick
            // 174 and hit 43 on 7505, still inside the segment's 7680. The gaps are 174 or 175
            // ticks.
            event.tick = hit * ticks / hits;
            event.velocity = 0.9f;
            event.eventId = sequencer.nextEventId++;
            segment.addEvent (event);
        }
        tulo::SongStep songStep;
        songStep.segmentRef = 1;
        // 45 passes of 4 s make 180 s.
        songStep.repeatCount = 45;
        songStep.stepId = 1;
        processor->getSongModel().getOrCreateSong (1).insertStep (0, songStep);
        processor->setSongMode (true);
        processor->setProjectBpm (120.0);
        // Prepared at 48 kHz whichever rate is exported; the file's rate is set in the request.
        processor->prepareToPlay (48000.0, 512);
        processor->recompilePlayback();

        publishWorkingStrips (engine, 32);
        engine.getMasterChain().tree = tulo::bench::twoEffectChain (1);
        engine.getMasterChain().rebuildFromTree();
    }

    ~ThreeMinuteSong()
    {
        processor.reset();
        home.deleteRecursively();
    }

    juce::File home;
    std::unique_ptr<PluginProcessor> processor;
};

void songExportThreeMinutes (benchmark::State& state)
{
    // Declared before the song so that JUCE's message framework is up before the processor is
    // built and goes down after it is destroyed.
    const juce::ScopedJuceInitialiser_GUI framework;
    ThreeMinuteSong song;
    tulo::project::RenderRequest request;
    request.outputRate = static_cast<double> (state.range (0));
    request.bitDepth = 24;
    request.lengthSamples = tulo::project::projectLengthSamples (*song.processor);
    request.blockSize = song.processor->getPreparedBlockSize();
    request.songMode = true;
    request.file = song.home.getChildFile ("song.wav");

    double audioSeconds = 0.0, cpuSeconds = 0.0, wallSeconds = 0.0;
    for (auto _ : state)
    {
        // Runs before both clocks are read, so the counters leave it out, though the benchmark's
        // own time includes it.
        song.processor->prepareOfflineRender();
        const auto cpuStart = tulo::bench::processCpuSeconds();
        const auto wallStart = tulo::bench::wallSeconds();
        const auto outcome = tulo::project::renderProjectOffline (*song.processor, request, nullptr, {});
        cpuSeconds += tulo::bench::processCpuSeconds() - cpuStart;
        wallSeconds += tulo::bench::wallSeconds() - wallStart;
        if (! outcome.ok)
        {
            state.SkipWithError (outcome.message.toRawUTF8());
            return;
        }
        // Uses the length the render reports, not the requested one: 7,938,000 frames at 44.1 kHz
        // would count as 180 s.
        audioSeconds += static_cast<double> (outcome.lengthFrames) / request.outputRate;
    }
    const auto iterations = static_cast<double> (state.iterations());
    state.counters["song_seconds"] = audioSeconds / iterations;
    state.counters["cpu_seconds"] = cpuSeconds / iterations;
    state.counters["wall_seconds"] = wallSeconds / iterations;
    state.counters["x_realtime_cpu"] = audioSeconds / cpuSeconds;
    state.counters["x_realtime_wall"] = audioSeconds / wallSeconds;
    constexpr double aim = 300.0;
    // The larger of the two times decides: CPU when several threads work at once, wall clock when
    // the render waits. At an aim of 300, a 180 s song may take at most 0.6 s by either.
    state.counters["ratio_to_aim"] = audioSeconds / juce::jmax (cpuSeconds, wallSeconds) / aim;
    tulo::bench::reportAim (state, aim, audioSeconds / juce::jmax (cpuSeconds, wallSeconds) >= aim);
}

void renderSong (benchmark::State& state, bool chains, bool stems, bool atEngineRate)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    Song song (chains);
    // The engine's rate is read from the fixture, whose constructor has already called
    // prepareToPlay.
    const auto rate = atEngineRate ? song.processor->getAudioEngine().getSampleRate() : 44100.0;
    const auto request = song.request (rate, stems);

    double frames = 0.0;
    for (auto _ : state)
    {
        // Inside the timed loop, so this preparation counts towards the reported fraction.
        song.processor->prepareOfflineRender();
        const auto outcome = tulo::project::renderProjectOffline (*song.processor, request, nullptr, {});
        if (! outcome.ok)
        {
            state.SkipWithError (outcome.message.toRawUTF8());
            break;
        }
        // Overwritten, not summed, because the report takes the frames of a single iteration.
        frames = static_cast<double> (outcome.lengthFrames);
    }
    tulo::bench::reportRealTimeFraction (state, frames, rate);
}

// The flags are chains, stems and engine rate, in that order.
void songMixdown (benchmark::State& state) { renderSong (state, true, false, false); }
void songStems (benchmark::State& state) { renderSong (state, true, true, false); }
void songVoicesAndStripsAtEngineRate (benchmark::State& state) { renderSong (state, false, false, true); }
} // namespace

// Each Arg reaches the function as state.range (0), the output rate. The iterations are fixed at
// three, while the benchmarks below repeat until they have run for at least 2 s.
BENCHMARK (songExportThreeMinutes)->ArgName ("rate")->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (songMixdown)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (songStems)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (songVoicesAndStripsAtEngineRate)->Unit (benchmark::kMillisecond)->MinTime (2.0);
