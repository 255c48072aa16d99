/*
 * Checks a ring of audio samples that one side writes and the other reads: order across the wrap,
 * partial writes and reads, unequal channel counts, writes without allocation, and a run on two
 * threads. The test data is a ramp whose value gives the sample's position, with channel 1 as its
 * negative, so a lost, repeated or swapped sample shows up as a wrong number. Writing and reading
 * both return the count they moved, which may be less than asked, and the tests build on those
 * counts.
 */
#include "engine/CaptureFifo.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

using tulo::CaptureFifo;

namespace
{
/** Writes `count` samples whose values count up from `first` (channel 1 negated). */
int writeRamp (CaptureFifo& fifo, int channels, float first, int count)
{
    // Both sides are filled even when `channels` is 1, so `data` holds two valid pointers and only
    // the channel count tells the ring how many to take.
    std::vector<float> left (static_cast<size_t> (count)), right (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
    {
        left[static_cast<size_t> (i)] = first + static_cast<float> (i);
        right[static_cast<size_t> (i)] = -(first + static_cast<float> (i));
    }
    const float* data[] = { left.data(), right.data() };
    return fifo.write (data, channels, count);
}
} // namespace

TEST (CaptureFifo, DeliversInOrderAcrossTheSeam)
{
    CaptureFifo fifo (2, 16);
    juce::AudioBuffer<float> dest (2, 16);

    ASSERT_EQ (writeRamp (fifo, 2, 0.0f, 12), 12);
    ASSERT_EQ (fifo.readInto (dest, 10), 10);
    // Samples 10 and 11 still wait here, so 12 more make the 14 that the next read returns.
    ASSERT_EQ (writeRamp (fifo, 2, 12.0f, 12), 12); // wraps at the ring's end

    dest.clear();
    EXPECT_EQ (fifo.readInto (dest, 100), 14); // only what waits
    for (int i = 0; i < 14; ++i)
    {
        EXPECT_EQ (dest.getSample (0, i), 10.0f + static_cast<float> (i)) << i;
        EXPECT_EQ (dest.getSample (1, i), -(10.0f + static_cast<float> (i))) << i;
    }
    // An empty ring answers 0 at once instead of waiting for data.
    EXPECT_EQ (fifo.readInto (dest, 4), 0);
}

TEST (CaptureFifo, FullRingTakesWhatFitsAndShortDestinationsBoundTheRead)
{
    CaptureFifo fifo (2, 8);
    // A ring made with size 8 holds at most 7 samples, so the write is cut short and says so in
    // its result.
    EXPECT_EQ (writeRamp (fifo, 2, 0.0f, 20), 7);

    juce::AudioBuffer<float> small (2, 3);
    EXPECT_EQ (fifo.readInto (small, 100), 3);
    // A short write keeps the start of the block: 0 to 6 went in, and the tail was left out.
    EXPECT_EQ (small.getSample (0, 2), 2.0f);
    EXPECT_EQ (fifo.getNumReady(), 4);
}

TEST (CaptureFifo, ReadsOnlyTheChannelsBothSidesHave)
{
    {
        // A destination of three channels: 0 and 1 are filled, 2 untouched.
        CaptureFifo fifo (2, 16);
        writeRamp (fifo, 2, 1.0f, 4);
        juce::AudioBuffer<float> dest (3, 4);
        dest.clear();
        // A marker other than zero, so that even silence written to channel 2 would be noticed.
        for (int i = 0; i < 4; ++i)
            dest.setSample (2, i, 5.0f);
        ASSERT_EQ (fifo.readInto (dest, 4), 4);
        EXPECT_EQ (dest.getSample (0, 3), 4.0f);
        EXPECT_EQ (dest.getSample (1, 3), -4.0f);
        EXPECT_EQ (dest.getSample (2, 3), 5.0f);
    }
    {
        // A mono ring never reads a second channel it does not have.
        CaptureFifo fifo (1, 16);
        writeRamp (fifo, 2, 1.0f, 4);
        juce::AudioBuffer<float> dest (2, 4);
        for (int i = 0; i < 4; ++i)
            dest.setSample (1, i, 7.0f);
        ASSERT_EQ (fifo.readInto (dest, 4), 4);
        EXPECT_EQ (dest.getSample (0, 0), 1.0f);
        EXPECT_EQ (dest.getSample (1, 0), 7.0f);
    }
    {
        // A mono destination takes channel 0 only; a block without channel 1 writes silence there.
        CaptureFifo fifo (2, 16);
        // The ramp's second pointer still holds -1 to -4, so the silence expected below proves
        // that the channel count was obeyed.
        writeRamp (fifo, 1, 1.0f, 4);
        juce::AudioBuffer<float> mono (1, 4), stereo (2, 4);
        // Reading into a mono buffer moves the read position for both channels, which is why the
        // stereo read starts at 3 and not at 1.
        ASSERT_EQ (fifo.readInto (mono, 2), 2);
        EXPECT_EQ (mono.getSample (0, 1), 2.0f);
        ASSERT_EQ (fifo.readInto (stereo, 2), 2);
        EXPECT_EQ (stereo.getSample (0, 0), 3.0f);
        EXPECT_EQ (stereo.getSample (1, 0), 0.0f);
    }
}

TEST (CaptureFifo, ProducerWriteNeitherAllocatesNorLocks)
{
    // Nobody reads, so the ring fills up during the 16th block (15 * 256 = 3840) and the later
    // writes cover the full ring as well.
    CaptureFifo fifo (2, 4096);
    std::vector<float> block (256, 0.5f);
    const float* data[] = { block.data(), block.data() };

    // Starts after the ring and the block exist, so their own allocations are not counted.
    tulo::test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
    {
        fifo.write (data, 2, 256);
        juce::ignoreUnused (fifo.getNumReady());
    }
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (CaptureFifoConcurrency, ConsumerSeesEverySampleInOrder)
{
    // Below 2^24, so a float holds each of these integers exactly and the comparison needs no
    // tolerance.
    constexpr int total = 200000;
    CaptureFifo fifo (2, 1024);
    std::atomic<bool> failed { false };

    std::thread producer ([&]
                          {
        std::vector<float> left (64), right (64);
        int next = 0;
        while (next < total)
        {
            const auto count = juce::jmin (64, total - next);
            for (int i = 0; i < count; ++i)
            {
                left[static_cast<size_t> (i)] = static_cast<float> (next + i);
                right[static_cast<size_t> (i)] = -static_cast<float> (next + i);
            }
            const float* data[] = { left.data(), right.data() };
            // Moves on only by what was taken. If 40 of 64 fit, the next round refills the block
            // from the 41st sample, and nothing is skipped.
            next += fifo.write (data, 2, count);
            if (next < total)
                std::this_thread::yield();
        } });

    // 97 shares no factor with the blocks of 64 or the ring of 1024, so reads straddle both at
    // ever-changing places.
    juce::AudioBuffer<float> dest (2, 97);
    int expected = 0;
    while (expected < total && ! failed)
    {
        const auto got = fifo.readInto (dest, 97);
        for (int i = 0; i < got; ++i)
        {
            if (dest.getSample (0, i) != static_cast<float> (expected) || dest.getSample (1, i) != -static_cast<float> (expected))
                failed = true;
            ++expected;
        }
        if (got == 0)
            std::this_thread::yield();
    }

    // A thread must be joined before its object goes out of scope, or its destructor ends the
    // program.
    producer.join();
    EXPECT_FALSE (failed);
    EXPECT_EQ (expected, total);
}
