#pragma once

#include "state/SegmentModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace tulo
{
class DrumGridGeometry;
struct DrumGridEditorServices;

/** The grid's selection: the selected hits in the order they were chosen with the primary hit
    among them, select mode, and the selected rows (pads in the grid, piano rows in the piano
    roll) with the anchor of a range. It edits no hits. Message thread only. */
class DrumGridSelection
{
public:
    DrumGridSelection (juce::Component& view, const DrumGridGeometry& geometry, const DrumGridEditorServices& services);

    //==============================================================================
    // Hits.
    int getPrimaryHitId() const noexcept { return primaryHitId; }
    const std::vector<int>& getSelectedHitIds() const noexcept { return selectedHitIds; }
    bool isSelectMode() const noexcept { return selectMode; }
    void setSelectMode (bool on) noexcept { selectMode = on; }
    bool holds (int eventId) const;
    /** The primary hit or one of the selection: drawn outlined, and picked first by a press. */
    bool isHitSelected (int eventId) const;
    void setPrimaryHit (int eventId) noexcept { primaryHitId = eventId; }
    void setSelectedHits (std::vector<int> ids);
    /** Adds the hit when absent, removes it when present. */
    void toggleHit (int eventId);
    void clearHits();
    void normalizePrimaryHit (int wanted);
    void deselectHit (int eventId);
    /** Drops the ids whose hits are gone from the active segment. */
    void pruneSelection();
    /** The selected hits in selection order, without those that are gone. */
    std::vector<SequencerEvent> selectedHits() const;
    /** Every hit the view shows, in segment order. */
    void selectAllShownHits();

    //==============================================================================
    // Rows.
    void selectRow (int row, juce::ModifierKeys modifiers);
    void selectAllRows();
    void clearRowSelection();
    /** Both modes' rows and the anchor: a new mode or bank starts with none. */
    void clearAllRows();
    bool hasRowSelection() const;
    void setRowSelected (int row, bool selected);
    bool isRowSelected (int row) const;
    /** The selection indexes of the selected shown rows. */
    std::vector<int> selectedRowIndexes() const;
    /** The current mode's rows become exactly these selection indexes. */
    void setSelectedRowIndexes (const std::vector<int>& indexes);

private:
    juce::Component& view;
    const DrumGridGeometry& geometry;
    const DrumGridEditorServices& services;

    int primaryHitId = -1;
    std::vector<int> selectedHitIds;
    bool selectMode = false;
    std::array<bool, 32> rowSelected {};
    std::array<bool, 128> keySelected {};
    int rowSelectionAnchor = -1;
};
} // namespace tulo
