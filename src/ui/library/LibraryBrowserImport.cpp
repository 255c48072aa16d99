/*
 * Brings folders into the sample library, from a chooser or a file drop, runs rescans, and reports
 * their progress. Chosen and dropped folders meet in addLibraryFolder, which hands them to the
 * import service. That method and requestRescan set importWasRunning and start a timer, whose
 * callback refreshes the status line while the import runs, once more after it ends, and then
 * stops. onImportFinished words the result and reloads the rows.
 */
#include "ui/library/LibraryBrowserComponent.h"

#include "processor/PluginProcessor.h"

namespace tulo
{
void LibraryBrowserComponent::startStatusTimer()
{
    // A hidden browser does not poll, so this has to be called again once it is shown if progress
    // is to appear.
    if (isVisible())
        startTimer (125);
}

void LibraryBrowserComponent::beginAddFolder()
{
    if (! isLibraryReady() || chooserOpen || ! launchFolderChooser)
        return;
    // Set before the launch, so a second request cannot open another chooser. The callback clears
    // it on cancel too, when the result is an empty File. The chooser may outlast this component,
    // hence the SafePointer, which turns null on deletion.
    chooserOpen = true;
    juce::Component::SafePointer<LibraryBrowserComponent> self (this);
    launchFolderChooser ([self] (const juce::File& result)
                         {
                             if (self == nullptr)
                                 return;
                             self->chooserOpen = false;
                             if (result != juce::File() && result.isDirectory())
                                 self->addLibraryFolder (result.getFullPathName()); });
}

void LibraryBrowserComponent::addLibraryFolder (const juce::String& folder)
{
    // The absolute-path test comes before the text is made into a File, because juce::File expects
    // a full path.
    if (! isLibraryReady() || folder.isEmpty() || ! juce::File::isAbsolutePath (folder) || ! juce::File (folder).isDirectory())
        return;
    processor.getLibraryImportService()->importFolderAsRoot (juce::File (folder));
    // Set here and not left to the timer, so that an import which ends before the first tick still
    // gets its closing refresh.
    importWasRunning = true;
    startStatusTimer();
    refreshStatusLabel();
    resized();
}

void LibraryBrowserComponent::requestRescan()
{
    // Unlike adding a folder, a rescan is refused while an import is running.
    if (! isLibraryReady() || importRunning())
        return;
    processor.getLibraryImportService()->requestReconcile();
    importWasRunning = true;
    startStatusTimer();
    refreshStatusLabel();
    resized();
}

std::vector<juce::String> LibraryBrowserComponent::directoriesAmong (const juce::StringArray& files)
{
    std::vector<juce::String> folders;
    for (const auto& path : files)
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            folders.push_back (path);
    return folders;
}

bool LibraryBrowserComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isLibraryReady() && ! directoriesAmong (files).empty();
}

void LibraryBrowserComponent::fileDragMove (const juce::StringArray& files, int, int)
{
    // The hover flag is tested first, since the second test looks at the disk for the dragged
    // paths and move events come in quick succession.
    if (! fileDragHover && isInterestedInFileDrag (files))
    {
        fileDragHover = true;
        repaint();
    }
}

void LibraryBrowserComponent::fileDragExit (const juce::StringArray&)
{
    if (fileDragHover)
    {
        fileDragHover = false;
        repaint();
    }
}

void LibraryBrowserComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // A drop ends the hover as well, so the highlight is cleared here and not just in
    // fileDragExit.
    if (std::exchange (fileDragHover, false))
        repaint();
    for (const auto& folder : directoriesAmong (files))
        addLibraryFolder (folder);
}

void LibraryBrowserComponent::paintOverChildren (juce::Graphics& g)
{
    if (! fileDragHover)
        return;
    const auto accent = juce::Colour (0xFF2796DD);
    g.fillAll (accent.withAlpha (static_cast<juce::uint8> (0x1A)));
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xD9)));
    g.drawRoundedRectangle (juce::Rectangle<float> (3.0f, 3.0f, static_cast<float> (getWidth() - 6), static_cast<float> (getHeight() - 6)), 4.0f, 2.0f);
}

juce::String LibraryBrowserComponent::statusText() const
{
    // The first case that fits wins. A running import outranks the rest, and "No matches." comes
    // before the last import message so that an empty filtered list is explained.
    if (! isLibraryReady())
        return "Library unavailable.";
    if (importRunning())
    {
        const auto* service = processor.getLibraryImportService();
        return "Importing " + juce::String (service->getProcessedCount()) + " / " + juce::String (service->getTotalCount()) + "...";
    }
    if (viewModel.rows.empty() && viewModel.hasActiveFilter())
        return "No matches.";
    if (lastImportMessage.isNotEmpty())
        return lastImportMessage;
    return "No samples yet - add a folder to build your library.";
}

void LibraryBrowserComponent::refreshStatusLabel()
{
    statusLabel->setText (statusText(), juce::dontSendNotification);
}

void LibraryBrowserComponent::timerCallback()
{
    if (importRunning())
    {
        importWasRunning = true;
        refreshStatusLabel();
        resized();
        return;
    }
    // The exchange makes the closing refresh happen once per import.
    if (std::exchange (importWasRunning, false))
    {
        refreshStatusLabel();
        resized();
    }
    stopTimer();
}

void LibraryBrowserComponent::onImportFinished (const library::LibraryImportService::Summary& summary)
{
    // A removed count above zero is worded as a cancelled import too, and then the other counts
    // are not shown.
    if (summary.cancelled > 0 || summary.removed > 0)
        lastImportMessage = "Import cancelled.";
    else
    {
        auto message = "Imported " + juce::String (summary.imported);
        // Zero counts are left out: 12 imported and 1 duplicate, with the rest at 0, gives
        // "Imported 12, 1 duplicate."
        auto add = [&message] (int count, const juce::String& suffix)
        {
            if (count > 0)
                message << ", " << count << suffix;
        };
        add (summary.relinked, " relinked");
        add (summary.duplicates, summary.duplicates == 1 ? " duplicate" : " duplicates");
        add (summary.failed, " failed");
        add (summary.skipped, " skipped");
        lastImportMessage = message + ".";
    }
    // drawThumbnail does not ask again for IDs marked missing; clearing them lets rows without a
    // waveform try once more. The rows are rebuilt before the listeners are told, so that they see
    // the new state.
    thumbnails.missing.clear();
    viewModel.reloadAll();
    viewModel.rebuildRows();
    viewModel.notifyListeners();
    refreshStatusLabel();
    reconcilePadContentHashes();
}
} // namespace tulo
