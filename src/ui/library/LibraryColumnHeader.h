#pragma once

#include "ui/face/help/HelpTargetProvider.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tulo::library
{
class LibraryBrowserViewModel;
}

namespace tulo
{
/** The titles above the library list, Name, BPM, Key and Length: laid out over the list's row
    width, painted by the panel, hovered and clicked to cycle the view-model's sort. Not laid
    out while the list has no rows. Message thread. */
class LibraryColumnHeader
{
public:
    explicit LibraryColumnHeader (library::LibraryBrowserViewModel& viewModel);

    void layoutColumnHeader (juce::Rectangle<int> header);
    /** The list has no rows: no header and no hovered title. */
    void clear();
    /** The title cell under a point, -1 for none. */
    int hitTestColumnHeader (juce::Point<int> point) const;
    void paintColumnHeader (juce::Graphics&) const;

    /** The hovered title follows the pointer (-1 once it leaves); true when it changed, so the
        caller repaints the header. */
    bool setHoveredColumn (int column);
    /** A press on a title cycles its column's sort; false off the titles. */
    bool press (juce::Point<int> point);
    /** The sort help target of a title cell. */
    help::HelpTarget helpTargetOf (int column) const;

    juce::Rectangle<int> getArea() const noexcept { return area; }
    juce::Rectangle<int> getColumnCell (int index) const { return cells[static_cast<size_t> (index)]; }
    bool isColumnHeaderValid() const noexcept { return valid; }

private:
    library::LibraryBrowserViewModel& viewModel;
    juce::Rectangle<int> area;
    std::array<juce::Rectangle<int>, 4> cells {};
    bool valid = false;
    int hoveredColumn = -1;
};
} // namespace tulo
