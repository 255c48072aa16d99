#pragma once

#include "library/LibraryImportService.h"
#include "ui/dialogs/FileChoice.h"
#include "ui/library/LibraryFlatButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo::library
{
class LibraryBrowserViewModel;
}

namespace tulo
{
class LibraryServices;

/** Feeds the library with folders and says what the import does: Add Folder..., folders
    dropped on the panel, Rescan and Cancel, and the status line (why the list is empty, the
    progress, the last import's outcome), polled every 125 ms while an import may run.
    Message thread. */
class LibraryImportStatus : private juce::Timer
{
public:
    /** Hands the chosen folder (or none) back later. */
    using FolderChoice = std::function<void (const juce::File&)>;
    /** Opens a folder chooser for a choice. */
    using FolderChooser = std::function<void (FolderChoice)>;
    /** The title of JUCE's folder chooser, and the name its last folder is remembered under. */
    static constexpr const char* folderChooserTitle = "Add Folder to Library";

    /** The buttons and the status line go into `panel`, which lays itself out again as an
        import starts and ends, and shows the drop highlight. */
    LibraryImportStatus (const LibraryServices& services, library::LibraryBrowserViewModel& viewModel, juce::Component& panel);
    ~LibraryImportStatus() override;

    /** Replaces JUCE's folder chooser. */
    void setFolderChooser (FolderChooser chooser);

    void beginAddFolder();
    void requestRescan();
    void addLibraryFolder (const juce::String& folder);
    static std::vector<juce::String> directoriesAmong (const juce::StringArray& files);

    bool isInterestedInFileDrag (const juce::StringArray& files) const;
    void fileDragMove (const juce::StringArray& files);
    void fileDragExit();
    void filesDropped (const juce::StringArray& files);
    /** The highlight over the whole panel while folders are dragged over it. */
    void paintDropHighlight (juce::Graphics&, juce::Rectangle<int> panelBounds) const;

    juce::String statusText() const;
    void refreshStatusLabel();
    /** Keeps the outcome of a finished import for the status line. */
    void noteImportFinished (const library::LibraryImportService::Summary& summary);

    /** The panel opens: the status follows an import already running. */
    void panelShown();
    void panelHidden();

    /** The toolbar: Cancel (only while an import runs), Rescan, and Add Folder... the rest. */
    void layoutToolbar (juce::Rectangle<int>& toolbar, bool importRunning);
    /** The status line: alone under the controls while the list is empty, a line above the
        list while an import runs, hidden otherwise. */
    void layoutStatusLine (juce::Rectangle<int>& area, bool listEmpty, bool importRunning);

    const juce::String& getLastImportMessage() const noexcept { return lastImportMessage; }

private:
    void timerCallback() override;
    void startStatusTimer();

    const LibraryServices& services;
    library::LibraryBrowserViewModel& viewModel;
    juce::Component& panel;

    LibraryFlatButton addFolderButton { "Add Folder..." }, rescanButton { "Rescan" }, cancelButton { "Cancel" };
    juce::Label statusLabel;

    FolderChooser launchFolderChooser;
    bool chooserOpen = false;
    FileChoice folderChoice;
    bool importWasRunning = false;
    bool fileDragHover = false;
    juce::String lastImportMessage;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LibraryImportStatus)
    JUCE_DECLARE_NON_COPYABLE (LibraryImportStatus)
};
} // namespace tulo
