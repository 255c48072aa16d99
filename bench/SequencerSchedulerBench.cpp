/*
 * Measures what scheduling one audio block costs, as a share of the time the block lasts, for a
 * long looping segment and for a song. Both benchmarks fill their models on a bare project tree
 * and compile them once before the loop, so the timings hold the scheduleBlock calls alone. The
 * segment benchmark moves its position on from block to block, while the song benchmark passes the
 * same position each time.
 */
#include "RealTime.h"

#include "engine/sequencer/SequencerScheduler.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"

#include <cmath>

namespace
{
constexpr double rate = 26040.0;
constexpr int blockSize = 512;

// Sets the segment's length and spreads the events evenly over it, cycling through 32 pads. The
// ids come from the sequencer's shared counter, so they stay distinct when several segments are
// filled.
void addEvents (tulo::SequencerModel& sequencer, int segment, int bars, int count)
{
    auto& model = sequencer.getSegment (segment);
    // A copied ValueTree refers to the same underlying data, so setting the property on the
    // temporary changes the model's own tree.
    juce::ValueTree (model.getTree()).setProperty (tulo::ids::lengthBars, bars, nullptr);
    const auto length = bars * 3840;

    for (int i = 0; i < count; ++i)
    {
        tulo::SequencerEvent event;
        event.eventPad = i % 32;
        // Multiplied in 64 bits before dividing: event 512 of 1,024 over 99 bars lands on 512 *
        // 380,160 / 1,024 = 190,080. As i stays below count, every tick falls inside the segment.
        event.tick = static_cast<int> (static_cast<long long> (i) * length / count);
        event.gateLength = 240 + (i % 8) * 60;
        event.eventId = sequencer.nextEventId++;
        model.addEvent (event);
    }
}
} // namespace

// One block of the longest segment the machine holds: 99 bars carrying the 1,024 events a
// compiled segment can hold, played at 120 BPM and looping.
static void scheduleLongSegmentBlock (benchmark::State& state)
{
    juce::ValueTree root (tulo::ids::projectState);
    tulo::SequencerModel sequencer (root);
    addEvents (sequencer, 1, 99, 1024);

    tulo::SequencerScheduler scheduler;
    scheduler.compileSegment (sequencer.getSegment (1), 960, false);

    // 120 BPM is two quarters a second, so a block of 512 samples advances about 0.039 quarters.
    const auto quartersPerBlock = 2.0 * blockSize / rate;
    double ppq = 0.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (scheduler.scheduleBlock (true, ppq, 120.0, blockSize, rate));
        // Wraps after 3,168 quarters, exactly eight passes of the 396-quarter segment, so the wrap
        // keeps the place within the loop.
        ppq = std::fmod (ppq + quartersPerBlock, 99.0 * 4.0 * 8.0);
    }

    tulo::bench::reportRealTimeFraction (state, blockSize, rate);
}
BENCHMARK (scheduleLongSegmentBlock);

// One block of a looping 20-step song with stored mixes and a tempo per step.
static void scheduleSongBlock (benchmark::State& state)
{
    juce::ValueTree root (tulo::ids::projectState);
    tulo::SequencerModel sequencer (root);
    tulo::SongModel songs (root);
    tulo::MixesModel mixes (root);

    for (int segment = 1; segment <= 4; ++segment)
        addEvents (sequencer, segment, segment, 64 * segment);

    // The mix has to exist before the song is compiled, since steps refer to it by id 1.
    juce::ValueTree mix (tulo::ids::mix);
    mix.setProperty (tulo::ids::mixId, 1, nullptr);
    juce::ValueTree (mixes.getMixesTree()).appendChild (mix, nullptr);

    auto& song = songs.getOrCreateSong (0);
    juce::ValueTree (song.getSongTree()).setProperty (tulo::ids::songLoop, true, nullptr);
    for (int i = 0; i < 20; ++i)
    {
        tulo::SongStep step;
        // Segments 1 and 3 get a repeat count of 1, segments 2 and 4 a count of 2. Tempos climb
        // from 70 to 203 BPM, and seven of the 20 steps name the mix.
        step.segmentRef = 1 + i % 4;
        step.repeatCount = 1 + i % 2;
        step.bpmOverride = 70.0 + 7.0 * i;
        if (i % 3 == 0)
            step.mixRef = 1;
        step.stepId = songs.nextStepId++;
        song.insertStep (song.stepCount(), step);
    }

    tulo::SequencerScheduler scheduler;
    scheduler.compileSong (song, song.getSongTree(), sequencer, mixes, 960, 120.0);

    for (auto _ : state)
        benchmark::DoNotOptimize (scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, rate));

    tulo::bench::reportRealTimeFraction (state, blockSize, rate);
}
BENCHMARK (scheduleSongBlock);
