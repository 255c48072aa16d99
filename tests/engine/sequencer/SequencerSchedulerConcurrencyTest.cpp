#include "SequenceProject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tulo::test;
using tulo::SequencerScheduler;

// The audio thread plays block after block while the message thread recompiles. Every
// block must play one whole playback: all its note starts carry the same compile number and
// the number of starts a playback puts in a block, and the compile numbers never go back.
TEST (SequencerSchedulerConcurrency, BlocksNeverSeeATornOrStalePlayback)
{
    SequenceProject project;
    auto& segment = project.segment (1, 1);

    // A hit every 8 ticks; each compile stamps its number on every event's pitch.
    constexpr int spacing = 8;
    for (int tick = 0; tick < 3840; tick += spacing)
        project.addEvent (1, (tick / spacing) % 32, tick);

    const auto stamp = [&segment] (int number)
    {
        for (auto event : segment.getEventsTree())
            event.setProperty (tulo::ids::pitchOffset, static_cast<double> (number), nullptr);
    };

    SequencerScheduler scheduler;
    stamp (0);
    scheduler.compileSegment (segment, 960, false);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<int> faults { 0 };
    std::atomic<int> playbacksTaken { 0 }; // blocks that took a newer compile than the one before

    std::thread audio ([&]
                       {
        float highest = 0.0f;
        for (int block = 0; ! stop.load (std::memory_order_relaxed); ++block)
        {
            const auto ppq = std::fmod (block * 2.0 * blockSize / engineRate, 4.0);
            const auto count = scheduler.scheduleBlock (true, ppq, 120.0, blockSize, engineRate);

            int starts = 0;
            float number = -1.0f;
            for (const auto& trigger : scheduler.getTriggers().first (static_cast<std::size_t> (count)))
            {
                if (! trigger.isNoteOn)
                    continue;
                if (starts++ > 0 && trigger.pitchOffset != number)
                    faults.fetch_add (1);
                number = trigger.pitchOffset;
            }

            // 37.7 ticks per block: four or five hits of a whole playback.
            if (starts < 4 || starts > 5)
                faults.fetch_add (1);
            if (number < highest)
                faults.fetch_add (1);
            if (number > highest)
                playbacksTaken.fetch_add (1);
            highest = std::max (highest, number);
            blocks.fetch_add (1);
        } });

    // The audio thread is playing before the first recompile...
    while (blocks.load() == 0)
        std::this_thread::yield();

    // ...and the recompiles go on until it has taken a good number of them while they came,
    // however the two threads happen to be scheduled.
    constexpr int minimumTaken = 200;
    constexpr int maximumCompiles = 1000000;
    int published = 0;
    int number = 0;
    while (++number <= 3000 || (playbacksTaken.load() < minimumTaken && number <= maximumCompiles))
    {
        stamp (number);
        scheduler.compileSegment (segment, 960, false);
        scheduler.retryPendingCompile();
        if (! scheduler.hasPendingCompile())
            ++published;
        if (number % 50 == 0)
            std::this_thread::yield();
    }

    --number;
    EXPECT_GE (playbacksTaken.load(), minimumTaken);

    // Let the audio thread take the last compile, then stop it.
    while (scheduler.hasPendingCompile())
    {
        scheduler.retryPendingCompile();
        std::this_thread::yield();
    }
    const auto target = blocks.load() + 10;
    while (blocks.load() < target)
        std::this_thread::yield();

    stop.store (true);
    audio.join();

    EXPECT_EQ (faults.load(), 0);
    EXPECT_GT (published, 0);
    EXPECT_EQ (scheduler.getCurrentPlayback()->events[0].pitchOffset, static_cast<float> (number));
}
