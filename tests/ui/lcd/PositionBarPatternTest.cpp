/*
 * Checks how a position bar of a given pixel width is split into blocks, one per bar or step. The
 * pattern holds one byte per pixel: 0 for a gap, 1 for a pixel still to come and 2 for one already
 * played. The helper turns a pattern back into block sizes and counts, so the tests can compare
 * the split without listing every pixel.
 */
#include "ui/lcd/PositionBarPattern.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace tulo;

namespace
{
/** The runs of non-gap pixels, and how many of them are played. */
struct Blocks
{
    std::vector<int> sizes;
    int played = 0;
    int gaps = 0;
};

// Gaps close the current run. For 2 2 0 1 it gives sizes 2 and 1, two played and one gap.
Blocks blocksOf (const std::vector<std::uint8_t>& pattern)
{
    Blocks blocks;
    int run = 0;
    for (const auto pixel : pattern)
    {
        if (pixel == 0)
        {
            ++blocks.gaps;
            // Neighbouring gaps, or a gap at the very start, would otherwise add blocks of size 0.
            if (run > 0)
                blocks.sizes.push_back (run);
            run = 0;
            continue;
        }
        ++run;
        blocks.played += pixel == 2 ? 1 : 0;
    }
    // The last block has no gap after it, so it is added here.
    if (run > 0)
        blocks.sizes.push_back (run);
    return blocks;
}
} // namespace

TEST (PositionBarPattern, FourBarsAreFourBlocksWithSingleGapsSharedByLargestRemainder)
{
    // Four bars need three gaps, which leaves 157 of 160 pixels: 39.25 each, so 39 for each bar
    // and one left over.
    const std::vector<juce::int64> bars (4, 3840);
    const auto pattern = positionBarPattern (bars, std::nullopt, 160);
    ASSERT_EQ (pattern.size(), 160u);
    const auto blocks = blocksOf (pattern);
    EXPECT_EQ (blocks.sizes, (std::vector<int> { 40, 39, 39, 39 })) << "157 pixels; the first of equal remainders gets the spare one";
    EXPECT_EQ (blocks.gaps, 3);
    EXPECT_EQ (blocks.played, 0) << "no playhead, nothing played";
}

TEST (PositionBarPattern, ThePlayheadFillsPixelsWhoseStartItHasReached)
{
    const std::vector<juce::int64> bars (4, 3840);
    // Half way through the second bar: the first block and half of the second.
    const auto pattern = positionBarPattern (bars, 3840 + 1920, 160);
    const auto blocks = blocksOf (pattern);
    // The second block has 39 pixels for 3840 ticks, about 98.5 each. At 1920 ticks into the bar,
    // pixels 0 to 19 have started, hence 20.
    EXPECT_EQ (blocks.played, 40 + 20);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (pattern[static_cast<size_t> (i)], 2) << i;
    EXPECT_EQ (pattern[40], 0);
    EXPECT_EQ (pattern[41], 2) << "a bar's first pixel is played as soon as it starts";
    EXPECT_EQ (pattern.back(), 1);

    const auto start = positionBarPattern (bars, 0, 160);
    EXPECT_EQ (blocksOf (start).played, 1) << "at tick 0 only the first pixel of the first bar";
}

TEST (PositionBarPattern, UnitsOutsideTwoToThirtyTwoOrTooTightMergeIntoOneBlock)
{
    struct Case
    {
        std::vector<juce::int64> lengths;
        int pixels;
        std::vector<int> blocks;
    };
    // Each unit needs a pixel and each pair a gap, so four units need 4 + 3 = 7 pixels and merge
    // at 6. With 32 units in 159 pixels, 31 gaps leave 128, or 4 each. A unit of length 0 is left
    // out and gets no gap.
    const Case cases[] = {
        { std::vector<juce::int64> (40, 3840), 160, { 160 } },
        { { 3840 }, 160, { 160 } },
        { std::vector<juce::int64> (32, 10), 159, std::vector<int> (32, 4) },
        { std::vector<juce::int64> (4, 10), 6, { 6 } },
        { std::vector<juce::int64> (4, 10), 7, { 1, 1, 1, 1 } },
        { { 3840, 0, 3840 }, 9, { 4, 4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pixels);
        const auto pattern = positionBarPattern (c.lengths, std::nullopt, c.pixels);
        EXPECT_EQ (static_cast<int> (pattern.size()), c.pixels);
        EXPECT_EQ (blocksOf (pattern).sizes, c.blocks);
    }
}

TEST (PositionBarPattern, ShortUnitsKeepAPixelAndLongOnesGiveWay)
{
    // A one-tick step beside long ones still shows; the spare pixels go by remainder.
    const std::vector<juce::int64> steps { 1, 1000, 1000 };
    // Two gaps leave 18 pixels. The short step's share is about 0.01 but it gets 1, so the two
    // equal steps divide 17 into 9 and 8.
    const auto blocks = blocksOf (positionBarPattern (steps, std::nullopt, 20));
    EXPECT_EQ (blocks.sizes, (std::vector<int> { 1, 9, 8 }));
    EXPECT_EQ (std::accumulate (blocks.sizes.begin(), blocks.sizes.end(), 0) + blocks.gaps, 20);
}

TEST (PositionBarPattern, NothingToShowGivesAnEmptyPattern)
{
    EXPECT_TRUE (positionBarPattern ({}, std::nullopt, 160).empty());
    EXPECT_TRUE (positionBarPattern ({ 0, 0 }, std::nullopt, 160).empty());
    // One negative length empties the whole pattern, unlike a zero length beside real ones, which
    // is just skipped.
    EXPECT_TRUE (positionBarPattern ({ 3840, -1 }, std::nullopt, 160).empty());
    EXPECT_TRUE (positionBarPattern ({ 3840 }, std::nullopt, 0).empty());
}
