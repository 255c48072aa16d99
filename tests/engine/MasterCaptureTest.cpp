#include "engine/MasterCapture.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using tulo::MasterCapture;

namespace
{
/** A bus whose left side counts up from `first` and whose right side counts down from it. */
void fillRamp (juce::AudioBuffer<float>& bus, int first)
{
    for (int i = 0; i < bus.getNumSamples(); ++i)
    {
        bus.setSample (0, i, static_cast<float> (first + i));
        if (bus.getNumChannels() > 1)
            bus.setSample (1, i, -static_cast<float> (first + i));
    }
}
} // namespace

TEST (MasterCapture, MonoBusFeedsBothSidesAndInvertFlipsPolarity)
{
    MasterCapture capture;
    capture.allocate();
    capture.arm();

    juce::AudioBuffer<float> mono (1, 8);
    fillRamp (mono, 1);
    capture.write (mono, 8, true, true);

    juce::AudioBuffer<float> out (2, 8);
    ASSERT_EQ (capture.readInto (out), 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (out.getSample (0, i), -static_cast<float> (1 + i)) << i;
        EXPECT_EQ (out.getSample (1, i), -static_cast<float> (1 + i)) << i;
    }
    EXPECT_EQ (capture.getCapturedFrames(), 8);
}

TEST (MasterCapture, ABlockThatDoesNotFitIsDroppedWhole)
{
    MasterCapture capture;
    capture.allocate();
    capture.arm();

    constexpr int block = 1000;
    juce::AudioBuffer<float> bus (2, block);
    fillRamp (bus, 0);
    const auto fitting = (MasterCapture::capacityFrames - 1) / block;
    for (int i = 0; i < fitting + 1; ++i)
        capture.write (bus, block, true, false);

    EXPECT_EQ (capture.getCapturedFrames(), static_cast<std::int64_t> (fitting) * block);
    EXPECT_EQ (capture.getDroppedFrames(), block);
    EXPECT_EQ (capture.getNumReady(), fitting * block);
}

TEST (MasterCapture, WritingARunningCaptureNeitherAllocatesNorLocks)
{
    MasterCapture capture;
    capture.allocate();
    capture.arm();
    juce::AudioBuffer<float> bus (2, 256);
    fillRamp (bus, 0); // every sample but the first pair beyond full scale: each one counted

    const tulo::test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        capture.write (bus, 256, true, false, 7);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (capture.getCapturedFrames(), 100 * 256);
    EXPECT_EQ (capture.getLimitedSamples(), 100 * (7 + 2 * 255));
}

// What clipped on its way out counts for the blocks the file gets, and only for those: not
// while armed, not for a dropped block, and from nothing again at the next arm.
TEST (MasterCapture, CountsTheClippedSamplesOfTheBlocksItKeeps)
{
    MasterCapture capture;
    capture.allocate();
    capture.arm();

    juce::AudioBuffer<float> bus (2, 4);
    const float left[] { 0.5f, 1.0f, 0.99999994f, -0.25f };
    const float right[] { -1.0f, -0.99999994f, 2.0f, 0.0f };
    bus.copyFrom (0, 0, left, 4);
    bus.copyFrom (1, 0, right, 4);

    capture.write (bus, 4, false, false, 5); // armed, the beat not playing yet
    EXPECT_EQ (capture.getLimitedSamples(), 0);
    capture.write (bus, 4, true, true, 5); // polarity flipped: the same magnitudes
    EXPECT_EQ (capture.getLimitedSamples(), 5 + 3);
    juce::AudioBuffer<float> quiet (2, 4);
    quiet.clear();
    capture.write (quiet, 4, true, false, 0);
    EXPECT_EQ (capture.getLimitedSamples(), 5 + 3);

    juce::AudioBuffer<float> big (2, MasterCapture::capacityFrames);
    big.clear();
    capture.write (big, big.getNumSamples(), true, false, 9); // no room: dropped
    EXPECT_EQ (capture.getDroppedFrames(), big.getNumSamples());
    EXPECT_EQ (capture.getLimitedSamples(), 5 + 3);

    capture.write (bus, 4, false, false, 0);
    ASSERT_EQ (capture.getState(), MasterCapture::finished);
    capture.arm();
    EXPECT_EQ (capture.getLimitedSamples(), 0);
}

TEST (MasterCaptureConcurrency, WriterSeesEveryFrameInOrderWhileTheRenderWrites)
{
    constexpr int block = 64;
    constexpr int blocks = 4000;
    MasterCapture capture;
    capture.allocate();
    capture.arm();
    std::atomic<bool> renderDone { false };

    // The render writes blocks as an audio thread would, never waiting for the reader.
    std::thread render ([&]
                        {
                            juce::AudioBuffer<float> bus (2, block);
                            for (int b = 0; b < blocks; ++b)
                            {
                                fillRamp (bus, b * block);
                                capture.write (bus, block, true, false);
                                if (b % 16 == 0)
                                    std::this_thread::yield();
                            }
                            capture.write (bus, block, false, false);
                            renderDone = true; });

    juce::AudioBuffer<float> out (2, 97);
    std::int64_t read = 0;
    bool inOrder = true;
    float last = -1.0f;
    while (true)
    {
        const auto finished = renderDone.load();
        const auto got = capture.readInto (out);
        for (int i = 0; i < got; ++i)
        {
            const auto left = out.getSample (0, i);
            // Dropped blocks leave gaps, but what arrives arrives whole and in order.
            if (left <= last || out.getSample (1, i) != -left)
                inOrder = false;
            last = left;
        }
        read += got;
        if (got == 0)
        {
            if (finished)
                break;
            std::this_thread::yield();
        }
    }
    render.join();

    EXPECT_TRUE (inOrder);
    EXPECT_EQ (capture.getState(), MasterCapture::finished);
    EXPECT_EQ (read, capture.getCapturedFrames());
    EXPECT_EQ (read + capture.getDroppedFrames(), static_cast<std::int64_t> (block) * blocks);
}
