/*
 * Keeps two independent selections for the grid: hits, as a list of event ids plus one primary
 * hit, and rows, as flags. Ids are looked up through the services when hits are needed, and
 * pruneSelection() drops those whose hit is gone. Row flags sit in separate arrays for piano and
 * pad view, addressed by the geometry's selection index, while both views share one anchor for
 * ranges.
 */
#include "DrumGridSelection.h"

#include "ui/sequencer/DrumGridEditorServices.h"
#include "ui/sequencer/DrumGridGeometry.h"

namespace tulo
{
DrumGridSelection::DrumGridSelection (juce::Component& owner, const DrumGridGeometry& rows, const DrumGridEditorServices& wired)
    : view (owner), geometry (rows), services (wired)
{
}

//==============================================================================
bool DrumGridSelection::holds (int eventId) const
{
    return std::find (selectedHitIds.begin(), selectedHitIds.end(), eventId) != selectedHitIds.end();
}

// The primary hit counts even when the list lacks it, as can happen outside select mode, where an
// empty list leaves the primary standing alone.
bool DrumGridSelection::isHitSelected (int eventId) const
{
    return eventId == primaryHitId || holds (eventId);
}

void DrumGridSelection::setSelectedHits (std::vector<int> ids)
{
    selectedHitIds = std::move (ids);
}

// Leaves the primary hit alone, so it may still name a hit just removed until
// normalizePrimaryHit() runs.
void DrumGridSelection::toggleHit (int eventId)
{
    if (holds (eventId))
        selectedHitIds.erase (std::remove (selectedHitIds.begin(), selectedHitIds.end(), eventId), selectedHitIds.end());
    else
        selectedHitIds.push_back (eventId);
}

void DrumGridSelection::clearHits()
{
    primaryHitId = -1;
    selectedHitIds.clear();
}

// Restores the rule that a non-empty list contains the primary hit. With ids 4, 7 and 9, wanted 7
// gives 7, while wanted 5 or -1 falls back to 9, the last in the list.
void DrumGridSelection::normalizePrimaryHit (int wanted)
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
        primaryHitId = wanted >= 0 && holds (wanted) ? wanted : selectedHitIds.back();
}

void DrumGridSelection::deselectHit (int eventId)
{
    if (primaryHitId == eventId)
        primaryHitId = -1;
    selectedHitIds.erase (std::remove (selectedHitIds.begin(), selectedHitIds.end(), eventId), selectedHitIds.end());
    normalizePrimaryHit (primaryHitId);
}

void DrumGridSelection::pruneSelection()
{
    // The primary is checked on its own because it may not be in the list.
    if (primaryHitId >= 0 && ! services.findHit (primaryHitId).has_value())
        primaryHitId = -1;
    selectedHitIds.erase (std::remove_if (selectedHitIds.begin(), selectedHitIds.end(), [this] (int id)
                                          { return ! services.findHit (id).has_value(); }),
                          selectedHitIds.end());
    normalizePrimaryHit (primaryHitId);
}

// Follows the list's order, not time, and omits a primary hit that is not in the list.
std::vector<SequencerEvent> DrumGridSelection::selectedHits() const
{
    std::vector<SequencerEvent> hits;
    for (const auto id : selectedHitIds)
        if (const auto hit = services.findHit (id))
            hits.push_back (*hit);
    return hits;
}

void DrumGridSelection::selectAllShownHits()
{
    selectedHitIds.clear();
    for (const auto& hit : services.segmentHits())
        if (geometry.rowForHit (hit) >= 0)
            selectedHitIds.push_back (hit.eventId);
    normalizePrimaryHit (primaryHitId);
}

//==============================================================================
void DrumGridSelection::setRowSelected (int row, bool selected)
{
    const auto index = geometry.selectionIndexOfRow (row);
    if (geometry.isPiano())
    {
        if (index >= 0 && index < 128)
            keySelected[static_cast<size_t> (index)] = selected;
    }
    else if (index >= 0 && index < 32)
    {
        rowSelected[static_cast<size_t> (index)] = selected;
    }
}

bool DrumGridSelection::isRowSelected (int row) const
{
    const auto index = geometry.selectionIndexOfRow (row);
    if (geometry.isPiano())
        return index >= 0 && index < 128 && keySelected[static_cast<size_t> (index)];
    return index >= 0 && index < 32 && rowSelected[static_cast<size_t> (index)];
}

void DrumGridSelection::selectRow (int row, juce::ModifierKeys modifiers)
{
    if (row < 0 || row >= geometry.rowCount())
        return;
    // The anchor is stored as a selection index, so for pads it is traced back to the row now
    // showing that pad; -1 means no usable anchor.
    const auto anchorRow = [this]
    {
        if (rowSelectionAnchor < 0)
            return -1;
        if (geometry.isPiano())
            return rowSelectionAnchor < DrumGridGeometry::pianoRows ? rowSelectionAnchor : -1;
        for (int r = 0; r < geometry.rowCount(); ++r)
            if (geometry.padForRow (r) == rowSelectionAnchor)
                return r;
        return -1;
    }();
    if (modifiers.isShiftDown() && anchorRow >= 0)
    {
        // A range only adds rows and keeps the anchor: with the anchor at row 2, shift-clicking 5
        // selects 2 to 5, and shift-clicking 3 afterwards still leaves 2 to 5 selected.
        for (int r = juce::jmin (anchorRow, row); r <= juce::jmax (anchorRow, row); ++r)
            setRowSelected (r, true);
    }
    else if (modifiers.isCommandDown() || modifiers.isShiftDown())
    {
        // Shift without a usable anchor lands here too. The row becomes the next anchor even when
        // it was just switched off.
        setRowSelected (row, ! isRowSelected (row));
        rowSelectionAnchor = geometry.selectionIndexOfRow (row);
    }
    else
    {
        clearRowSelection();
        setRowSelected (row, true);
        // Must follow clearRowSelection(), which resets the anchor to -1.
        rowSelectionAnchor = geometry.selectionIndexOfRow (row);
    }
    view.repaint();
}

void DrumGridSelection::selectAllRows()
{
    for (int r = 0; r < geometry.rowCount(); ++r)
        setRowSelected (r, true);
    view.repaint();
}

void DrumGridSelection::clearRowSelection()
{
    if (geometry.isPiano())
        keySelected.fill (false);
    else
        rowSelected.fill (false);
    rowSelectionAnchor = -1;
    view.repaint();
}

// Covers both views and, unlike clearRowSelection(), requests no repaint.
void DrumGridSelection::clearAllRows()
{
    rowSelected.fill (false);
    keySelected.fill (false);
    rowSelectionAnchor = -1;
}

bool DrumGridSelection::hasRowSelection() const
{
    if (geometry.isPiano())
        return std::any_of (keySelected.begin(), keySelected.end(), [] (bool b)
                            { return b; });
    return std::any_of (rowSelected.begin(), rowSelected.end(), [] (bool b)
                        { return b; });
}

// Walks the current rows in order, so a flagged pad without a row is left out, although
// hasRowSelection() still counts it.
std::vector<int> DrumGridSelection::selectedRowIndexes() const
{
    std::vector<int> indexes;
    for (int r = 0; r < geometry.rowCount(); ++r)
        if (isRowSelected (r))
            indexes.push_back (geometry.selectionIndexOfRow (r));
    return indexes;
}

// Takes selection indexes, not rows, and replaces only the current view's flags. Indexes out of
// range are skipped, the anchor stays, and no repaint is requested.
void DrumGridSelection::setSelectedRowIndexes (const std::vector<int>& indexes)
{
    const auto piano = geometry.isPiano();
    if (piano)
        keySelected.fill (false);
    else
        rowSelected.fill (false);
    for (const auto index : indexes)
    {
        if (piano && index >= 0 && index < 128)
            keySelected[static_cast<size_t> (index)] = true;
        else if (! piano && index >= 0 && index < 32)
            rowSelected[static_cast<size_t> (index)] = true;
    }
}
} // namespace tulo
