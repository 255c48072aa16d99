/*
 * Lays out, paints and hit-tests the clickable titles above the library list. One layout call
 * computes the four cells that painting, hit testing and help targets share, and clear puts them
 * out of use for painting and hits until the next layout. No sort state is held here: a press goes
 * to the view-model's cycleSort, and painting reads the outcome back from the view-model.
 */
#include "ui/library/LibraryColumnHeader.h"

#include "ui/face/assets/MachineAssets.h"
#include "ui/lcd/ArrowTriangle.h"
#include "ui/library/LibraryBrowserViewModel.h"
#include "ui/library/LibraryPalette.h"

namespace tulo
{
namespace
{
    // Each title's view-model sort field, caption and help id.
    constexpr std::array<int, 4> sortFields { 0, 2, 3, 4 };
    // These arrays and the cells are parallel: one index must mean the same column in all of them.
    constexpr std::array<const char*, 4> columnTitles { "Name", "BPM", "Key", "Length" };
    constexpr std::array<const char*, 4> helpIds { "library.sort.name", "library.sort.bpm", "library.sort.key", "library.sort.length" };
} // namespace

LibraryColumnHeader::LibraryColumnHeader (library::LibraryBrowserViewModel& model) : viewModel (model) {}

void LibraryColumnHeader::layoutColumnHeader (juce::Rectangle<int> header)
{
    area = header;
    valid = true;
    const auto w = header.getWidth();
    // The rightmost 44 px belong to the star column.
    const auto a = w - std::min (w, 44);
    // The 102 px are the fixed columns, 32 + 32 + 38, and the name takes what is left. A width of
    // 300 gives a = 256 and a name of 154; a width of 100 gives a = 56 and a name of 1.
    auto n = a < 104 ? 1 : a - 102;
    n = std::min (n, a);
    cells[0] = { header.getX(), header.getY(), n, header.getHeight() };
    auto x = header.getX() + n;
    auto rest = a - n;
    for (size_t i = 1; i < 4; ++i)
    {
        // When space is short the columns fill from the left: with 55 px left they get 32, 23 and
        // 0. A cell of zero width is never hit.
        const auto cw = std::min (rest, i == 3 ? 38 : 32);
        cells[i] = { x, header.getY(), cw, header.getHeight() };
        x += cw;
        rest -= cw;
    }
}

void LibraryColumnHeader::clear()
{
    valid = false;
    hoveredColumn = -1;
}

int LibraryColumnHeader::hitTestColumnHeader (juce::Point<int> point) const
{
    if (! valid)
        return -1;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].contains (point))
            return static_cast<int> (i);
    return -1;
}

bool LibraryColumnHeader::setHoveredColumn (int column)
{
    if (column == hoveredColumn)
        return false;
    hoveredColumn = column;
    return true;
}

bool LibraryColumnHeader::press (juce::Point<int> point)
{
    const auto column = hitTestColumnHeader (point);
    if (column < 0)
        return false;
    viewModel.cycleSort (sortFields[static_cast<size_t> (column)]);
    return true;
}

help::HelpTarget LibraryColumnHeader::helpTargetOf (int column) const
{
    // The column must be 0 to 3, so a -1 from hitTestColumnHeader has to be sorted out by the
    // caller.
    return { helpIds[static_cast<size_t> (column)], cells[static_cast<size_t> (column)] };
}

void LibraryColumnHeader::paintColumnHeader (juce::Graphics& g) const
{
    using namespace libraryPalette;
    if (! valid)
        return;
    g.setColour (withAlphaByte (headerFill, 0x99));
    g.fillRect (area);
    g.setColour (withAlphaByte (secondary, 0x40));
    g.fillRect (area.getX(), area.getBottom() - 1, area.getWidth(), 1);
    const auto font = MachineAssets::europaFont (11.0f);
    g.setFont (font);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto& cell = cells[i];
        // In the default order no title is marked, although sortField is then 0 like the name
        // column's.
        const auto sorted = viewModel.sortExplicit && viewModel.sortField == sortFields[i];
        const auto hovered = hoveredColumn == static_cast<int> (i);
        if (hovered)
        {
            g.setColour (withAlphaByte (accent, 0x1F));
            g.fillRect (cell);
        }
        const auto colour = juce::Colour (sorted ? accent : hovered ? text
                                                                    : secondary);
        g.setColour (colour);
        const juce::String title (columnTitles[i]);
        const auto tw = juce::roundToInt (std::ceil (font.getStringWidthFloat (title)));
        int arrowX = 0;
        if (i == 0)
        {
            g.drawText (title, cell.getX() + 8, cell.getY(), std::max (cell.getWidth() - 8, 0), cell.getHeight(), juce::Justification::centredLeft, true);
            // The arrow follows the text by 3 px but is held back so that its 9 px box stays
            // inside the cell when the title is cut short.
            arrowX = std::min (cell.getX() + cell.getWidth() - 9, cell.getX() + 8 + tw + 3);
        }
        else
        {
            // Centres the title and arrow as one block: the extra 12 px are the 3 px gap and the 9
            // px arrow box.
            const auto textX = cell.getX() + cell.getWidth() / 2 - (sorted ? tw + 12 : tw) / 2;
            g.drawText (title, textX, cell.getY(), tw, cell.getHeight(), juce::Justification::centredLeft, false);
            arrowX = textX + tw + 3;
        }
        if (sorted)
        {
            const auto box = juce::Rectangle<float> (static_cast<float> (arrowX), static_cast<float> (cell.getCentreY()) - 4.5f, 9.0f, 9.0f);
            drawArrowTriangle (g, box, viewModel.sortDescending ? ArrowDirection::down : ArrowDirection::up, colour, 0.3f);
        }
    }
}
} // namespace tulo
