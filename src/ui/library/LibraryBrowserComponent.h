#pragma once

#include "library/LibraryImportService.h"
#include "state/BankSwitchListener.h"
#include "ui/face/MachineLookAndFeel.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/library/LibraryBrowserViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class PluginProcessor;

namespace tulo
{
class IPreviewPlayback;
class IPadAuditionOverlay;

/** The "Library" side panel of the standalone program: browse controls over one list of the
    library's folders, collections and samples, preview and pad audition, and folder import.
    The view of its own view-model and of the processor's library services. Message thread. */
class LibraryBrowserComponent : public juce::Component, public juce::FileDragAndDropTarget, public help::HelpTargetProvider, private juce::Timer, public juce::ListBoxModel, public BankSwitchListener, public library::LibraryBrowserViewModel::Listener
{
public:
    using ViewModel = library::LibraryBrowserViewModel;

    /** A flat push button: a text label, or a play (style 1) or stop (any other non-zero
        style) icon. Acts on release inside. */
    class FlatButton : public juce::Component
    {
    public:
        FlatButton (LibraryBrowserComponent& owner, const juce::String& label);
        ~FlatButton() override = default;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        void setLabel (const juce::String& text);
        const juce::String& getLabel() const noexcept { return label; }
        void setIconStyle (int style);
        int getIconStyle() const noexcept { return iconStyle; }
        bool isHovered() const noexcept { return hovered; }

        std::function<void()> onClick;

    private:
        LibraryBrowserComponent& owner;
        juce::String label;
        bool hovered = false;
        int iconStyle = 0;
    };

    /** The thin strip along the panel's right edge that drags its width. */
    class ResizeHandle : public juce::Component
    {
    public:
        explicit ResizeHandle (LibraryBrowserComponent& owner);
        void mouseDrag (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        LibraryBrowserComponent& owner;
    };

    /** A transparent strip over the right of the list whose left 30 px of each sample row
        toggle its favourite star; everywhere else the pointer passes through to the list. */
    class StarOverlay : public juce::Component
    {
    public:
        explicit StarOverlay (LibraryBrowserComponent& owner);
        void mouseDown (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        bool hitTest (int x, int y) override;

        static constexpr int starWidth = 30;

    private:
        /** The sample row under a point of this overlay; -1 for any other row or none. */
        int sampleRowAt (juce::Point<int> position) const;

        LibraryBrowserComponent& owner;
    };

    /** Watches the list and every component inside it for right clicks, long presses and
        clicks on group rows. */
    class ListMouseWatcher : public juce::MouseListener
    {
    public:
        explicit ListMouseWatcher (LibraryBrowserComponent& browser) : owner (browser) {}
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        LibraryBrowserComponent& owner;
    };

    /** A built context menu and what a chosen item does; the handler holds only a weak
        reference to the browser and the values the menu showed. */
    struct ContextMenu
    {
        juce::PopupMenu menu;
        std::function<void (int)> onResult;
    };

    /** Decoded row thumbnails and the ids known to have none, both keyed by sample id and
        both dropping the least recently used entry past their capacity. */
    class ThumbnailCache
    {
    public:
        template <typename Value>
        class Lru
        {
        public:
            explicit Lru (size_t maximum) : capacity (maximum) {}

            void put (int64_t id, Value value)
            {
                if (auto found = entries.find (id); found != entries.end())
                {
                    found->second.value = std::move (value);
                    use (found->second);
                    return;
                }
                order.push_front (id);
                entries.emplace (id, Entry { std::move (value), order.begin() });
                while (entries.size() > capacity && ! order.empty())
                {
                    entries.erase (order.back());
                    order.pop_back();
                }
            }

            /** Null when absent; a hit counts as a use. */
            Value* find (int64_t id)
            {
                auto found = entries.find (id);
                if (found == entries.end())
                    return nullptr;
                use (found->second);
                return &found->second.value;
            }

            bool has (int64_t id) const { return entries.count (id) > 0; }

            void erase (int64_t id)
            {
                if (auto found = entries.find (id); found != entries.end())
                {
                    order.erase (found->second.position);
                    entries.erase (found);
                }
            }

            void clear()
            {
                entries.clear();
                order.clear();
            }

            size_t size() const noexcept { return entries.size(); }

        private:
            struct Entry
            {
                Value value;
                std::list<int64_t>::iterator position;
            };

            void use (Entry& entry)
            {
                order.splice (order.begin(), order, entry.position);
                entry.position = order.begin();
            }

            size_t capacity;
            std::list<int64_t> order;
            std::unordered_map<int64_t, Entry> entries;
        };

        class Images : public Lru<juce::Image>
        {
        public:
            Images() : Lru (128) {}
        };

        class Missing : public Lru<bool>
        {
        public:
            Missing() : Lru (8192) {}
            void touch (int64_t id) { put (id, true); }
            bool contains (int64_t id) { return find (id) != nullptr; }
        };

        /** A decoded picture wins over an old "no picture" note. */
        void markMissing (int64_t id)
        {
            if (! images.has (id))
                missing.touch (id);
        }

        Images images;
        Missing missing;
    };

    /** A one-shot timer that runs its callback. */
    class DebounceTimer : public juce::Timer
    {
    public:
        std::function<void()> callback;
        void timerCallback() override
        {
            stopTimer();
            if (callback)
                callback();
        }
    };

    /** A one-shot timer for the list's long press. */
    class LongPressTimer : public juce::Timer
    {
    public:
        std::function<void()> callback;
        void timerCallback() override
        {
            stopTimer();
            if (callback)
                callback();
        }
    };

    /** A repeating timer that runs its callback. */
    class PreviewPollTimer : public juce::Timer
    {
    public:
        std::function<void()> callback;
        void timerCallback() override
        {
            if (callback)
                callback();
        }
    };

    /** Opens a folder chooser and hands the chosen folder (or none) back later; JUCE's
        chooser unless replaced. */
    using FolderChoice = std::function<void (const juce::File&)>;
    std::function<void (FolderChoice)> launchFolderChooser;

    explicit LibraryBrowserComponent (PluginProcessor& processor);
    ~LibraryBrowserComponent() override;

    std::function<void()> onCloseRequested;
    std::function<void (int)> onWidthDragged;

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

    // juce::ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRow) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

    // juce::FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Browse controls.
    void applyBpmFilter();
    void applyKeyFilter();
    void applyDurationFilter();
    void refreshMatchStrip();
    static juce::String matchModeLabel (int mode);
    static std::optional<double> parseNumberField (const juce::TextEditor* field);
    static juce::String formatNumberField (double value);

    // Preview and audition.
    void togglePreview();
    void startPreviewForRow (int row);
    void previewPollTick();
    void updatePreviewButton();
    void toggleAuditionForRow (int64_t sampleId, const juce::String& path, const juce::String& name);
    void refreshAuditionBanner();
    bool isAuditionActive() const;
    bool isAuditioningSample (int64_t id) const;
    bool selectedPadBankInMultiMode() const;
    bool selectedPadHasInstrument() const;
    bool isLibraryReady() const;
    void reconcilePadContentHashes();

    // Context menus: built by the make functions, opened at a screen point by the show ones.
    bool showContextMenuForRow (int row, juce::Point<int> screenPosition);
    void showSampleContextMenu (int row, juce::Point<int> screenPosition);
    void showFolderContextMenu (int row, juce::Point<int> screenPosition);
    void showCollectionContextMenu (int64_t collectionId, const juce::String& name, juce::Point<int> screenPosition);
    void showSmartCollectionContextMenu (int64_t smartCollectionId, const juce::String& name, juce::Point<int> screenPosition);
    ContextMenu makeSampleContextMenu (int row);
    /** The menu of a folder row: its removal goes by the row's folder on disk. */
    ContextMenu makeFolderContextMenu (int row);
    ContextMenu makeCollectionContextMenu (int64_t collectionId, const juce::String& name);
    ContextMenu makeSmartCollectionContextMenu (int64_t smartCollectionId, const juce::String& name);
    /** The collection a sample row is listed under; -1 under anything else. */
    int64_t parentCollectionIdForRow (int row) const;

    // Prompts and confirmations: at most one of each kind open at a time.
    void showTextPrompt (const juce::String& title, const juce::String& initialText, std::function<void (const juce::String&)> onAccept,
                         const juce::String& message);
    void showConfirm (const juce::String& title, const juce::String& message, const juce::String& confirmText, std::function<void()> action);
    void promptCreateCollection();
    void promptNewCollectionAndAdd (int64_t sampleId);
    void promptRenameCollection (int64_t collectionId, const juce::String& currentName);
    void promptRenameSmartCollection (int64_t smartCollectionId, const juce::String& currentName);
    void promptSaveSmartCollection();
    void promptSetBpm (int64_t sampleId, std::optional<double> currentBpm);
    void confirmRemoveSample (int64_t sampleId, const juce::String& displayName);
    /** Names the folder by its path on disk when it has one, so that same-named roots read
        apart; the removal goes by that path (or by the tag for a folder in no root). */
    void confirmRemoveFolder (const juce::String& folderKey, const juce::String& folderPath);
    void confirmDeleteCollection (int64_t collectionId, const juce::String& name);
    void confirmDeleteSmartCollection (int64_t smartCollectionId, const juce::String& name);
    /** Reloads the lists and rows once a write has been tried; nothing once the browser is gone. */
    ViewModel::Done makeOrgWriteCompletion();
    /** The BPM prompt's first text: whole numbers bare, others with two decimals, none empty. */
    static juce::String bpmPromptText (std::optional<double> bpm);
    juce::AlertWindow* getTextPrompt() const noexcept { return textPrompt.get(); }
    juce::AlertWindow* getConfirmation() const noexcept { return confirmation.get(); }

    // Pointer input on the list.
    /** The row under a point in the list box's coordinates; -1 when none. */
    int rowAtListPoint (juce::Point<int> position) const;
    void handleListMouseUp (const juce::MouseEvent&);
    StarOverlay& getStarOverlay() noexcept { return *starOverlay; }
    const LongPressTimer& getLongPressTimer() const noexcept { return longPressTimer; }

    static constexpr int longPressMilliseconds = 500;
    static constexpr int dragThreshold = 8;
    static constexpr int addZoneWidth = 44;

    // Import and status.
    void beginAddFolder();
    void requestRescan();
    void addLibraryFolder (const juce::String& folder);
    static std::vector<juce::String> directoriesAmong (const juce::StringArray& files);
    juce::String statusText() const;
    void onImportFinished (const library::LibraryImportService::Summary& summary);

    // The list's column header and thumbnails.
    void layoutColumnHeader (juce::Rectangle<int> header);
    int hitTestColumnHeader (juce::Point<int> point) const;
    void paintColumnHeader (juce::Graphics&);
    void drawThumbnail (juce::Graphics&, int64_t sampleId, juce::Rectangle<int> area);
    void scheduleThumbPoll();
    void thumbPollTick();
    static juce::Image makeThumbnailImage (const std::vector<float>& minMax);
    void onSamplesAnalysed (const std::vector<int64_t>& ids);
    static void drawStar (juce::Graphics&, float cx, float cy, float radius, bool filled, juce::Colour colour);

    // Reached by tests and the machine view.
    ViewModel& getViewModel() noexcept { return viewModel; }
    juce::ListBox& getList() noexcept { return *list; }
    ThumbnailCache& getThumbnails() noexcept { return thumbnails; }
    help::HelpToggleButton& getHelpButton() noexcept { return helpButton; }
    juce::Rectangle<int> getCloseArea() const noexcept { return closeArea; }
    juce::Rectangle<int> getColumnCell (int index) const { return columnCells[static_cast<size_t> (index)]; }
    juce::Rectangle<int> getColumnHeader() const noexcept { return columnHeader; }
    bool isColumnHeaderValid() const noexcept { return columnHeaderValid; }
    int64_t getSelectedSampleId() const noexcept { return selectedSampleId; }
    int64_t getPreviewedSampleId() const noexcept { return previewedSampleId; }
    bool isPreviewShownPlaying() const noexcept { return previewPlaying; }
    const juce::String& getLastImportMessage() const noexcept { return lastImportMessage; }
    const std::unordered_set<int64_t>& getRegenerationRequested() const noexcept { return regenerationRequested; }
    size_t pendingThumbnailCount() const noexcept { return pendingThumbnails.size(); }
    struct PendingPadHash
    {
        int pad = -1;
        int64_t sampleId = -1;
        juce::String padSampleId;
    };
    const std::vector<PendingPadHash>& getPendingPadHashes() const noexcept { return pendingPadHashes; }

    static constexpr int rowHeight = 44;
    static constexpr int handleWidth = 14;
    static constexpr int headerHeight = 44;

private:
    void libraryViewChanged() override { onViewModelChanged(); }
    void onViewModelChanged();
    void buildBrowseControls();
    void updateFilterMark();
    void timerCallback() override;
    std::unique_ptr<FlatButton> makeButton (const juce::String& label);
    void styleNumberField (juce::TextEditor& field, const juce::String& placeholder);
    bool importRunning() const;
    void startStatusTimer();
    void launchContextMenu (ContextMenu contextMenu, juce::Point<int> screenPosition);
    void onLongPress();

    // BankSwitchListener
    void bankSwitched (int bank) override;
    void selectedPadChanged (int pad) override;
    void banksReloaded (int activeBank) override;

    PluginProcessor& processor;
    // Shared with open menus, which may outlive the browser by a message.
    std::shared_ptr<MachineLookAndFeel> lookAndFeel = std::make_shared<MachineLookAndFeel>();
    ViewModel viewModel;
    IPreviewPlayback* preview = nullptr;
    IPadAuditionOverlay* audition = nullptr;

    std::unique_ptr<FlatButton> addFolderButton, rescanButton, cancelButton;
    std::unique_ptr<juce::Label> statusLabel;
    help::HelpToggleButton helpButton;

    std::unique_ptr<juce::TextEditor> searchBox;
    std::unique_ptr<FlatButton> filterButton, previewButton;
    std::unique_ptr<juce::Label> bpmLabel, keyLabel, lengthLabel, matchLabel;
    std::unique_ptr<juce::TextEditor> bpmMinField, bpmMaxField, lengthMinField, lengthMaxField;
    std::unique_ptr<juce::ComboBox> keyBox;
    std::unique_ptr<FlatButton> matchClearButton, saveSearchButton, matchKeyButton, matchLoopsButton;
    std::unique_ptr<juce::ListBox> list;
    std::unique_ptr<StarOverlay> starOverlay;
    std::unique_ptr<ListMouseWatcher> listMouseWatcher;
    std::unique_ptr<ResizeHandle> resizeHandle;
    std::unique_ptr<juce::Label> auditionBanner;
    std::unique_ptr<FlatButton> auditionStopButton;

    juce::Rectangle<int> closeArea;
    bool closeHovered = false;
    DebounceTimer searchDebounce;
    LongPressTimer longPressTimer;
    PreviewPollTimer previewPollTimer, thumbPollTimer;

    int64_t selectedSampleId = -1;
    bool selectionJustChanged = false;
    bool suppressSelectionSync = false;
    int pressedRow = -1;
    juce::Point<int> pressPosition;
    bool longPressFired = false;
    bool dragHappened = false;
    juce::Rectangle<int> columnHeader;
    std::array<juce::Rectangle<int>, 4> columnCells {};
    bool columnHeaderValid = false;
    int hoveredColumn = -1;
    ThumbnailCache thumbnails;
    std::unordered_set<int64_t> pendingThumbnails;
    std::unordered_set<int64_t> regenerationRequested;

    int64_t previewedSampleId = -1;
    bool previewStarted = false;
    int previewStartCountAtRequest = 0;
    bool previewPlaying = false;
    int previewPollCount = 0;
    bool spaceHeld = false;
    juce::String auditionName;
    std::vector<PendingPadHash> pendingPadHashes;

    bool chooserOpen = false;
    std::shared_ptr<juce::FileChooser> folderChooser;
    bool importWasRunning = false;
    bool fileDragHover = false;
    juce::String lastImportMessage;

    // Declared after the look-and-feel they use, so they close before it goes.
    std::unique_ptr<juce::AlertWindow> textPrompt, confirmation;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LibraryBrowserComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryBrowserComponent)
};
} // namespace tulo
