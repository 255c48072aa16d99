/*
 * Checks a bus that mixes sources to mono into numbered slots, which stay readable after the block
 * ends. The bus is prepared and enabled once; each block then goes through begin, add and end.
 */
#include "engine/SidechainBus.h"

#include <gtest/gtest.h>

TEST (SidechainBus, SumsToMonoAndIsReadableAfterTheBlock)
{
    tulo::SidechainBus bus;
    bus.prepare (64);
    bus.setEnabled (true);

    juce::AudioBuffer<float> stereo (2, 128);
    stereo.clear();
    for (int i = 0; i < 128; ++i)
    {
        // Unequal sides tell the average, 0.75, from a plain sum of 1.5 or from one side alone.
        stereo.setSample (0, i, 1.0f);
        stereo.setSample (1, i, 0.5f);
    }

    bus.beginBlock();
    // Starting at 10 in a block of 64 leaves 54 places, so the last one written is 63.
    bus.addSource (3, stereo, 10, 100); // only 54 samples fit
    bus.addSource (64, stereo, 0, 10); // no such slot
    bus.endBlock();

    const auto* slot = bus.getSlot (3);
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot[9], 0.0f);
    EXPECT_EQ (slot[10], 0.75f);
    EXPECT_EQ (slot[63], 0.75f);
    EXPECT_EQ (bus.getSlot (4)[20], 0.0f);

    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    mono.setSample (0, 0, 0.4f);
    bus.beginBlock();
    bus.addSource (3, mono, 0, 64);
    bus.endBlock();
    // A mono source keeps its level and is not halved.
    EXPECT_FLOAT_EQ (bus.getSlot (3)[0], 0.4f);
    EXPECT_EQ (bus.getSlot (3)[10], 0.0f); // the new block starts from silence
}

TEST (SidechainBus, DisabledBusIgnoresSources)
{
    tulo::SidechainBus bus;
    bus.prepare (16);
    juce::AudioBuffer<float> source (1, 16);
    source.clear();
    source.setSample (0, 0, 1.0f);

    // The bus was never enabled, yet its slot can still be read and holds silence.
    bus.beginBlock();
    bus.addSource (0, source, 0, 16);
    bus.endBlock();
    EXPECT_EQ (bus.getSlot (0)[0], 0.0f);
}

TEST (SidechainBus, SpanSourceLandsAtItsOffsetInTheBlock)
{
    tulo::SidechainBus bus;
    bus.prepare (64);
    bus.setEnabled (true);

    // A pad's span of 8 samples, rendered from index 0, that starts at sample 20 of the block.
    juce::AudioBuffer<float> span (2, 8);
    for (int i = 0; i < 8; ++i)
    {
        // A rising value shows a shift by even one sample, and equal sides leave it unchanged by
        // the mix to mono.
        span.setSample (0, i, static_cast<float> (i + 1));
        span.setSample (1, i, static_cast<float> (i + 1));
    }

    bus.beginBlock();
    bus.addSource (5, span, 20, 8);
    bus.endBlock();

    const auto* slot = bus.getSlot (5);
    EXPECT_EQ (slot[19], 0.0f);
    EXPECT_EQ (slot[20], 1.0f);
    EXPECT_EQ (slot[27], 8.0f);
    EXPECT_EQ (slot[28], 0.0f);
}
