/*
 * Starts folder imports and rescans through the import service and words their progress for the
 * status label. Add Folder and dropped folders both end in addLibraryFolder, which, like
 * requestRescan, starts the work, sets importWasRunning, starts the poll timer and has the panel
 * lay itself out again. The timer refreshes the label while the import runs, does one last refresh
 * after it ends and then stops. The outcome text arrives separately through noteImportFinished and
 * is kept until the next one replaces it.
 */
#include "ui/library/LibraryImportStatus.h"

#include "ui/face/assets/MachineAssets.h"
#include "ui/library/LibraryBrowserViewModel.h"
#include "ui/library/LibraryPalette.h"
#include "ui/library/LibraryPanelRows.h"
#include "ui/library/LibraryServices.h"

namespace tulo
{
LibraryImportStatus::LibraryImportStatus (const LibraryServices& libraryServices, library::LibraryBrowserViewModel& model, juce::Component& owner)
    : services (libraryServices), viewModel (model), panel (owner)
{
    addFolderButton.setOnClick ([this]
                                { beginAddFolder(); });
    rescanButton.setOnClick ([this]
                             { requestRescan(); });
    cancelButton.setOnClick ([this]
                             {
        if (auto* service = services.getImportService())
            service->cancel(); });
    panel.addAndMakeVisible (addFolderButton);
    panel.addAndMakeVisible (rescanButton);
    // Added without being made visible: layoutToolbar shows Cancel when it is told that an import
    // runs.
    panel.addChildComponent (cancelButton);

    statusLabel.setFont (MachineAssets::europaFont (13.0f));
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (libraryPalette::secondary));
    statusLabel.setJustificationType (juce::Justification::topLeft);
    panel.addAndMakeVisible (statusLabel);

    addFolderButton.setComponentID ("library.add-folder");
    rescanButton.setComponentID ("library.rescan");
    cancelButton.setComponentID ("library.cancel");
    statusLabel.setComponentID ("library.status");

    // The program's own choice; it closes with the panel.
    launchFolderChooser = [this] (FolderChoice done)
    {
        folderChoice.launch ({ folderChooserTitle, {}, {}, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories }, std::move (done));
    };
}

LibraryImportStatus::~LibraryImportStatus()
{
    stopTimer();
}

void LibraryImportStatus::setFolderChooser (FolderChooser chooser)
{
    launchFolderChooser = std::move (chooser);
}

// A hidden panel is not polled; panelShown starts the timer if an import is still running when the
// panel opens.
void LibraryImportStatus::startStatusTimer()
{
    if (panel.isVisible())
        startTimer (125);
}

void LibraryImportStatus::panelShown()
{
    if (services.isImportRunning())
    {
        // Set here so that the first tick after the import ends still does the final refresh, even
        // if no tick saw it running.
        importWasRunning = true;
        startTimer (125);
    }
}

void LibraryImportStatus::panelHidden()
{
    stopTimer();
}

void LibraryImportStatus::beginAddFolder()
{
    // One chooser at a time. The flag is cleared only by the chooser's answer, so a replacement
    // set through setFolderChooser has to call back on cancel too, or Add Folder stays blocked.
    if (! services.isLibraryReady() || chooserOpen || ! launchFolderChooser)
        return;
    chooserOpen = true;
    // The answer may come after this object is gone; the weak reference then reads as null and the
    // answer is dropped.
    juce::WeakReference<LibraryImportStatus> self (this);
    launchFolderChooser ([self] (const juce::File& result)
                         {
                             if (self == nullptr)
                                 return;
                             self->chooserOpen = false;
                             // A default File means that nothing was chosen.
                             if (result != juce::File() && result.isDirectory())
                                 self->addLibraryFolder (result.getFullPathName()); });
}

void LibraryImportStatus::addLibraryFolder (const juce::String& folder)
{
    // The absolute path test comes before a File is built from the text, because juce::File
    // expects an absolute path.
    if (! services.isLibraryReady() || folder.isEmpty() || ! juce::File::isAbsolutePath (folder) || ! juce::File (folder).isDirectory())
        return;
    services.getImportService()->importFolderAsRoot (juce::File (folder));
    // Set by hand rather than left to the timer: an import that ends before the first tick would
    // otherwise never get its final refresh and layout.
    importWasRunning = true;
    startStatusTimer();
    refreshStatusLabel();
    panel.resized();
}

void LibraryImportStatus::requestRescan()
{
    // A rescan is refused while an import runs, whereas addLibraryFolder passes its folder on even
    // then, which lets one drop hand over several folders.
    if (! services.isLibraryReady() || services.isImportRunning())
        return;
    services.getImportService()->requestReconcile();
    importWasRunning = true;
    startStatusTimer();
    refreshStatusLabel();
    panel.resized();
}

// Keeps the order and any duplicates of the input; files, relative paths and empty strings are
// left out.
std::vector<juce::String> LibraryImportStatus::directoriesAmong (const juce::StringArray& files)
{
    std::vector<juce::String> folders;
    for (const auto& path : files)
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            folders.push_back (path);
    return folders;
}

bool LibraryImportStatus::isInterestedInFileDrag (const juce::StringArray& files) const
{
    return services.isLibraryReady() && ! directoriesAmong (files).empty();
}

void LibraryImportStatus::fileDragMove (const juce::StringArray& files)
{
    // The flag is tested first, so once the highlight is on, further moves skip the disk lookups
    // in directoriesAmong.
    if (! fileDragHover && isInterestedInFileDrag (files))
    {
        fileDragHover = true;
        panel.repaint();
    }
}

void LibraryImportStatus::fileDragExit()
{
    if (fileDragHover)
    {
        fileDragHover = false;
        panel.repaint();
    }
}

void LibraryImportStatus::filesDropped (const juce::StringArray& files)
{
    // A drop ends the drag without relying on fileDragExit, so the highlight is cleared here.
    if (std::exchange (fileDragHover, false))
        panel.repaint();
    for (const auto& folder : directoriesAmong (files))
        addLibraryFolder (folder);
}

void LibraryImportStatus::paintDropHighlight (juce::Graphics& g, juce::Rectangle<int> panelBounds) const
{
    if (! fileDragHover)
        return;
    using libraryPalette::accent;
    g.fillAll (libraryPalette::withAlphaByte (accent, 0x1A));
    g.setColour (libraryPalette::withAlphaByte (accent, 0xD9));
    // The frame is inset 3 px on each side: a panel 300 px wide gets one 294 px wide. It starts at
    // 0, so the graphics origin has to be the panel's corner.
    g.drawRoundedRectangle (juce::Rectangle<float> (3.0f, 3.0f, static_cast<float> (panelBounds.getWidth() - 6), static_cast<float> (panelBounds.getHeight() - 6)), 4.0f, 2.0f);
}

// The first case that applies wins. Progress hides the older outcome, and an active filter that
// leaves no rows gives "No matches." even when an import message is stored. Otherwise that message
// comes before the hint for an empty library.
juce::String LibraryImportStatus::statusText() const
{
    if (! services.isLibraryReady())
        return "Library unavailable.";
    if (services.isImportRunning())
    {
        const auto* service = services.getImportService();
        return "Importing " + juce::String (service->getProcessedCount()) + " / " + juce::String (service->getTotalCount()) + "...";
    }
    if (viewModel.rows.empty() && viewModel.hasActiveFilter())
        return "No matches.";
    if (lastImportMessage.isNotEmpty())
        return lastImportMessage;
    return "No samples yet - add a folder to build your library.";
}

void LibraryImportStatus::refreshStatusLabel()
{
    statusLabel.setText (statusText(), juce::dontSendNotification);
}

void LibraryImportStatus::timerCallback()
{
    if (services.isImportRunning())
    {
        importWasRunning = true;
        refreshStatusLabel();
        // Laid out on each tick, as the rows may change while the import goes on.
        panel.resized();
        return;
    }
    // Reading and clearing the flag in one step makes the closing refresh happen once per import;
    // the timer then stops until another start or panelShown.
    if (std::exchange (importWasRunning, false))
    {
        refreshStatusLabel();
        panel.resized();
    }
    stopTimer();
}

// Only stores the text; it reaches the label with the next refreshStatusLabel. Any cancelled or
// removed count replaces the whole tally. Otherwise 12 imported, 1 duplicate and 2 failed give
// "Imported 12, 1 duplicate, 2 failed."
void LibraryImportStatus::noteImportFinished (const library::LibraryImportService::Summary& summary)
{
    if (summary.cancelled > 0 || summary.removed > 0)
    {
        lastImportMessage = "Import cancelled.";
        return;
    }
    auto message = "Imported " + juce::String (summary.imported);
    auto add = [&message] (int count, const juce::String& suffix)
    {
        // Zero counts are left out, but the imported count is stated even when it is 0.
        if (count > 0)
            message << ", " << count << suffix;
    };
    add (summary.relinked, " relinked");
    add (summary.duplicates, summary.duplicates == 1 ? " duplicate" : " duplicates");
    add (summary.failed, " failed");
    add (summary.skipped, " skipped");
    lastImportMessage = message + ".";
}

// Cancel is taken first and so sits at the far right. From a toolbar 300 px wide, Add Folder keeps
// 212 px when idle and 124 px during an import, as each button takes 80 px and a gap of 8.
void LibraryImportStatus::layoutToolbar (juce::Rectangle<int>& toolbar, bool importRunning)
{
    cancelButton.setVisible (importRunning);
    if (importRunning)
        LibraryPanelRows::fromRight (toolbar, 80, cancelButton);
    LibraryPanelRows::fromRight (toolbar, 80, rescanButton);
    addFolderButton.setBounds (toolbar);
}

void LibraryImportStatus::layoutStatusLine (juce::Rectangle<int>& area, bool listEmpty, bool importRunning)
{
    if (listEmpty)
    {
        // The height taken is cut from the caller's area, so what is laid out next starts below
        // the label.
        statusLabel.setBounds (area.removeFromTop (std::min (area.getHeight(), 48)));
        statusLabel.setVisible (true);
        return;
    }
    statusLabel.setVisible (importRunning);
    if (importRunning)
        statusLabel.setBounds (area.removeFromTop (std::min (area.getHeight(), 22)));
}
} // namespace tulo
