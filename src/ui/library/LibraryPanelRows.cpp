/*
 * Cuts rows off the top of a rectangle and controls off the right of a row, limiting each cut to
 * the space left.
 */
#include "ui/library/LibraryPanelRows.h"

namespace tulo
{
LibraryPanelRows::LibraryPanelRows (juce::Rectangle<int> rows)
    : area (rows.getX(), rows.getY(), std::max (rows.getWidth(), 0), std::max (rows.getHeight(), 0))
{
}

juce::Rectangle<int> LibraryPanelRows::takeRow()
{
    return area.removeFromTop (std::min (rowPixels, area.getHeight()));
}

void LibraryPanelRows::takeGap()
{
    area.removeFromTop (std::min (gap, area.getHeight()));
}

void LibraryPanelRows::fromRight (juce::Rectangle<int>& row, int width, juce::Component& component)
{
    // A row 300 px wide and a width of 80 leave 212 px after the gap.
    component.setBounds (row.removeFromRight (std::min (width, row.getWidth())));
    row.removeFromRight (std::min (gap, row.getWidth()));
}
} // namespace tulo
