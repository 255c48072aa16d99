/*
 * Checks the tick arithmetic of the note grid against tables of exact values. Grid codes and note
 * values become whole ticks, and floored division puts positions before zero in the segment below.
 * The three tests share no state, so a new case is one more row or line.
 */
#include "edit/NoteDivisions.h"

#include <gtest/gtest.h>

#include <limits>

namespace sequencer = tulo::sequencer;

TEST (NoteDivisions, DivisionCodesGiveTheirTicks)
{
    struct Case
    {
        int code;
        int ppq;
        int ticks;
    };

    // At 960 ticks a quarter, code 5 gives 240 and code 6 two thirds of that, 160. Codes outside 1
    // to 8 give 0, as does a resolution of zero or less.
    const Case cases[] = {
        { 1, 960, 1920 },
        { 2, 960, 960 },
        { 3, 960, 480 },
        { 4, 960, 320 },
        { 5, 960, 240 },
        { 6, 960, 160 },
        { 7, 960, 120 },
        { 8, 960, 80 },
        { 0, 960, 0 },
        { 9, 960, 0 },
        { -1, 960, 0 },
        { 5, 0, 0 },
        { 5, -96, 0 },
        { 8, 24, 2 }, // 24 × 4 / 32 = 3, then 3 × 2 / 3
    };

    for (const auto& c : cases)
        EXPECT_EQ (sequencer::divisionTicks (c.code, c.ppq), c.ticks) << "code " << c.code << " at " << c.ppq;
}

TEST (NoteDivisions, NoteTicksUseIntegerArithmeticAndNeverGoNegative)
{
    EXPECT_EQ (sequencer::ticksForNote (3, false, 960), 1280);
    // 960 × 4 / 3 = 1280, then 1280 × 2 / 3 = 853.3, cut to 853.
    EXPECT_EQ (sequencer::ticksForNote (3, true, 960), 853);
    EXPECT_EQ (sequencer::ticksForNote (0, false, 960), 0);
    EXPECT_EQ (sequencer::ticksForNote (-4, false, 960), 0);
    EXPECT_EQ (sequencer::ticksForNote (4, false, 0), 0);
    // Finer than one tick: nothing rather than a zero-length grid of negative steps.
    EXPECT_EQ (sequencer::ticksForNote (64, true, 1), 0);
    // Four times the largest int does not fit an int, so the result stops at the limit.
    EXPECT_EQ (sequencer::ticksForNote (1, false, std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
}

TEST (NoteDivisions, FloorDivRoundsTowardsMinusInfinity)
{
    constexpr auto minimum = std::numeric_limits<juce::int64>::min();
    constexpr auto maximum = std::numeric_limits<juce::int64>::max();

    struct Case
    {
        juce::int64 a;
        juce::int64 b;
        juce::int64 quotient;
    };

    // Plain C++ division would give -1 for -7681 / 7680. The smallest value divided by -1 would
    // overflow, so it yields the maximum.
    const Case cases[] = {
        { -1, 7680, -1 },
        { 7680, 7680, 1 },
        { -7680, 7680, -1 },
        { 0, 7680, 0 },
        { 7679, 7680, 0 },
        { -7681, 7680, -2 },
        { 7, -2, -4 },
        { -7, -2, 3 },
        { 42, 0, 0 }, // a segment of no ticks
        { minimum, 0, 0 },
        { minimum, -1, maximum },
        { minimum, 1, minimum },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sequencer::floorDiv (c.a, c.b), c.quotient) << c.a << " / " << c.b;
}
