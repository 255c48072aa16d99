#pragma once

#include "library/LibraryImportService.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/library/LibraryBrowserViewModel.h"
#include "ui/library/LibraryServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PluginProcessor;

namespace tulo
{
class LibraryAudition;
class LibraryBrowseControls;
class LibraryColumnHeader;
class LibraryContextMenus;
class LibraryImportStatus;
class LibraryListPointer;
class LibraryPadContentHashes;
class LibraryPreview;
class LibraryPrompts;
class LibraryResizeHandle;
class LibraryRowThumbnails;
class LibrarySampleList;
class LibraryStarOverlay;
class MachineLookAndFeel;

/** The "Library" side panel of the standalone program: a header (title, help, close), browse
    controls over one list of the library's folders, collections and samples, preview and pad
    audition, and folder import with its status line. The frame lays out and paints its parts
    and hands each concern to a part of its own. The view of its own view-model and of the
    processor's library services. Message thread. */
class LibraryBrowserComponent : public juce::Component, public juce::FileDragAndDropTarget, public help::HelpTargetProvider
{
public:
    /** What the machine view hands the panel, once: closing it, and the x its width handle is
        dragged to. */
    struct Hookups
    {
        std::function<void()> onCloseRequested;
        std::function<void (int)> onWidthDragged;
    };

    explicit LibraryBrowserComponent (PluginProcessor& processor);
    ~LibraryBrowserComponent() override;

    void setHookups (Hookups hookups);

    // The machine view's entry points.
    void panelShown();
    void panelHidden();
    void stopPreview();
    void stopAudition();
    void onPadSampleAssigned (int pad, int64_t sampleId, juce::String padSampleId);
    void refreshStatusLabel();

    // juce::Component
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;

    help::HelpTarget helpTargetAt (juce::Point<int> position) override;

    // juce::FileDragAndDropTarget: folders dropped on the panel are imported.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Browse controls.
    void applyBpmFilter();
    static std::optional<double> parseNumberField (const juce::TextEditor* field);
    static juce::String formatNumberField (double value);

    // Preview and audition.
    void previewPollTick();
    void toggleAuditionForRow (int64_t sampleId, const juce::String& path, const juce::String& name);
    bool isAuditioningSample (int64_t id) const;
    bool selectedPadHasInstrument() const;
    bool isLibraryReady() const;
    void reconcilePadContentHashes();

    // Import and status.
    void requestRescan();
    void addLibraryFolder (const juce::String& folder);
    static std::vector<juce::String> directoriesAmong (const juce::StringArray& files);
    juce::String statusText() const;
    void onImportFinished (const library::LibraryImportService::Summary& summary);

    // The list's menus and thumbnails.
    bool showContextMenuForRow (int row, juce::Point<int> screenPosition);
    int64_t parentCollectionIdForRow (int row) const;
    void thumbPollTick();
    void onSamplesAnalysed (const std::vector<int64_t>& ids);

    // The panel's parts, reached by the machine view and by tests.
    library::LibraryBrowserViewModel& getViewModel() noexcept { return viewModel; }
    juce::ListBox& getList() noexcept { return list; }
    help::HelpToggleButton& getHelpButton() noexcept { return helpButton; }
    juce::Rectangle<int> getCloseArea() const noexcept { return closeArea; }
    LibrarySampleList& getSampleList() noexcept { return *sampleList; }
    LibraryColumnHeader& getColumnHeader() noexcept { return *columnHeader; }
    LibraryRowThumbnails& getThumbnails() noexcept { return *thumbnails; }
    LibraryPreview& getPreview() noexcept { return *preview; }
    LibraryPadContentHashes& getPadContentHashes() noexcept { return *padHashes; }
    LibraryContextMenus& getMenus() noexcept { return *menus; }
    LibraryPrompts& getPrompts() noexcept { return *prompts; }
    LibraryListPointer& getListPointer() noexcept { return *pointer; }
    LibraryStarOverlay& getStarOverlay() noexcept { return *starOverlay; }
    LibraryImportStatus& getImportStatus() noexcept { return *importStatus; }

private:
    static constexpr int handleWidth = 14;
    static constexpr int headerHeight = 44;

    /** The frame's share of a view-model change, once the list has taken the new rows. */
    void onViewModelChanged();

    PluginProcessor& processor;
    // Shared with open menus and dialogs, which may outlive the panel by a message.
    std::shared_ptr<MachineLookAndFeel> lookAndFeel;
    library::LibraryBrowserViewModel viewModel;
    LibraryServices services;
    juce::ListBox list { "libraryList" };
    help::HelpToggleButton helpButton;
    Hookups hookups;

    // Built in this order: each part reaches only those above it.
    std::unique_ptr<LibraryImportStatus> importStatus;
    std::unique_ptr<LibraryPrompts> prompts;
    std::unique_ptr<LibraryPreview> preview;
    std::unique_ptr<LibraryBrowseControls> controls;
    std::unique_ptr<LibraryAudition> audition;
    std::unique_ptr<LibraryPadContentHashes> padHashes;
    std::unique_ptr<LibraryRowThumbnails> thumbnails;
    std::unique_ptr<LibraryContextMenus> menus;
    std::unique_ptr<LibraryListPointer> pointer;
    std::unique_ptr<LibrarySampleList> sampleList;
    std::unique_ptr<LibraryStarOverlay> starOverlay;
    std::unique_ptr<LibraryColumnHeader> columnHeader;
    std::unique_ptr<LibraryResizeHandle> resizeHandle;

    juce::Rectangle<int> closeArea;
    bool closeHovered = false;
    // Space has toggled the preview and has not been released since.
    bool spaceHeld = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryBrowserComponent)
};
} // namespace tulo
