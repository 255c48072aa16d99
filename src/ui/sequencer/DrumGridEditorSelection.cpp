#include "DrumGridEditorComponent.h"

#include "edit/SequenceEditCommand.h"
#include "state/SequencerModel.h"
#include "ui/face/help/HelpModeHost.h"

#include <cmath>

/* The grid's hit selection: its rules, the marquee, moving a selection, the multi-hit edits
   and the keyboard. */
namespace tulo
{
using Kind = SequenceEditCommand::Kind;

namespace
{
    bool holdsId (const std::vector<int>& ids, int id)
    {
        return std::find (ids.begin(), ids.end(), id) != ids.end();
    }
} // namespace

void DrumGridEditorComponent::normalizePrimaryHit (int wanted)
{
    if (selectedHitIds.empty())
    {
        if (selectMode)
            primaryHitId = -1;
        return;
    }
    if (selectedHitIds.size() == 1)
        primaryHitId = selectedHitIds.front();
    else
        primaryHitId = wanted >= 0 && holdsId (selectedHitIds, wanted) ? wanted : selectedHitIds.back();
}

void DrumGridEditorComponent::deselectHit (int eventId)
{
    if (primaryHitId == eventId)
        primaryHitId = -1;
    selectedHitIds.erase (std::remove (selectedHitIds.begin(), selectedHitIds.end(), eventId), selectedHitIds.end());
    normalizePrimaryHit (primaryHitId);
}

void DrumGridEditorComponent::pruneSelection()
{
    if (primaryHitId >= 0 && ! findHit (primaryHitId).has_value())
        primaryHitId = -1;
    selectedHitIds.erase (std::remove_if (selectedHitIds.begin(), selectedHitIds.end(), [this] (int id)
                                          { return ! findHit (id).has_value(); }),
                          selectedHitIds.end());
    normalizePrimaryHit (primaryHitId);
}

std::vector<SequencerEvent> DrumGridEditorComponent::selectedHits() const
{
    std::vector<SequencerEvent> hits;
    for (const auto id : selectedHitIds)
        if (const auto hit = findHit (id))
            hits.push_back (*hit);
    return hits;
}

//==============================================================================
void DrumGridEditorComponent::pressSelection (const juce::MouseEvent& event, int row)
{
    juce::ignoreUnused (row);
    if (sequencerModel == nullptr)
        return;
    marqueeAdditive = selectMode && event.mods.isShiftDown();
    if (dragHitId < 0)
    {
        selectionGesture = SelectionGesture::marqueePending;
        selectionAtPress = selectedHitIds;
        laneSelectionAtPress.clear();
        for (int r = 0; r < rowCount(); ++r)
            if (isRowSelected (r))
                laneSelectionAtPress.push_back (selectionIndexOfRow (r));
        marqueeRect = {};
        return;
    }
    const auto id = dragHitId;
    if (! marqueeAdditive)
    {
        if (! holdsId (selectedHitIds, id))
            selectedHitIds = { id };
        normalizePrimaryHit (id);
        moveBefore = selectedHits();
        const auto hit = findHit (id);
        if (hit.has_value() && ! moveBefore.empty())
        {
            selectionGesture = SelectionGesture::movePending;
            gestureOrigin.tick = hit->tick;
            gestureOrigin.grabOffset = xToTick (event.getPosition().x) - hit->tick;
            moveAnchor = { rowAtYClamped (event.getPosition().y), currentPadPitch(), currentPad() };
            moveDelta = { 0, 0 };
            repaint();
            return;
        }
    }
    else
    {
        if (holdsId (selectedHitIds, id))
            selectedHitIds.erase (std::remove (selectedHitIds.begin(), selectedHitIds.end(), id), selectedHitIds.end());
        else
            selectedHitIds.push_back (id);
        normalizePrimaryHit (id);
    }
    selectionGesture = SelectionGesture::handled;
    dragHitId = -1;
}

void DrumGridEditorComponent::dragSelection (const juce::MouseEvent& event)
{
    if (selectionGesture == SelectionGesture::handled)
        return;
    if (dragMode == DragMode::none)
    {
        if (! pastThreshold (event))
            return;
        dragMode = selectionGesture == SelectionGesture::marqueePending ? DragMode::marquee : DragMode::moveSelection;
    }
    if (dragMode == DragMode::marquee)
        return updateMarquee (event.position);
    if (dragMode != DragMode::moveSelection || moveBefore.empty())
        return;

    const auto last = juce::jmax (segmentTicks() - 1, 0);
    auto t = juce::jlimit (0, last, xToTick (event.getPosition().x) - gestureOrigin.grabOffset);
    t = juce::jlimit (0, last, snapNearest (t));
    int smallestTick = std::numeric_limits<int>::max(), largestTick = std::numeric_limits<int>::min();
    int smallestRow = 87, largestRow = 0;
    for (const auto& hit : moveBefore)
    {
        smallestTick = juce::jmin (smallestTick, hit.tick);
        largestTick = juce::jmax (largestTick, hit.tick);
        const auto r = juce::jlimit (0, 87, 48 - juce::roundToInt (basePitch (hit) + hit.pitchOffset));
        smallestRow = juce::jmin (smallestRow, r);
        largestRow = juce::jmax (largestRow, r);
    }
    const auto dt = juce::jlimit (juce::jmin (-smallestTick, 0), juce::jmax (last - largestTick, 0), t - gestureOrigin.tick);
    int dr = 0;
    if (isPiano())
    {
        int lo = 0, hi = 87;
        if (isPitchWindowActive())
        {
            for (lo = 0; lo < 87 && ! isRowInPitchWindow (lo); ++lo)
            {
            }
            for (hi = 87; hi > 0 && ! isRowInPitchWindow (hi); --hi)
            {
            }
        }
        dr = juce::jlimit (juce::jmin (lo - smallestRow, 0), juce::jmax (hi - largestRow, 0),
                           rowAtYClamped (event.getPosition().y) - moveAnchor.row);
    }
    previewSelectionMove (dt, dr);
}

void DrumGridEditorComponent::previewSelectionMove (int tickDelta, int rowDelta)
{
    auto* segment = activeSegment();
    if (segment == nullptr || moveDelta == std::make_pair (tickDelta, rowDelta))
        return;
    for (const auto& before : moveBefore)
    {
        auto hit = before;
        hit.tick = before.tick + tickDelta;
        if (isPiano() && rowDelta != 0)
        {
            const auto base = basePitch (before);
            const auto row = juce::jlimit (0, 87, juce::jlimit (0, 87, 48 - juce::roundToInt (base + before.pitchOffset)) + rowDelta);
            hit.pitchOffset = static_cast<float> (48 - row) - base;
        }
        segment->updateEventById (hit.eventId, hit);
    }
    moveDelta = { tickDelta, rowDelta };
    notifyHitsChanged();
    repaint();
}

void DrumGridEditorComponent::releaseSelection (const juce::MouseEvent&)
{
    const auto pressedHit = dragHitId;
    if (selectionGesture == SelectionGesture::marqueePending && dragMode == DragMode::none && ! marqueeAdditive)
        clearHitSelection();
    if (dragMode == DragMode::marquee && isPiano() && ! hasCustomRowHeights())
    {
        const auto h = juce::jmax (baseRowHeight(), 1);
        setRowScroll (h * juce::roundToInt (static_cast<double> (rowScroll) / h));
    }
    if (dragMode == DragMode::moveSelection && moveDelta != std::make_pair (0, 0))
    {
        SequenceEditCommand::Hits before, after;
        for (const auto& copy : moveBefore)
            if (const auto now = findHit (copy.eventId))
            {
                before.push_back (copy);
                after.push_back (*now);
            }
        pendingEditLabel = "Move Hit";
        performEdit (SequenceEditCommand::createWithLists (Kind::moveHit, sequencerModel, activeSegmentIndex(), std::move (before),
                                                           std::move (after)));
        say ("Move Hit");
    }
    if (selectionGesture == SelectionGesture::movePending && dragMode == DragMode::none && pressedHit >= 0)
    {
        if (! selectMode)
        {
            clearHitSelection();
            primaryHitId = pressedHit;
        }
        else
        {
            selectedHitIds = { pressedHit };
            normalizePrimaryHit (pressedHit);
        }
    }
    if (isPiano() && selectionGesture == SelectionGesture::movePending && currentPad() != moveAnchor.pad)
        clearHitSelection();
    selectionGesture = SelectionGesture::none;
    dragMode = DragMode::none;
    marqueeRect = {};
    selectionAtPress.clear();
    moveBefore.clear();
    moveDelta = { 0, 0 };
}

void DrumGridEditorComponent::updateMarquee (juce::Point<float> p)
{
    lastDragPosition = p;
    const auto lane = areas.lane.toFloat();
    const auto sx = pressPosition.x - static_cast<float> (timeScroll - scrollAtPress.x);
    const auto sy = pressPosition.y - static_cast<float> (rowScroll - scrollAtPress.y);
    const auto cx = juce::jlimit (lane.getX(), lane.getRight(), p.x);
    const auto cy = juce::jlimit (lane.getY(), lane.getBottom(), p.y);
    const juce::Rectangle<float> rect (juce::jmin (sx, cx) - 0.5f, juce::jmin (sy, cy) - 0.5f, std::abs (sx - cx) + 1.0f,
                                       std::abs (sy - cy) + 1.0f);
    marqueeRect = rect.getIntersection (lane);

    std::vector<int> ids = marqueeAdditive ? selectionAtPress : std::vector<int>();
    for (const auto& hit : segmentHits())
        if (const auto row = rowForHit (hit); row >= 0)
        {
            const auto box = hitRect (hit, row);
            if (box.getWidth() > 0.0f && box.getHeight() > 0.0f && box.intersects (rect) && ! holdsId (ids, hit.eventId))
                ids.push_back (hit.eventId);
        }
    selectedHitIds = std::move (ids);
    normalizePrimaryHit (primaryHitId);

    if (areas.lane.getHeight() > 0)
    {
        if (isPiano())
            keySelected.fill (false);
        else
            rowSelected.fill (false);
        if (marqueeAdditive)
            for (const auto index : laneSelectionAtPress)
            {
                if (isPiano() && index >= 0 && index < 128)
                    keySelected[static_cast<size_t> (index)] = true;
                else if (! isPiano() && index >= 0 && index < 32)
                    rowSelected[static_cast<size_t> (index)] = true;
            }
        const auto topOffset = juce::jmax (0, rowScroll + (juce::roundToInt (rect.getY()) - areas.lane.getY()));
        const auto bottomOffset = rowScroll + (juce::roundToInt (rect.getBottom()) - areas.lane.getY()) - 1;
        if (bottomOffset >= 0 && topOffset < rowTop (rowCount()))
            for (int r = rowAtOffset (topOffset); r <= rowAtOffset (bottomOffset); ++r)
                setRowSelected (r, true);
    }
    repaint();
}

bool DrumGridEditorComponent::autoscrollMarquee()
{
    if (dragMode != DragMode::marquee || areas.lane.isEmpty())
        return false;
    const auto p = lastDragPosition;
    const auto lane = areas.lane.toFloat();
    const auto speed = [] (float d)
    { return juce::jmin (juce::roundToInt (d / 3.0f) + 2, 40); };
    int dy = 0, dx = 0;
    if (p.y < lane.getY())
        dy = -speed (lane.getY() - p.y);
    else if (p.y > lane.getBottom())
        dy = speed (p.y - lane.getBottom());
    if (p.x < lane.getX())
        dx = -speed (lane.getX() - p.x);
    else if (p.x > lane.getRight())
        dx = speed (p.x - lane.getRight());
    const auto oldScroll = std::make_pair (timeScroll, rowScroll);
    if (dy != 0 && maxRowScroll() > 0)
        setRowScroll (rowScroll + dy);
    if (dx != 0 && contentWidth() > visibleWidth())
        setTimeScroll (timeScroll + dx);
    if (oldScroll == std::make_pair (timeScroll, rowScroll))
        return false;
    updateMarquee (lastDragPosition);
    return true;
}

//==============================================================================
void DrumGridEditorComponent::selectAll()
{
    if (isGestureActive())
        return;
    selectAllRows();
    if (sequencerModel == nullptr)
        return;
    selectedHitIds.clear();
    for (const auto& hit : segmentHits())
        if (rowForHit (hit) >= 0)
            selectedHitIds.push_back (hit.eventId);
    normalizePrimaryHit (primaryHitId);
    repaint();
}

void DrumGridEditorComponent::deleteSelectedNotes()
{
    auto hits = selectedHits();
    if (sequencerModel == nullptr || hits.empty())
        return;
    clearHitSelection();
    pendingEditLabel = "Delete Notes";
    performEdit (SequenceEditCommand::createDeleteNotes (sequencerModel, activeSegmentIndex(), std::move (hits)));
    say ("Delete Notes");
}

void DrumGridEditorComponent::nudgeSelection (int ticks)
{
    const auto hits = selectedHits();
    if (sequencerModel == nullptr || hits.empty())
        return;
    int smallest = std::numeric_limits<int>::max(), largest = std::numeric_limits<int>::min();
    for (const auto& hit : hits)
    {
        smallest = juce::jmin (smallest, hit.tick);
        largest = juce::jmax (largest, hit.tick);
    }
    const auto upper = segmentTicks() < 2 ? 0 : juce::jmax (segmentTicks() - 1 - largest, 0);
    const auto d = juce::jlimit (juce::jmin (-smallest, 0), upper, ticks);
    if (d == 0)
        return;
    auto after = hits;
    for (auto& hit : after)
        hit.tick += d;
    pendingEditLabel = "Nudge Hit";
    performEdit (SequenceEditCommand::createWithLists (Kind::nudgeHit, sequencerModel, activeSegmentIndex(), hits, std::move (after)));
    say ("Nudge Hit");
}

void DrumGridEditorComponent::transposeSelection (int rows)
{
    const auto hits = selectedHits();
    if (! isPiano() || sequencerModel == nullptr || hits.empty())
        return;
    auto after = hits;
    for (auto& hit : after)
    {
        const auto base = basePitch (hit);
        const auto row = juce::jlimit (0, 87, 48 - juce::roundToInt (base + hit.pitchOffset));
        const auto newRow = row - rows;
        // One note that cannot go refuses the whole edit, so chords keep their shape.
        if (newRow < 0 || newRow > 87 || clampPianoRow (newRow, row) != newRow)
            return;
        hit.pitchOffset = static_cast<float> (48 - newRow) - base;
    }
    pendingEditLabel = "Set Pitch";
    performEdit (SequenceEditCommand::createWithLists (Kind::setPitch, sequencerModel, activeSegmentIndex(), hits, std::move (after)));
    say ("Set Pitch");
}

void DrumGridEditorComponent::nudgePrimaryHit (int ticks)
{
    const auto hit = findHit (primaryHitId);
    if (! hit.has_value())
    {
        clearHitSelection();
        return;
    }
    auto moved = *hit;
    moved.tick = juce::jlimit (0, juce::jmax (segmentTicks() - 1, 0), hit->tick + ticks);
    if (moved.tick == hit->tick)
        return;
    pendingEditLabel = "Nudge Hit";
    performEdit (SequenceEditCommand::createSingle (Kind::nudgeHit, sequencerModel, activeSegmentIndex(), *hit, moved));
    say ("Nudge Hit");
}

void DrumGridEditorComponent::transposePrimaryHit (int rows)
{
    const auto hit = findHit (primaryHitId);
    if (! hit.has_value())
    {
        clearHitSelection();
        return;
    }
    const auto base = basePitch (*hit);
    const auto row = juce::jlimit (0, 87, 48 - juce::roundToInt (base + hit->pitchOffset));
    const auto target = juce::jlimit (0, 87, row - rows);
    const auto newRow = clampPianoRow (target, row) == target ? target : row;
    if (newRow == row)
        return;
    auto moved = *hit;
    moved.pitchOffset = static_cast<float> (48 - newRow) - base;
    pendingEditLabel = "Set Pitch";
    performEdit (SequenceEditCommand::createSingle (Kind::setPitch, sequencerModel, activeSegmentIndex(), *hit, moved));
    say ("Set Pitch");
}

//==============================================================================
bool DrumGridEditorComponent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const auto plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();

    if (code == juce::KeyPress::escapeKey)
    {
        if (help::dismissHelpOnEscape (this, key))
            return true;
        if (plain)
        {
            if (hasRowSelection())
                clearRowSelection();
            else
                close();
            return true;
        }
    }
    if (mods.isCtrlDown())
    {
        const auto letter = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (code));
        if (letter == 'G')
            return close(), true;
        if (letter == 'A' && ! mods.isShiftDown())
            return selectAll(), true;
        if (letter == 'Y' || (letter == 'Z' && mods.isShiftDown()))
            return redo(), true;
        if (letter == 'Z')
            return undo(), true;
    }
    if (! mods.isCtrlDown() && ! mods.isAltDown())
    {
        const auto character = key.getTextCharacter();
        if (character == '+' || character == '=' || code == juce::KeyPress::numberPadAdd)
            return zoomTime (1), true;
        if (character == '-' || code == juce::KeyPress::numberPadSubtract)
            return zoomTime (-1), true;
    }
    if (code == juce::KeyPress::spaceKey && plain)
    {
        if (! spaceHeld)
        {
            spaceHeld = true;
            togglePlayStop();
        }
        return true;
    }

    const auto gridPpq = sequencerModel != nullptr ? sequencerModel->getGridPpq() : 24;
    const auto step = juce::jmax (ppq() / juce::jmax (gridPpq, 1), 1);
    if (! selectedHitIds.empty() && ! isGestureActive())
    {
        if (plain && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey))
        {
            if (selectedHitIds.size() == 1)
                deleteHit (selectedHitIds.front());
            else
                deleteSelectedNotes();
            return true;
        }
        if (selectedHitIds.size() > 1)
        {
            if (plain && code == juce::KeyPress::leftKey)
                return nudgeSelection (-step), true;
            if (plain && code == juce::KeyPress::rightKey)
                return nudgeSelection (step), true;
            if (plain && isPiano() && code == juce::KeyPress::upKey)
                return transposeSelection (1), true;
            if (plain && isPiano() && code == juce::KeyPress::downKey)
                return transposeSelection (-1), true;
            return false;
        }
    }
    if (primaryHitId >= 0 && ! isGestureActive())
    {
        if (plain && code == juce::KeyPress::leftKey)
            return nudgePrimaryHit (-step), true;
        if (plain && code == juce::KeyPress::rightKey)
            return nudgePrimaryHit (step), true;
        if (plain && isPiano() && code == juce::KeyPress::upKey)
            return transposePrimaryHit (1), true;
        if (plain && isPiano() && code == juce::KeyPress::downKey)
            return transposePrimaryHit (-1), true;
    }
    return false;
}

bool DrumGridEditorComponent::keyStateChanged (bool)
{
    if (spaceHeld && ! juce::KeyPress::isKeyCurrentlyDown (' '))
        spaceHeld = false;
    return false;
}

void DrumGridEditorComponent::focusLost (FocusChangeType)
{
    spaceHeld = false;
}
} // namespace tulo
