#pragma once

#include "hosting/PluginBrowserModel.h"
#include "ui/dialogs/FileChoice.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class PluginProcessor;

namespace tulo
{
class PluginListStore;
class ScanController;

namespace hosted
{
    /** One line of the plug-ins page: a known plug-in or a blacklisted file. */
    using PluginListRow = PluginEntry;

    /** The page's two lists for a filter: known plug-ins off the blacklist, and the blacklist
        entries named after what they are, both filtered and sorted by name. */
    inline PluginEntryLists buildPluginListRows (const juce::KnownPluginList& known, const juce::StringArray& blacklist, const juce::String& filter)
    {
        return collectPluginEntries (known, blacklist, filter);
    }
} // namespace hosted

// The page's own widgets; they draw themselves and hold only what the page hands them.
namespace pluginsPage
{
    /** A heading with an accent bar under its text. */
    class SectionHeader : public juce::Component
    {
    public:
        explicit SectionHeader (juce::String headerTitle) : title (std::move (headerTitle)) {}
        void paint (juce::Graphics& g) override;

    private:
        const juce::String title;
    };

    /** Striped 40 px lines of text, leaving room on the right for the page's buttons. */
    class TextRowsComponent : public juce::Component
    {
    public:
        void setLines (juce::StringArray newLines);
        void setRightReserve (int px);
        const juce::StringArray& getLines() const noexcept { return lines; }
        void paint (juce::Graphics& g) override;

    private:
        juce::StringArray lines;
        int rightReserve = 100;
    };

    /** The known plug-ins, one striped 40 px row each, with a favourite star at the right. */
    class RowsComponent : public juce::Component
    {
    public:
        std::function<bool (const hosted::PluginListRow&)> isFavourite;
        std::function<void (const hosted::PluginListRow&)> onToggleFavourite;

        void setRows (std::vector<hosted::PluginListRow> newRows);
        int rowCount() const noexcept { return static_cast<int> (rows.size()); }
        const std::vector<hosted::PluginListRow>& getRows() const noexcept { return rows; }
        juce::Rectangle<int> starBounds (int row) const { return { getWidth() - 40, 40 * row + 4, 32, 32 }; }

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        std::vector<hosted::PluginListRow> rows;
        int pressedRow = -1;
    };
} // namespace pluginsPage

/** The Plugins tab of the settings view: scans started, followed and cancelled; the known
    plug-ins with favourite stars; the blacklist, the scan folders and the formats. Scanning and
    every edit of the scan configuration exist in the standalone program only, and never while a
    scan reads that configuration. Message thread. */
class PluginsSettingsPanel : public juce::Component
{
public:
    /** `controller` replaces the processor's scan controller (tests script scans with one). */
    explicit PluginsSettingsPanel (PluginProcessor& processor, ScanController* controller = nullptr);
    ~PluginsSettingsPanel() override;

    bool isStandalone() const noexcept;
    /** Standalone, and no scan is reading the configuration. */
    bool canEdit() const noexcept;

    void startScan (bool onlyChanged);
    void cancelScan();
    /** Follows the scan state: enabled controls, progress and the status line; rebuilds the
        lists once when a scan has ended. */
    void updateStatus();
    void rebuildList();
    /** The scan's completion, on the message thread after it ended. */
    void onScanEnded();

    void removeBlacklisted (const juce::String& file);
    void rescanBlacklisted (const juce::String& file);
    void clearBlacklistAndRebuild();
    void addSearchFolder();
    void onFolderChosen (const juce::File& result);
    void removeSearchFolder (const juce::String& path);
    void applyFormatToggles();

    /** Opens the folder chooser; tests answer it themselves. */
    using FolderChooser = std::function<void (std::function<void (const juce::File&)> onChosen)>;
    void setFolderChooser (FolderChooser chooser) { folderChooserOverride = std::move (chooser); }

    void resized() override;

    // What the page shows, for the view's tests and help targets.
    juce::TextButton& getRescanButton() noexcept { return rescanButton; }
    juce::TextButton& getRescanChangedButton() noexcept { return rescanChangedButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::TextButton& getRemoveAllButton() noexcept { return removeAllButton; }
    juce::TextButton& getAddFolderButton() noexcept { return addFolderButton; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::Label& getStandaloneOnlyLabel() noexcept { return standaloneOnlyLabel; }
    juce::ProgressBar& getProgressBar() noexcept { return progressBar; }
    double getProgress() const noexcept { return progress; }
    juce::TextEditor& getFilterEditor() noexcept { return filterEditor; }
    pluginsPage::RowsComponent& getPluginRows() noexcept { return pluginRows; }
    juce::Viewport& getPluginViewport() noexcept { return pluginViewport; }
    juce::Viewport& getBlacklistViewport() noexcept { return blacklistViewport; }
    juce::Viewport& getFolderViewport() noexcept { return folderViewport; }
    pluginsPage::SectionHeader& getBlacklistHeader() noexcept { return blacklistHeader; }
    pluginsPage::SectionHeader& getFoldersHeader() noexcept { return foldersHeader; }
    pluginsPage::SectionHeader& getFormatsHeader() noexcept { return formatsHeader; }
    pluginsPage::TextRowsComponent& getBlacklistRows() noexcept { return blacklistRows; }
    pluginsPage::TextRowsComponent& getFolderRows() noexcept { return folderRows; }
    const juce::OwnedArray<juce::TextButton>& getBlacklistRemoveButtons() const noexcept { return blacklistRemoveButtons; }
    const juce::OwnedArray<juce::TextButton>& getBlacklistRescanButtons() const noexcept { return blacklistRescanButtons; }
    const juce::OwnedArray<juce::TextButton>& getFolderRemoveButtons() const noexcept { return folderRemoveButtons; }
    const juce::OwnedArray<juce::ToggleButton>& getFormatToggles() const noexcept { return formatToggles; }
    const juce::OwnedArray<juce::Label>& getFormatLabels() const noexcept { return formatLabels; }
    int getRebuildCount() const noexcept { return rebuildCount; }

private:
    PluginListStore& store() const noexcept;
    ScanController& scanner() const noexcept;
    bool scanning() const noexcept;
    bool isFavourite (const hosted::PluginListRow& row) const;
    void styleButton (juce::TextButton& button);

    PluginProcessor& processor;
    ScanController& scanController;
    juce::TextButton rescanButton { "Rescan" }, rescanChangedButton { "Rescan changed" }, cancelButton { "Cancel" };
    juce::Label statusLabel;
    double progress = 0.0;
    juce::ProgressBar progressBar { progress };
    juce::Label standaloneOnlyLabel;
    juce::TextEditor filterEditor;
    juce::Viewport pluginViewport;
    pluginsPage::RowsComponent pluginRows;
    juce::Viewport blacklistViewport;
    pluginsPage::TextRowsComponent blacklistRows;
    juce::OwnedArray<juce::TextButton> blacklistRemoveButtons, blacklistRescanButtons;
    juce::TextButton removeAllButton { "Remove All" };
    pluginsPage::SectionHeader blacklistHeader { "Blacklisted / Failed" }, foldersHeader { "Scan Folders" }, formatsHeader { "Formats" };
    juce::TextButton addFolderButton { "Add Folder..." };
    pluginsPage::TextRowsComponent folderRows;
    juce::Viewport folderViewport;
    juce::OwnedArray<juce::TextButton> folderRemoveButtons;
    juce::OwnedArray<juce::ToggleButton> formatToggles;
    juce::OwnedArray<juce::Label> formatLabels;
    FileChoice folderChoice;
    bool folderChooserOpen = false;
    FolderChooser folderChooserOverride;
    std::vector<hosted::PluginListRow> pluginRowData, blacklistRowData;
    bool wasScanning = false;
    // The tick rebuilt for the scan that just ended, so its completion need not.
    bool endRebuilt = false;
    int rebuildCount = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginsSettingsPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginsSettingsPanel)
};
} // namespace tulo
