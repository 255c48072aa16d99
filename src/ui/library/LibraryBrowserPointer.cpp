/*
 * Turns pointer input on the library list into row actions. ListMouseWatcher records each press in
 * the owner's pressedRow, pressPosition, dragHappened and longPressFired, and the drag, long-press
 * and release steps read those fields to tell a click from other gestures. StarOverlay handles the
 * favourite strip on its own. Both find rows through rowAtListPoint.
 */
#include "ui/library/LibraryBrowserComponent.h"

namespace tulo
{
// Takes a point in the list's coordinates and returns the row under it, or -1. If rowHeight were
// 24, y 50 with a scroll of 100 and a viewport top of 0 would give 150 / 24, row 6.
int LibraryBrowserComponent::rowAtListPoint (juce::Point<int> position) const
{
    if (list == nullptr || position.x >= list->getWidth())
        return -1;
    const auto* viewport = list->getViewport();
    const auto scroll = viewport != nullptr ? viewport->getViewPositionY() : 0;
    const auto top = viewport != nullptr ? viewport->getY() : 0;
    const auto offset = position.y + scroll - top;
    // Must come before the division, which rounds towards zero and would turn a small negative
    // offset into row 0.
    if (offset < 0)
        return -1;
    const auto row = offset / rowHeight;
    return row < static_cast<int> (viewModel.rows.size()) ? row : -1;
}

//==============================================================================
LibraryBrowserComponent::StarOverlay::StarOverlay (LibraryBrowserComponent& browser) : owner (browser)
{
    setInterceptsMouseClicks (true, false);
}

int LibraryBrowserComponent::StarOverlay::sampleRowAt (juce::Point<int> position) const
{
    if (owner.list == nullptr)
        return -1;
    // Converts from overlay to parent to list coordinates, which holds as long as both have the
    // same parent.
    const auto row = owner.rowAtListPoint (position + getPosition() - owner.list->getPosition());
    if (row < 0)
        return -1;
    const auto& r = owner.viewModel.rowAt (row);
    return r.kind == ViewModel::sample && ! r.isMessage ? row : -1;
}

bool LibraryBrowserComponent::StarOverlay::hitTest (int x, int y)
{
    // Claims only the star strip of sample rows; elsewhere the mouse reaches the component
    // underneath.
    return owner.list != nullptr && x < starWidth && sampleRowAt ({ x, y }) >= 0;
}

void LibraryBrowserComponent::StarOverlay::mouseDown (const juce::MouseEvent& e)
{
    const auto row = sampleRowAt (e.getPosition());
    if (row < 0)
        return;
    const auto& r = owner.viewModel.rowAt (row);
    // The earlier value is put back rather than false, so an enclosing suppression stays in force.
    const auto previous = std::exchange (owner.suppressSelectionSync, true);
    owner.viewModel.toggleFavorite (r.record.id, r.record.favorite != 0, owner.makeOrgWriteCompletion());
    owner.suppressSelectionSync = previous;
    owner.list->repaint();
}

void LibraryBrowserComponent::StarOverlay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (owner.list == nullptr)
        return;
    // Passed on so that the list still scrolls with the pointer over a star.
    if (auto* viewport = owner.list->getViewport())
        viewport->mouseWheelMove (e.getEventRelativeTo (viewport), wheel);
}

//==============================================================================
void LibraryBrowserComponent::ListMouseWatcher::mouseDown (const juce::MouseEvent& e)
{
    owner.dragHappened = false;
    owner.longPressFired = false;
    owner.longPressTimer.stopTimer();
    owner.pressPosition = e.getScreenPosition();
    owner.pressedRow = -1;
    if (owner.list == nullptr)
        return;
    owner.pressedRow = owner.rowAtListPoint (e.getEventRelativeTo (owner.list.get()).getPosition());
    if (owner.pressedRow < 0 || owner.pressedRow >= owner.getNumRows())
        return;
    if (e.mods.isPopupMenu())
        owner.showContextMenuForRow (owner.pressedRow, owner.pressPosition);
    else
        owner.longPressTimer.startTimer (longPressMilliseconds);
}

void LibraryBrowserComponent::ListMouseWatcher::mouseDrag (const juce::MouseEvent& e)
{
    // Once set, the flag lasts until the next press, so dragging back to the start does not count
    // as a click.
    if (owner.dragHappened)
        return;
    if (juce::roundToInt (e.getScreenPosition().getDistanceFrom (owner.pressPosition)) > dragThreshold)
    {
        owner.dragHappened = true;
        owner.longPressTimer.stopTimer();
    }
}

void LibraryBrowserComponent::ListMouseWatcher::mouseUp (const juce::MouseEvent& e)
{
    owner.handleListMouseUp (e);
}

void LibraryBrowserComponent::onLongPress()
{
    // JUCE timers repeat, so this makes the long press fire once per press.
    longPressTimer.stopTimer();
    const auto row = list != nullptr ? rowAtListPoint (list->getLocalPoint (nullptr, pressPosition)) : -1;
    // Stays false if no menu or prompt was opened, and the release can then still act as a click.
    longPressFired = showContextMenuForRow (row, pressPosition);
}

void LibraryBrowserComponent::handleListMouseUp (const juce::MouseEvent& e)
{
    longPressTimer.stopTimer();
    if (longPressFired || dragHappened || e.mods.isPopupMenu() || list == nullptr)
        return;
    const auto local = e.getEventRelativeTo (list.get()).getPosition();
    const auto row = rowAtListPoint (local);
    // Press and release must land on the same row.
    if (row < 0 || row != pressedRow || row >= getNumRows())
        return;
    const auto& r = viewModel.rowAt (row);
    switch (r.kind)
    {
        case ViewModel::collectionsHeader:
            // Only the right-hand addZoneWidth pixels of the header react.
            if (local.x >= list->getWidth() - addZoneWidth)
                promptCreateCollection();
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
