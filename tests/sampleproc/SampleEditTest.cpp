#include "sampleproc/SampleEdit.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using tulo::sampleEdit::nearestZeroCrossing;

// A mono buffer at −0.5 with its sign flipped to +0.5 from each listed index on (alternately).
juce::AudioBuffer<float> crossingsAt (int length, std::vector<int> flips)
{
    juce::AudioBuffer<float> buffer (1, length);
    float value = -0.5f;
    size_t next = 0;
    for (int i = 0; i < length; ++i)
    {
        if (next < flips.size() && flips[next] == i)
        {
            value = -value;
            ++next;
        }
        buffer.setSample (0, i, value);
    }
    return buffer;
}

TEST (NearestZeroCrossing, monoCases)
{
    struct Case
    {
        const char* what;
        int index, radius, expected;
    };
    const auto buffer = crossingsAt (100, { 10, 20, 95 });
    for (const auto& row : { Case { "nearest below", 13, 10, 10 },
                             Case { "nearest above", 17, 10, 20 },
                             Case { "tie goes to the lower index", 15, 10, 10 },
                             Case { "exactly on a crossing", 20, 5, 20 },
                             Case { "none within the radius", 50, 10, 50 },
                             Case { "radius 0 keeps the index", 12, 0, 12 },
                             Case { "past the end searches around the last sample", 500, 10, 95 },
                             Case { "past the end, nothing near: the last sample", 500, 2, 99 },
                             Case { "before the start is clamped", -7, 2, 0 } })
        EXPECT_EQ (nearestZeroCrossing (buffer, row.index, row.radius), row.expected) << row.what;
}

TEST (NearestZeroCrossing, indexZeroIsNeverACrossing)
{
    // The scan starts at 1: index 0 has no sample before it to cross from.
    const auto buffer = crossingsAt (20, { 4 });
    EXPECT_EQ (nearestZeroCrossing (buffer, 0, 10), 4);
    EXPECT_EQ (nearestZeroCrossing (buffer, 0, 2), 0);
    EXPECT_EQ (nearestZeroCrossing (crossingsAt (20, { 1 }), 0, 3), 1);
}

TEST (NearestZeroCrossing, zeroCountsAsPositive)
{
    juce::AudioBuffer<float> buffer (1, 8);
    const float values[] { -0.3f, -0.2f, 0.0f, 0.0f, 0.2f, 0.0f, -0.1f, -0.2f };
    buffer.copyFrom (0, 0, values, 8);
    EXPECT_EQ (nearestZeroCrossing (buffer, 0, 8), 2); // negative to zero
    EXPECT_EQ (nearestZeroCrossing (buffer, 7, 2), 6); // zero to negative
}

TEST (NearestZeroCrossing, stereoNeedsBothChannelsOrOneNearZero)
{
    juce::AudioBuffer<float> buffer (2, 100);
    for (int i = 0; i < 100; ++i)
    {
        buffer.setSample (0, i, i < 50 ? 0.5f : -0.5f); // left crosses at 50
        buffer.setSample (1, i, i < 30 ? 0.5f : -0.5f); // right crosses at 30
    }
    // The right crossing alone, with the left at 0.02, is none; nor is the left one while
    // the right sits at −0.5.
    buffer.setSample (0, 30, 0.02f);
    EXPECT_EQ (nearestZeroCrossing (buffer, 35, 30), 35);

    // The right channel within 0.01 of zero at the left crossing makes it one.
    buffer.setSample (1, 50, -0.005f);
    EXPECT_EQ (nearestZeroCrossing (buffer, 35, 30), 50);

    // And so does a crossing of both channels at once.
    buffer.setSample (0, 30, -0.5f);
    EXPECT_EQ (nearestZeroCrossing (buffer, 35, 30), 30);
}

TEST (NearestZeroCrossing, emptyBuffersReturnTheIndex)
{
    juce::AudioBuffer<float> noSamples (2, 0);
    juce::AudioBuffer<float> noChannels (0, 10);
    EXPECT_EQ (nearestZeroCrossing (noSamples, 42, 5), 42);
    EXPECT_EQ (nearestZeroCrossing (noChannels, -3, 5), -3);
}
} // namespace
