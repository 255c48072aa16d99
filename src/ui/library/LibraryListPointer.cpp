/*
 * Tells clicks, holds and drags apart on the library list and passes them to the menus, the
 * prompts or the view model. A press records its row and screen position and starts the hold
 * timer; moving too far or releasing stops that timer. The release acts only if neither a hold
 * menu nor a drag took the press and the pointer is still on the pressed row.
 */
#include "ui/library/LibraryListPointer.h"

#include "ui/library/LibraryBrowserViewModel.h"
#include "ui/library/LibraryContextMenus.h"
#include "ui/library/LibraryPrompts.h"
#include "ui/library/LibrarySampleList.h"

namespace tulo
{
LibraryListPointer::LibraryListPointer (juce::ListBox& rows, library::LibraryBrowserViewModel& model, LibraryContextMenus& rowMenus, LibraryPrompts& questions)
    : list (rows), viewModel (model), menus (rowMenus), prompts (questions)
{
    // True also delivers events from the components inside the list. Their positions are relative
    // to those components, hence the conversions to list coordinates below.
    list.addMouseListener (this, true);
}

LibraryListPointer::~LibraryListPointer()
{
    longPressTimer.stopTimer();
    list.removeMouseListener (this);
}

int LibraryListPointer::rowAtListPoint (juce::Point<int> position) const
{
    if (position.x >= list.getWidth())
        return -1;
    const auto* viewport = list.getViewport();
    const auto scroll = viewport != nullptr ? viewport->getViewPositionY() : 0;
    const auto top = viewport != nullptr ? viewport->getY() : 0;
    const auto offset = position.y + scroll - top;
    // Tested before the division, which rounds toward zero and would turn a small negative offset
    // into row 0.
    if (offset < 0)
        return -1;
    const auto row = offset / LibrarySampleList::rowHeight;
    return row < static_cast<int> (viewModel.rows.size()) ? row : -1;
}

void LibraryListPointer::mouseDown (const juce::MouseEvent& e)
{
    dragHappened = false;
    longPressFired = false;
    longPressTimer.stopTimer();
    pressPosition = e.getScreenPosition();
    pressedRow = rowAtListPoint (e.getEventRelativeTo (&list).getPosition());
    if (pressedRow < 0 || pressedRow >= static_cast<int> (viewModel.rows.size()))
        return;
    if (e.mods.isPopupMenu())
        menus.showContextMenuForRow (pressedRow, pressPosition);
    else
        longPressTimer.startTimer (longPressMilliseconds);
}

void LibraryListPointer::mouseDrag (const juce::MouseEvent& e)
{
    if (dragHappened)
        return;
    // Measured on screen, so scrolling does not count as movement. The distance is rounded: 8 px
    // across and 2 down is 8.25 and stays a click, 8 across and 4 down is 8.94 and becomes a drag.
    if (juce::roundToInt (e.getScreenPosition().getDistanceFrom (pressPosition)) > dragThreshold)
    {
        dragHappened = true;
        longPressTimer.stopTimer();
    }
}

void LibraryListPointer::mouseUp (const juce::MouseEvent& e)
{
    handleListMouseUp (e);
}

void LibraryListPointer::onLongPress()
{
    longPressTimer.stopTimer();
    // Looked up again because the rows may have changed or scrolled during the hold. If no menu is
    // reported as shown, the release can still be a click.
    const auto row = rowAtListPoint (list.getLocalPoint (nullptr, pressPosition));
    longPressFired = menus.showContextMenuForRow (row, pressPosition);
}

void LibraryListPointer::handleListMouseUp (const juce::MouseEvent& e)
{
    using ViewModel = library::LibraryBrowserViewModel;
    longPressTimer.stopTimer();
    if (longPressFired || dragHappened || e.mods.isPopupMenu())
        return;
    const auto local = e.getEventRelativeTo (&list).getPosition();
    const auto row = rowAtListPoint (local);
    if (row < 0 || row != pressedRow || row >= static_cast<int> (viewModel.rows.size()))
        return;
    const auto& r = viewModel.rowAt (row);
    switch (r.kind)
    {
        case ViewModel::collectionsHeader:
            // In a list 300 px wide the add zone starts at x = 256.
            if (local.x >= list.getWidth() - addZoneWidth)
                prompts.promptCreateCollection();
            return;
        case ViewModel::favorites:
        case ViewModel::allSamples:
        case ViewModel::collection:
        case ViewModel::folder:
        case ViewModel::matchGroup:
        case ViewModel::smartGroup:
            if (ViewModel::rowKey (r).isNotEmpty())
                viewModel.toggleExpanded (r);
            return;
        case ViewModel::sample:
            return;
    }
}
} // namespace tulo
