/*
 * Feeds a juce::ListBox from the view-model's rows and turns its selection callbacks into preview
 * starts and stops. A view-model change runs followViewModel, which refreshes the list and finds
 * the remembered sample again by id while suppressSelectionSync is up, so selectedRowsChanged
 * records the selection but leaves the preview alone. On a click the list changes the selection
 * first and reports the click after it; selectionJustChanged carries that news across, so one
 * click does not start the preview twice.
 */
#include "ui/library/LibrarySampleList.h"

#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "ui/face/DragDescriptors.h"
#include "ui/library/LibraryAudition.h"
#include "ui/library/LibraryListPointer.h"
#include "ui/library/LibraryPalette.h"
#include "ui/library/LibraryPreview.h"
#include "ui/library/LibraryRowPainter.h"
#include "ui/library/LibraryRowThumbnails.h"
#include "ui/library/LibraryServices.h"

namespace tulo
{
namespace
{
    using ViewModel = library::LibraryBrowserViewModel;

    // A row flagged as a message does not count even if its kind is sample, so it is never
    // recorded as selected or dragged.
    bool isSampleRow (const ViewModel::Row& row)
    {
        return row.kind == ViewModel::sample && ! row.isMessage;
    }
} // namespace

LibrarySampleList::LibrarySampleList (Parts listParts, std::function<void()> afterFollowing)
    : parts (std::move (listParts)), onRowsFollowed (std::move (afterFollowing))
{
    auto& list = parts.list;
    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setMultipleSelectionEnabled (true);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (libraryPalette::panelFill));
    if (auto* viewport = list.getViewport())
        viewport->setSingleStepSizes (20, rowHeight);
    parts.viewModel.addListener (this);
}

// Undoes both registrations of the constructor, so the view-model and the list in `parts` must
// outlive this object.
LibrarySampleList::~LibrarySampleList()
{
    parts.viewModel.removeListener (this);
    parts.list.setModel (nullptr);
}

bool LibrarySampleList::autoPreviewOnSelect() const
{
    // Read anew at each call, so a changed setting takes effect with the next selection or click.
    return static_cast<bool> (parts.settings.get (ids::autoPreviewOnSelect));
}

int LibrarySampleList::getNumRows()
{
    return static_cast<int> (parts.viewModel.rows.size());
}

void LibrarySampleList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A ListBox may ask for rows past the last one.
    if (row < 0 || row >= getNumRows())
        return;
    const auto& r = parts.viewModel.rowAt (row);
    const auto& preview = parts.preview;
    const libraryRowPainter::SampleState state { selected, parts.audition.isAuditioningSample (r.record.id),
                                                 r.record.id == preview.getPreviewedSampleId() && preview.isPreviewShownPlaying() };
    auto* thumbnails = parts.services.getStore() != nullptr ? &parts.thumbnails : nullptr;
    if (isSampleRow (r))
        rowImages.paintSampleRow (g, r, width, height, state, thumbnails);
    else
        libraryRowPainter::paintRow (g, r, width, height, state, thumbnails);
}

void LibrarySampleList::followViewModel()
{
    auto& list = parts.list;
    // updateContent can drop selected rows past the new end and call selectedRowsChanged, which
    // overwrites selectedSampleId, so the id is copied first.
    const auto remembered = selectedSampleId;
    const auto previous = std::exchange (suppressSelectionSync, true);
    list.updateContent();
    if (remembered >= 0)
    {
        int found = -1;
        // By id alone: finding the row reads no records.
        for (int i = 0; i < getNumRows(); ++i)
        {
            const auto& r = parts.viewModel.rows.peek (static_cast<size_t> (i));
            if (isSampleRow (r) && r.record.id == remembered)
            {
                found = i;
                break;
            }
        }
        if (found >= 0)
        {
            // Scrolls the row into view and deselects the others, so a multiple selection shrinks
            // to this one sample.
            list.selectRow (found, false, true);
            // selectRow makes no callback when the row is already the only one selected, so the id
            // is written back here.
            selectedSampleId = remembered;
        }
        else
        {
            // The sample is no longer listed. Its preview plays on, as the flag is still up when
            // the list reports the deselection.
            selectedSampleId = -1;
            list.deselectAllRows();
        }
    }
    suppressSelectionSync = previous;
    if (onRowsFollowed)
        onRowsFollowed();
}

// Nested calls put back the value they found, so an inner followViewModel leaves the outer
// suppression in force.
void LibrarySampleList::runWithoutSelectionSync (const std::function<void()>& change)
{
    const auto previous = std::exchange (suppressSelectionSync, true);
    change();
    suppressSelectionSync = previous;
}

void LibrarySampleList::selectedRowsChanged (int lastRow)
{
    auto& viewModel = parts.viewModel;
    auto& preview = parts.preview;
    selectionJustChanged = true;
    const auto valid = lastRow >= 0 && lastRow < getNumRows();
    selectedSampleId = valid && isSampleRow (viewModel.rowAt (lastRow)) ? viewModel.rowAt (lastRow).record.id : -1;
    if (suppressSelectionSync)
        return;
    // Selecting several rows stops a preview and starts none.
    if (parts.list.getNumSelectedRows() > 1)
    {
        if (preview.getPreviewedSampleId() != -1)
            preview.stopPreview();
        return;
    }
    // With auto-preview off, a preview lasts only while its own sample is selected: with 7
    // previewed, selecting 7 keeps it, while selecting 9 or nothing stops it.
    int64_t kept = -1;
    if (valid)
    {
        if (autoPreviewOnSelect())
        {
            preview.startPreviewForRow (lastRow);
            return;
        }
        kept = viewModel.rowAt (lastRow).kind == ViewModel::sample ? viewModel.rowAt (lastRow).record.id : -1;
    }
    if (preview.getPreviewedSampleId() != -1 && preview.getPreviewedSampleId() != kept)
        preview.stopPreview();
}

void LibrarySampleList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // Cleared before the early returns, so a click that is ignored still uses the flag up.
    const auto changed = std::exchange (selectionJustChanged, false);
    if (parts.pointer.pressWasTaken() || suppressSelectionSync || row < 0 || row >= getNumRows())
        return;
    const auto& r = parts.viewModel.rowAt (row);
    auto& list = parts.list;
    // Clicking the one selected sample again replays it.
    if (! changed && autoPreviewOnSelect() && isSampleRow (r) && list.getNumSelectedRows() == 1 && list.isRowSelected (row) && ! e.mods.isShiftDown()
        && ! e.mods.isCtrlDown() && ! e.mods.isPopupMenu())
        parts.preview.startPreviewForRow (row);
}

juce::var LibrarySampleList::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    std::vector<juce::int64> sampleIds;
    for (int i = 0; i < rows.size(); ++i)
    {
        const auto index = rows[i];
        if (index < 0 || index >= getNumRows())
            continue;
        // A drag of thousands of rows travels by id, without reading their records.
        const auto& r = parts.viewModel.rows.peek (static_cast<size_t> (index));
        if (isSampleRow (r))
            sampleIds.push_back (r.record.id);
    }
    // An empty var tells the ListBox to start no drag.
    if (sampleIds.empty())
        return {};
    return dragdrop::makeLibrarySamples (sampleIds);
}
} // namespace tulo
