/*
 * Checks how a transport turns sample counts into a musical position in quarter notes. The tests
 * set the flag, tempo and meter directly on the source, move it with advance() or shiftPosition(),
 * and read the outcome through snapshot(). The last test moves one source from two threads at
 * once.
 */
#include "engine/transport/InternalTransportSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using tulo::InternalTransportSource;

TEST (InternalTransportSource, AdvancesByTempoWhilePlaying)
{
    InternalTransportSource transport;
    EXPECT_EQ (transport.snapshot().bpm, 90.0);

    transport.playing = true;
    // 26040 samples at 26040 Hz last one second, which is 1.5 quarter notes at 90 bpm. The half
    // second at 120 bpm below adds 1.0 and leaves what was already counted alone.
    transport.advance (26040, 26040.0);
    EXPECT_DOUBLE_EQ (transport.snapshot().positionQuarterNotes, 1.5);

    transport.bpm = 120.0;
    transport.advance (13020, 26040.0);
    EXPECT_DOUBLE_EQ (transport.snapshot().positionQuarterNotes, 2.5);
}

TEST (InternalTransportSource, StoppedEmptyOrRatelessBlocksDoNotMove)
{
    InternalTransportSource transport;
    transport.advance (26040, 26040.0);
    EXPECT_EQ (transport.snapshot().positionQuarterNotes, 0.0);

    transport.playing = true;
    transport.advance (0, 26040.0);
    transport.advance (-5, 26040.0);
    transport.advance (512, 0.0);
    EXPECT_EQ (transport.snapshot().positionQuarterNotes, 0.0);
}

TEST (InternalTransportSource, SnapshotCarriesEveryValue)
{
    InternalTransportSource transport;
    transport.playing = true;
    transport.bpm = 133.0;
    transport.numerator = 7;
    transport.denominator = 8;
    EXPECT_DOUBLE_EQ (transport.shiftPosition (3.25), 3.25);

    const auto snap = transport.snapshot();
    EXPECT_TRUE (snap.playing);
    EXPECT_EQ (snap.bpm, 133.0);
    EXPECT_EQ (snap.numerator, 7);
    EXPECT_EQ (snap.denominator, 8);
    EXPECT_EQ (snap.positionQuarterNotes, 3.25);
    EXPECT_DOUBLE_EQ (transport.shiftPosition (-1.0), 2.25);
}

TEST (InternalTransportSourceConcurrency, ShiftsAndAdvancesThatRaceAreAllKept)
{
    InternalTransportSource transport;
    transport.playing = true;
    constexpr int blocks = 200000;
    constexpr int shifts = 200000;

    // Holds both threads back until both exist, so that their loops overlap instead of running one
    // after the other.
    std::atomic<bool> go { false };
    const auto waitForGo = [&go]
    {
        while (! go.load())
            std::this_thread::yield();
    };
    const auto audioThread = [&]
    {
        waitForGo();
        for (int i = 0; i < blocks; ++i)
            transport.advance (26040, 26040.0); // 1.5 quarter notes a block
    };
    const auto messageThread = [&]
    {
        waitForGo();
        for (int i = 0; i < shifts; ++i)
            transport.shiftPosition (0.25);
    };
    std::thread audio (audioThread);
    std::thread message (messageThread);
    go = true;
    audio.join();
    message.join();

    // Every partial sum is a multiple of 0.25 and exact in a double, so the order of the additions
    // can't matter and a single lost update would miss 350000.
    EXPECT_EQ (transport.snapshot().positionQuarterNotes, blocks * 1.5 + shifts * 0.25);
}
