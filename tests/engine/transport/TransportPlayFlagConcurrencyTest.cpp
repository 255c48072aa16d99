#include "engine/transport/HostTransportSource.h"
#include "engine/transport/InternalTransportSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
using tulo::TransportSnapshot;

/** How one source is started at a position and stopped, the way its writer does it. */
struct SourceCase
{
    const char* name;
    std::function<void (double position)> start;
    std::function<void (double position)> stop;
    std::function<TransportSnapshot()> read;
};

void waitFor (const std::atomic<int>& counter, int value)
{
    while (counter.load (std::memory_order_acquire) != value)
        std::this_thread::yield();
}

// One thread starts the transport at a new position and stops it again, over and over; the
// other reads the flag and then the position, as the audio thread and the grid do. Every start
// it sees must come with the position written before that start, and with whatever else the
// starting thread wrote before it (`published`, a plain value: without the release and acquire
// on the flag the thread sanitizer reports the two accesses as a race).
void expectStartsPublishTheirPosition (const SourceCase& source)
{
    constexpr int starts = 2000;
    int published = 0;
    std::atomic<int> started { 0 }, stopped { 0 };
    int wrongPositions = 0, wrongValues = 0, firstWrong = -1;

    std::thread reader ([&]
                        {
                            for (int k = 1; k <= starts; ++k)
                            {
                                auto seen = source.read();
                                while (! seen.playing)
                                {
                                    std::this_thread::yield();
                                    seen = source.read();
                                }
                                if (seen.positionQuarterNotes != static_cast<double> (k))
                                    ++wrongPositions, firstWrong = firstWrong < 0 ? k : firstWrong;
                                if (published != k)
                                    ++wrongValues;
                                started.store (k, std::memory_order_release);

                                while (source.read().playing)
                                    std::this_thread::yield();
                                stopped.store (k, std::memory_order_release);
                            } });

    for (int k = 1; k <= starts; ++k)
    {
        published = k;
        source.start (static_cast<double> (k));
        waitFor (started, k);
        source.stop (static_cast<double> (k) + 0.5);
        waitFor (stopped, k);
    }
    reader.join();

    EXPECT_EQ (wrongPositions, 0) << source.name << ": first at start " << firstWrong;
    EXPECT_EQ (wrongValues, 0) << source.name;
}

juce::AudioPlayHead::PositionInfo playHeadAt (double position, bool playing)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setPpqPosition (position);
    info.setBpm (120.0);
    info.setIsPlaying (playing);
    return info;
}
} // namespace

TEST (TransportPlayFlagConcurrency, AStartSeenByAnotherThreadCarriesItsPosition)
{
    tulo::InternalTransportSource internal;
    tulo::HostTransportSource host;

    const SourceCase cases[] = {
        // As run/stop, a count-in or a song start do it: the position first, then the flag.
        { "internal transport",
          [&internal] (double position)
          {
              internal.positionQuarterNotes.store (position);
              internal.playing.store (true);
          },
          [&internal] (double position)
          {
              internal.playing.store (false);
              internal.positionQuarterNotes.store (position);
          },
          [&internal]
          { return internal.snapshot(); } },
        // The host's play head, handed in before every block.
        { "host play head",
          [&host] (double position)
          { host.setFromPlayHead (playHeadAt (position, true)); },
          [&host] (double position)
          { host.setFromPlayHead (playHeadAt (position, false)); },
          [&host]
          { return host.snapshot(); } },
    };

    for (const auto& source : cases)
        expectStartsPublishTheirPosition (source);
}
