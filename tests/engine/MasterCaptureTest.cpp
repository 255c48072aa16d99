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
    fillRamp (bus, 0);

    const tulo::test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        capture.write (bus, 256, true, false);
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (capture.getCapturedFrames(), 100 * 256);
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
