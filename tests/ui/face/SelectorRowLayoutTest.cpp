/*
 * Checks the key, lamp and label rectangles of a selector row against two worked layouts.
 */
#include "ui/face/SelectorRowLayout.h"

#include <gtest/gtest.h>

namespace tulo::test
{
TEST (SelectorRowLayout, PlacesTheKeyAndFourLampColumnsFromTheOrigin)
{
    struct Case
    {
        juce::Point<int> origin;
        int column;
        juce::Rectangle<int> firstLamp, lastLamp, firstLabel, lastLabel;
    };
    // Labels start 48 right of the origin and are one column wide, with each 12-wide lamp centred
    // above. For a column of 17 the lamp starts at 48 + 2 = 50, the half pixel being dropped; for
    // 30 at 124 + 48 + 9 = 181.
    const Case cases[] = {
        { { 0, 0 }, 17, { 50, 29, 12, 12 }, { 101, 29, 12, 12 }, { 48, 45, 17, 20 }, { 99, 45, 17, 20 } },
        { { 124, 300 }, 30, { 181, 329, 12, 12 }, { 271, 329, 12, 12 }, { 172, 345, 30, 20 }, { 262, 345, 30, 20 } },
    };
    for (const auto& c : cases)
    {
        const auto row = layoutSelectorRow (c.origin, c.column);
        EXPECT_EQ (row.button, juce::Rectangle<int> (c.origin.x, c.origin.y + 23, 44, 42));
        EXPECT_EQ (row.lamps[0], c.firstLamp) << c.column;
        EXPECT_EQ (row.lamps[3], c.lastLamp) << c.column;
        EXPECT_EQ (row.labels[0], c.firstLabel) << c.column;
        EXPECT_EQ (row.labels[3], c.lastLabel) << c.column;
        EXPECT_EQ (row.lamps[2].getX() - row.lamps[1].getX(), c.column);
    }
}
} // namespace tulo::test
