/*
 * Checks the delays worked out from a plan of pad and group latencies, then the audio those delays
 * produce. A plan goes in first through plan(), and delayPad then uses the delay stored for that
 * pad, while delayPadBy is given its delay directly. The delay line keeps its content between
 * calls, so the order of blocks matters.
 */
#include "engine/mix/LatencyCompensator.h"

#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

using tulo::LatencyCompensator;

namespace
{
// Tables start zeroed: no latency anywhere and group 0, which stands for no group.
struct Plan
{
    LatencyCompensator::PadTable padLatency {};
    LatencyCompensator::GroupTable groupLatency {};
    LatencyCompensator::PadTable padGroup {};
};

// The channels carry opposite signs, so swapped or copied channels show up in the sample values.
juce::AudioBuffer<float> impulseBlock (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, -1.0f);
    return buffer;
}
} // namespace

TEST (LatencyCompensator, AlignsPadsWithinGroupsAndGroupsWithEachOther)
{
    LatencyCompensator compensator;
    compensator.prepare (26040.0, 256);

    // Pad 0 waits 256 for pad 1 in group 1. Group 1 is then 256 late and group 2 is 100 late
    // through its own chain, so group 2 waits the remaining 156.
    Plan plan;
    plan.padGroup[0] = 1;
    plan.padGroup[1] = 1;
    plan.padLatency[1] = 256;
    plan.padGroup[2] = 2;
    plan.groupLatency[1] = 100; // group 2's own chain
    compensator.plan (plan.padLatency, plan.groupLatency, plan.padGroup);

    EXPECT_EQ (compensator.getPadCompensation (0), 256);
    EXPECT_EQ (compensator.getPadCompensation (1), 0);
    EXPECT_EQ (compensator.getPadCompensation (2), 0);
    EXPECT_EQ (compensator.getGroupCompensation (1), 0);
    EXPECT_EQ (compensator.getGroupCompensation (2), 156);
    EXPECT_TRUE (compensator.isActive());

    // A pad reported with no group keeps the one it had.
    plan.padGroup[1] = 0;
    // Pad 0 would now have to wait 10000 samples, so its delay stops at the longest one allowed.
    plan.padLatency[1] = 10000;
    compensator.plan (plan.padLatency, plan.groupLatency, plan.padGroup);
    EXPECT_EQ (compensator.getGroupOfPad (1), 1);
    EXPECT_EQ (compensator.getPadCompensation (0), LatencyCompensator::maxDelaySamples);
}

TEST (LatencyCompensator, ADelayedPadArrivesLateAndAChangedDelayStartsFromSilence)
{
    LatencyCompensator compensator;
    compensator.prepare (26040.0, 256);

    juce::AudioBuffer<float> line;
    int current = 0;

    // 64 samples late, carried across blocks.
    auto first = impulseBlock (256);
    first.setSample (0, 250, 0.5f);
    compensator.delayStrip (line, current, 64, first, 256); // an unsized line does nothing
    EXPECT_EQ (first.getSample (0, 0), 1.0f);

    Plan plan;
    plan.padGroup[0] = plan.padGroup[1] = 1;
    // Pad 1 is never fed; its 64 samples of latency only make pad 0 wait.
    plan.padLatency[1] = 64;
    compensator.plan (plan.padLatency, plan.groupLatency, plan.padGroup);

    auto block = impulseBlock (256);
    block.setSample (0, 250, 0.5f);
    compensator.delayPad (0, block, 256);
    EXPECT_EQ (tulo::test::firstAbove (block.getReadPointer (0), 256, 0.1f), 64);
    EXPECT_EQ (block.getSample (1, 64), -1.0f);

    auto next = impulseBlock (256);
    next.clear();
    compensator.delayPad (0, next, 256);
    // The mark at 250 is due at 314, which is sample 58 of the second block.
    EXPECT_EQ (next.getSample (0, 250 + 64 - 256), 0.5f);

    // From 64 to 128: the line starts again from silence.
    plan.padLatency[1] = 128;
    compensator.plan (plan.padLatency, plan.groupLatency, plan.padGroup);
    auto changed = impulseBlock (256);
    changed.setSample (0, 0, 0.0f);
    changed.setSample (1, 0, 0.0f);
    changed.setSample (0, 10, 1.0f);
    compensator.delayPad (0, changed, 256);
    // The temporary buffer is a view of the first 128 samples, not a copy. The mark at 10 comes
    // out at 10 + 128 = 138.
    EXPECT_TRUE (tulo::test::isSilent (juce::AudioBuffer<float> (changed.getArrayOfWritePointers(), 2, 128), 0.0f));
    EXPECT_EQ (changed.getSample (0, 138), 1.0f);
}

TEST (LatencyCompensator, BlocksLongerThanPreparedAreDelayedWhole)
{
    LatencyCompensator compensator;
    compensator.prepare (26040.0, 64);

    const auto noise = tulo::test::makeNoise (20000, 0.5f);
    juce::AudioBuffer<float> buffer (2, 20000);
    buffer.copyFrom (0, 0, noise.data(), 20000);
    buffer.copyFrom (1, 0, noise.data(), 20000);

    // Both the delay and the block are far longer than the 64 samples prepared for, and the output
    // must still be the input moved by exactly 3000.
    compensator.delayPadBy (5, 3000, buffer, 20000);
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (buffer.getSample (1, i), i < 3000 ? 0.0f : noise[(size_t) i - 3000]) << i;
}
