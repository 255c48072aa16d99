/*
 * Works out a selector row's rectangles from fixed pixel offsets; only the column width varies.
 */
#include "ui/face/SelectorRowLayout.h"

namespace tulo
{
SelectorRow layoutSelectorRow (juce::Point<int> origin, int columnWidth)
{
    SelectorRow row;
    row.button = { origin.x, origin.y + 23, 44, 42 };
    for (int i = 0; i < 4; ++i)
    {
        const auto columnX = origin.x + 48 + i * columnWidth;
        // With origin 0 and 40 pixel columns, the first lamp spans 62 to 74, centred on 68.
        row.lamps[static_cast<size_t> (i)] = { columnX + columnWidth / 2 - 6, origin.y + 29, 12, 12 };
        row.labels[static_cast<size_t> (i)] = { columnX, origin.y + 45, columnWidth, 20 };
    }
    return row;
}
} // namespace tulo
