/*
 * Checks that scheduling a block never allocates memory, since the audio thread must not wait for
 * the heap. Each test builds and compiles its project first, schedules one block, and only then
 * opens a counting scope around thousands of further blocks with loops, stops and a song seek. The
 * number of queued records is checked as well, because a scheduler that played nothing would pass
 * the allocation check.
 */
#include "SequenceProject.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace tulo::test;
using tulo::SequencerScheduler;
namespace ids = tulo::ids;

namespace
{
void fillSegment (SequenceProject& project, int segment, int bars)
{
    project.segment (segment, bars);
    // For one bar the hits lie 15 ticks apart (0 to 945), for two bars 30 apart (0 to 1890); gates
    // of 120 to 561 ticks keep many notes held at once.
    for (int i = 0; i < 64; ++i)
        project.addEvent (segment, i % 32, i * 240 * bars / 16, 120 + i * 7, 0.8f, static_cast<float> (i % 5));
}

// Plays a transport that loops back every few bars, as a host loop would, and stops once.
std::int64_t playBlocks (SequencerScheduler& scheduler, int blocks)
{
    std::int64_t queued = 0;
    for (int block = 0; block < blocks; ++block)
    {
        const auto ppq = std::fmod (block * 2.0 * blockSize / engineRate, 24.0);
        // Every 700th block is a stopped one: 3000 blocks have four, at 699, 1399, 2099 and 2799,
        // so ending held notes and starting again are measured too.
        queued += scheduler.scheduleBlock (block % 700 != 699, ppq, 120.0, blockSize, engineRate);
    }
    return queued;
}
} // namespace

TEST (SequencerSchedulerRealTime, LoopingSegmentSchedulesWithoutAllocating)
{
    SequenceProject project;
    fillSegment (project, 1, 2);
    SequencerScheduler scheduler;
    scheduler.compileSegment (project.sequencer.getSegment (1), 960, true);
    // This block runs ahead of the counter, so the first one after the compile is not measured.
    scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, engineRate);

    std::int64_t queued = 0;
    {
        AllocationCounter counter;
        queued = playBlocks (scheduler, 3000);
        EXPECT_EQ (counter.allocations(), 0u);
    }
    EXPECT_GT (queued, 1000);
}

TEST (SequencerSchedulerRealTime, SongWithMixesAndSeeksSchedulesWithoutAllocating)
{
    SequenceProject project;
    fillSegment (project, 1, 1);
    fillSegment (project, 2, 2);

    juce::ValueTree mix (ids::mix);
    mix.setProperty (ids::mixId, 1, nullptr);
    juce::ValueTree (project.mixes.getMixesTree()).appendChild (mix, nullptr);

    for (int i = 0; i < 6; ++i)
    {
        tulo::SongStep step;
        step.segmentRef = 1 + i % 2;
        step.repeatCount = 1 + i % 3;
        step.bpmOverride = 80.0 + 20.0 * i;
        if (i % 2 == 0)
            step.mixRef = 1;
        project.addStep (0, step);
    }
    juce::ValueTree (project.song (0).getSongTree()).setProperty (ids::songLoop, true, nullptr);

    SequencerScheduler scheduler;
    project.compileSong (scheduler, 0);
    scheduler.scheduleBlock (true, 0.0, 120.0, blockSize, engineRate);
    // Looked up before the counting scope; the seek request itself is inside it.
    const auto seekTo = scheduler.stepStartTick (3);

    std::int64_t queued = 0;
    {
        AllocationCounter counter;
        queued = playBlocks (scheduler, 1500);
        scheduler.requestSongSeek (seekTo);
        queued += playBlocks (scheduler, 1500);
        EXPECT_EQ (counter.allocations(), 0u);
    }
    EXPECT_GT (queued, 1000);
}
