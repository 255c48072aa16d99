#pragma once

#include "ui/library/LibraryBrowserViewModel.h"
#include "ui/library/LibraryRowImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
class LibraryAudition;
class LibraryListPointer;
class LibraryPreview;
class LibraryRowThumbnails;
class LibraryServices;
class SettingsStore;

/** The model of the library list: its rows are the view-model's, painted by the row painter;
    it keeps the selected sample selected as the rows change, previews a selected sample while
    "autoPreviewOnSelect" is on and stops the preview when the selection moves away, and drags
    the selected samples' ids. Message thread. */
class LibrarySampleList : public juce::ListBoxModel, private library::LibraryBrowserViewModel::Listener
{
public:
    static constexpr int rowHeight = 44;

    struct Parts
    {
        library::LibraryBrowserViewModel& viewModel;
        juce::ListBox& list;
        const LibraryServices& services;
        LibraryPreview& preview;
        const LibraryAudition& audition;
        LibraryRowThumbnails& thumbnails;
        const LibraryListPointer& pointer;
        SettingsStore& settings;
    };

    /** Becomes the list's model and follows the view-model; `onRowsFollowed` runs each time
        the list has taken the view-model's new rows. */
    LibrarySampleList (Parts parts, std::function<void()> onRowsFollowed);
    ~LibrarySampleList() override;

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRow) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    /** Takes the view-model's rows, keeping the selected sample selected (and in view) while it
        is listed, without previewing it anew. */
    void followViewModel();
    /** Runs a change during which selection changes only record the selected sample. */
    void runWithoutSelectionSync (const std::function<void()>& change);

    int64_t getSelectedSampleId() const noexcept { return selectedSampleId; }

private:
    void libraryViewChanged() override { followViewModel(); }
    bool autoPreviewOnSelect() const;

    Parts parts;
    std::function<void()> onRowsFollowed;
    LibraryRowImages rowImages;
    int64_t selectedSampleId = -1;
    bool selectionJustChanged = false;
    bool suppressSelectionSync = false;

    JUCE_DECLARE_NON_COPYABLE (LibrarySampleList)
};
} // namespace tulo
