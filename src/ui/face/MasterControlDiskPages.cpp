// The Disk menu's pages of the master control: save, load and the staged loads, the export and
// Record Beat progress with their results, and the undo history. Every file job is the machine
// view's; the pages only ask, show and wait for the reports.

#include "MasterControlComponent.h"

#include "project/document/ProjectFolders.h"
#include "ui/lcd/LcdTextWrap.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr int columns = LCDDisplayComponent::columnCount;
    constexpr int pageNameMax = 18;
    constexpr int shortNameMax = 12;
    constexpr int barCells = 18;
    constexpr int progressTickMs = 125;
    constexpr int loadedLinesMs = 2500;
    constexpr int failureMs = 3000;
    constexpr int historyMessageMs = 2000;
    constexpr int visibleRows = 3;
    constexpr int alignLeft = 0;
    constexpr int alignCentre = 1;

    /** After the last separator of either kind, up to the last dot after it. */
    juce::String baseNameOfPath (const juce::String& path)
    {
        const auto name = path.substring (juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/')) + 1);
        const auto dot = name.lastIndexOfChar ('.');
        return dot >= 0 ? name.substring (0, dot) : name;
    }
} // namespace

//==============================================================================
// Texts.

juce::String MasterControlComponent::fileBaseName (const juce::File& file)
{
    return baseNameOfPath (file.getFullPathName());
}

juce::String MasterControlComponent::pageNameLimit (const juce::String& name)
{
    return name.length() > pageNameMax ? name.substring (0, pageNameMax - 1) + "~" : name;
}

juce::String MasterControlComponent::shortProjectName (const juce::String& name, bool dirty)
{
    const auto shown = name.length() > shortNameMax ? name.substring (0, shortNameMax - 1) + "~" : name;
    return dirty ? shown + "*" : shown;
}

juce::String MasterControlComponent::progressBar (float fraction)
{
    // Halves go to the even count, as the rounding of the hardware's bar did.
    const auto filled = static_cast<int> (std::nearbyint (juce::jlimit (0.0f, 1.0f, fraction) * static_cast<float> (barCells)));
    return "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", barCells - filled) + "]";
}

juce::StringArray MasterControlComponent::errorLines (const juce::String& text)
{
    return lcdtext::wrapLines (text, columns, 3, 2);
}

juce::String MasterControlComponent::counterTitle (const juce::String& title, int index, int count)
{
    const auto counter = juce::String (index + 1) + "/" + juce::String (count);
    const auto blanks = columns - title.length() - counter.length();
    return (blanks > 0 ? title + juce::String::repeatedString (" ", blanks) + counter : title + counter).substring (0, columns);
}

juce::String MasterControlComponent::shortenedPath (const juce::String& path)
{
    const auto separator = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    if (separator < 0)
        return path;
    const auto blank = path.substring (0, separator).lastIndexOfChar (' ');
    return path.substring (0, blank + 1) + path.substring (separator + 1);
}

juce::String MasterControlComponent::formatHistoryRow (int position, const HistoryRow& row)
{
    const juce::String mark (row.flag ? "" : "!");
    auto text = juce::String (position) + " " + row.label;
    if (text.length() > pageNameMax - mark.length())
        text = text.substring (0, pageNameMax - 1 - mark.length()) + "~";
    return text + mark;
}

//==============================================================================
// The confirm page's callers.

void MasterControlComponent::showDescribedConfirmPage (int item, const juce::String& titleText, std::function<void()> onYes)
{
    const auto detail = exportSubject ? exportSubject (item) : juce::String();
    showConfirmPage (titleText, detail, std::move (onYes));
    confirm.described = true;
    drawConfirmPage();
}

void MasterControlComponent::redrawPageUnderConfirm()
{
    if (pages.saveProjectPageActive)
        showSaveProjectPage();
    else if (pages.loadProjectPageActive)
        showLoadProjectPage();
    else if (pages.diskJobPageActive)
        showDiskJobPage();
    else if (pages.undoHistoryPageActive)
        showUndoHistoryPage();
    else
        refreshLcdPage();
}

//==============================================================================
// The save page.

void MasterControlComponent::openSaveProjectPage()
{
    transientTimer.reset();
    pages.saveProjectPageActive = true;
    confirm.active = false;
    saveOption = 0;
    showSaveProjectPage();
}

void MasterControlComponent::showSaveProjectPage()
{
    juce::StringArray lines { "Save Project" };
    std::array<int, LCDDisplayComponent::lineCount> alignment { alignCentre, alignLeft, alignLeft, alignLeft };
    if (isSaving && isSaving())
    {
        const auto name = projectName ? projectName() : juce::String();
        const auto named = name.isNotEmpty() || (hasProjectFile && hasProjectFile());
        lines.add ("Saving...");
        lines.add (progressBar (saveProgress ? saveProgress() : 0.0f));
        lines.add (named ? shortProjectName (name, hasUnsavedChanges && hasUnsavedChanges()) : juce::String ("(untitled)"));
        alignment = { alignCentre, alignCentre, alignLeft, alignCentre };
    }
    else if (saveToDisk)
    {
        const auto hasFile = hasProjectFile && hasProjectFile();
        lines.add (juce::String (saveOption == 0 ? ">" : " ") + (hasFile ? "Save" : "Save As..."));
        lines.add (juce::String (saveOption == 1 ? ">" : " ") + "Save to Disk...");
        lines.add ("9=Select 0=Exit");
    }
    else
    {
        lines.add ({});
        lines.add ({});
        lines.add ("Confirm? (yes/no)");
        alignment[3] = alignCentre;
    }
    writePage (lines, alignment);
}

void MasterControlComponent::savePageSelect()
{
    if (isSaving && isSaving())
        return;
    if (saveOption == 1 && saveToDisk)
    {
        auto chosen = saveToDisk;
        closeSaveProjectPage();
        chosen();
        return;
    }
    if (hasProjectFile && hasProjectFile())
    {
        if (saveInPlace)
            saveInPlace();
    }
    else if (openSaveNameDialog)
    {
        openSaveNameDialog (projectName ? projectName() : juce::String());
    }
}

void MasterControlComponent::closeSaveProjectPage()
{
    if (! pages.saveProjectPageActive)
        return;
    pages.saveProjectPageActive = false;
    const auto confirmWasOpen = std::exchange (confirm.active, false);
    confirm.onYes = nullptr;
    auto onNo = std::exchange (confirm.onNo, {});
    if (confirmWasOpen && onNo)
        onNo();
    if (saveProgressTimer != nullptr)
        saveProgressTimer->stopTimer();
    showHomeScreen();
}

void MasterControlComponent::onProjectSaveStarted()
{
    const auto redraw = [this]
    {
        if (pages.saveProjectPageActive && ! confirm.active)
            showSaveProjectPage();
    };
    if (saveProgressTimer == nullptr)
        saveProgressTimer = std::make_unique<SaveProgressTimer> (redraw);
    saveProgressTimer->startTimer (progressTickMs);
    redraw();
}

void MasterControlComponent::onProjectSaveFinished (bool ok, const juce::String& pathOrMessage)
{
    if (saveProgressTimer != nullptr)
        saveProgressTimer->stopTimer();
    if (! ok)
    {
        auto lines = errorLines (pathOrMessage);
        lines.insert (0, "Save failed");
        showLines (lines, failureMs);
        return;
    }
    closeSaveProjectPage();
    const auto first = "Saved " + shortProjectName (baseNameOfPath (pathOrMessage), false);
    const auto elsewhere = pathOrMessage.isNotEmpty() && juce::File::isAbsolutePath (pathOrMessage)
                           && juce::File (pathOrMessage).getParentDirectory() != project::projectsFolder();
    if (elsewhere)
        showLines ({ first, shortenedPath (pathOrMessage) }, messageMs);
    else
        showLcdMessage (first);
}

//==============================================================================
// The load page.

int MasterControlComponent::getLoadRowCount() const
{
    return loadFiles.size() + (openFromDisk ? 1 : 0);
}

void MasterControlComponent::openLoadProjectPage()
{
    transientTimer.reset();
    loadFiles = savedProjectFiles ? savedProjectFiles() : juce::Array<juce::File>();
    loadIndex = 0;
    loadTop = 0;
    pages.loadProjectPageActive = true;
    loading = false;
    showLoadProjectPage();
}

void MasterControlComponent::showLoadProjectPage()
{
    if (loading)
        return;
    const auto rows = getLoadRowCount();
    if (rows == 0)
    {
        writePage (juce::StringArray { "Load Project", "No saved projects", "", "0=Exit" }, 0);
        return;
    }
    const auto fromDisk = static_cast<bool> (openFromDisk);
    juce::StringArray lines { counterTitle ("Load Project", loadIndex, rows) };
    for (int row = loadTop; row < loadTop + visibleRows; ++row)
    {
        if (row >= rows)
        {
            lines.add ({});
            continue;
        }
        auto name = fromDisk && row == 0 ? juce::String ("From Disk") : fileBaseName (loadFiles[row - (fromDisk ? 1 : 0)]);
        if (name.length() >= columns - 1)
            name = name.substring (0, 17) + "~";
        lines.add ((row == loadIndex ? ">" : " ") + name);
    }
    if (isSaving && isSaving())
        lines.set (3, "Saving...");
    writePage (lines, 0);
}

void MasterControlComponent::startLoadOfHighlighted()
{
    if (isSaving && isSaving())
        return;
    const auto fromDisk = static_cast<bool> (openFromDisk);
    if (fromDisk && loadIndex == 0)
    {
        auto chosen = openFromDisk;
        closeLoadProjectPage();
        chosen();
        return;
    }
    const auto fileIndex = loadIndex - (fromDisk ? 1 : 0);
    if (fileIndex >= 0 && fileIndex < loadFiles.size())
        confirmThenLoad (loadFiles[fileIndex]);
}

void MasterControlComponent::loadPageDigit (int digit)
{
    if (loading)
        return;
    if (digit == 0)
        closeLoadProjectPage();
    else if (digit == 9)
        startLoadOfHighlighted();
}

void MasterControlComponent::loadPageNav (int key)
{
    if (loading)
        return;
    if (key == tempo)
    {
        closeLoadProjectPage();
        return;
    }
    if (key == enter)
    {
        startLoadOfHighlighted();
        return;
    }
    loadIndex = key == left ? juce::jmax (0, loadIndex - 1) : juce::jmax (0, juce::jmin (getLoadRowCount() - 1, loadIndex + 1));
    if (loadIndex < loadTop)
        loadTop = loadIndex;
    if (loadIndex > loadTop + visibleRows - 1)
        loadTop = loadIndex - (visibleRows - 1);
    showLoadProjectPage();
}

void MasterControlComponent::closeLoadProjectPage()
{
    if (! pages.loadProjectPageActive)
        return;
    pages.loadProjectPageActive = false;
    loading = false;
    loadIndex = 0;
    loadTop = 0;
    loadFiles.clear();
    showHomeScreen();
}

void MasterControlComponent::loadProjectFile (const juce::File& file)
{
    if (file == juce::File() || loading || (isSaving && isSaving()))
        return;
    if (! pages.loadProjectPageActive)
        openLoadProjectPage();
    confirmThenLoad (file);
}

void MasterControlComponent::confirmThenLoad (const juce::File& file)
{
    if (hasUnsavedChanges && hasUnsavedChanges())
    {
        showConfirmPage ("Discard changes?", pageNameLimit (fileBaseName (file)), [this, file]
                         {
                             if (discardChanges)
                                 discardChanges();
                             startLoad (file); });
        return;
    }
    startLoad (file);
}

void MasterControlComponent::startLoad (const juce::File& file)
{
    loading = true;
    // A message ending now would draw over the lines of the load.
    transientTimer.reset();
    lcd.clear();
    hideCursor();
    lcd.setLine (1, "Loading", alignCentre);
    lcd.setLine (2, pageNameLimit (fileBaseName (file)), alignCentre);
    // The LCD gets painted before the load takes the message thread.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MasterControlComponent> (this), file]
                                     {
                                         if (safe == nullptr)
                                             return;
                                         if (safe->loadHook)
                                             safe->loadHook (file);
                                         else
                                             safe->loading = false; });
}

void MasterControlComponent::startSp12Import (const juce::File& file)
{
    loading = true;
    transientTimer.reset();
    lcd.clear();
    hideCursor();
    lcd.setLine (1, "LOADING SEQUENCES", alignCentre);
    // Each line is painted before the next step; the conversion itself holds the thread.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MasterControlComponent> (this), file]
                                     {
                                         if (safe == nullptr)
                                             return;
                                         safe->lcd.setLine (2, "LOADING SOUNDS", alignCentre);
                                         juce::MessageManager::callAsync ([safe, file]
                                                                          {
                                                                              if (safe == nullptr)
                                                                                  return;
                                                                              if (safe->importSp1200File)
                                                                                  safe->importSp1200File (file);
                                                                              else
                                                                                  safe->loading = false; }); });
}

void MasterControlComponent::onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail)
{
    loading = false;
    if (! ok)
    {
        auto lines = errorLines (nameOrMessage);
        lines.insert (0, "Load failed");
        showLines (lines, failureMs);
        return;
    }
    closeLoadProjectPage();
    juce::StringArray lines { "Loaded " + shortProjectName (nameOrMessage, false) };
    if (detail.isNotEmpty())
        lines.add (detail);
    if (fixedCount > 0)
        lines.add (juce::String (fixedCount) + " values fixed");
    if (secondDetail.isNotEmpty())
        lines.add (secondDetail);
    if (lines.size() == 1)
        showLcdMessage (lines[0]);
    else
        showLines (lines, loadedLinesMs);
}

//==============================================================================
// The disk job page.

void MasterControlComponent::onExportStarted (const juce::String& titleText, const juce::String& detail)
{
    transientTimer.reset();
    diskJobTitle = titleText;
    diskJobDetail = detail;
    pages.diskJobPageActive = true;
    showDiskJobPage();
    if (diskJobTimer == nullptr)
        diskJobTimer = std::make_unique<SaveProgressTimer> ([this]
                                                            {
                                                                if (pages.diskJobPageActive)
                                                                    showDiskJobPage(); });
    diskJobTimer->startTimer (progressTickMs);
}

void MasterControlComponent::showDiskJobPage()
{
    juce::String status;
    auto statusAlignment = alignCentre;
    const auto position = recordBeatPosition ? recordBeatPosition() : juce::int64 { -1 };
    if (recordBeatPosition && position == 0)
        status = "Press Play";
    else if (recordBeatPosition && position == -2)
        status = "Finishing...";
    else if (recordBeatPosition && position > 0)
    {
        const auto seconds = position - 1;
        status = "REC " + juce::String (seconds / 60).paddedLeft ('0', 2) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
    }
    else
    {
        status = progressBar (exportProgress ? exportProgress() : 0.0f);
        statusAlignment = alignLeft;
    }
    writePage (juce::StringArray { diskJobTitle, status, pageNameLimit (diskJobDetail), juce::String ("0=Cancel") }, { alignCentre, statusAlignment, alignCentre, alignLeft });
}

void MasterControlComponent::closeDiskJobPage()
{
    if (! pages.diskJobPageActive)
        return;
    pages.diskJobPageActive = false;
    if (diskJobTimer != nullptr)
        diskJobTimer->stopTimer();
    showHomeScreen();
}

void MasterControlComponent::endProgressDisplay()
{
    if (saveProgressTimer != nullptr)
        saveProgressTimer->stopTimer();
    if (diskJobTimer != nullptr)
        diskJobTimer->stopTimer();
    closeDiskJobPage();
}

void MasterControlComponent::onExportFinished (bool ok, bool cancelled, const juce::String& name, const juce::String& detail, const juce::String& message)
{
    if (diskJobTimer != nullptr)
        diskJobTimer->stopTimer();
    closeDiskJobPage();
    const auto shown = exportFinishedLines (ok, cancelled, name, detail, message);
    showLines (shown.lines, shown.durationMs);
}

//==============================================================================
// The undo history page.

void MasterControlComponent::reloadHistoryRows()
{
    undoHistoryRows = historyRows ? historyRows() : std::vector<HistoryRow>();
    const auto last = juce::jmax (static_cast<int> (undoHistoryRows.size()) - 1, 0);
    undoHistoryIndex = juce::jlimit (0, last, undoHistoryIndex);
    auto top = undoHistoryTop;
    if (undoHistoryIndex < top)
        top = undoHistoryIndex;
    else if (undoHistoryIndex > top + visibleRows - 1)
        top = undoHistoryIndex - (visibleRows - 1);
    undoHistoryTop = juce::jlimit (0, last, top);
}

void MasterControlComponent::openUndoHistoryPage()
{
    transientTimer.reset();
    undoHistoryIndex = 0;
    undoHistoryTop = 0;
    reloadHistoryRows();
    pages.undoHistoryPageActive = true;
    undoHistoryRestoring = false;
    showUndoHistoryPage();
}

void MasterControlComponent::showUndoHistoryPage()
{
    if (undoHistoryRestoring)
        return;
    const auto count = static_cast<int> (undoHistoryRows.size());
    if (count == 0)
    {
        writePage (juce::StringArray { "Undo History", "No history", "", "0=Exit" }, 0);
        return;
    }
    juce::StringArray lines { counterTitle ("Undo History", undoHistoryIndex, count) };
    for (int row = undoHistoryTop; row < undoHistoryTop + visibleRows; ++row)
        lines.add (row < count ? (row == undoHistoryIndex ? ">" : " ") + formatHistoryRow (row + 1, undoHistoryRows[static_cast<size_t> (row)]) : juce::String());
    writePage (lines, 0);
}

void MasterControlComponent::closeUndoHistoryPage()
{
    if (! pages.undoHistoryPageActive)
        return;
    pages.undoHistoryPageActive = false;
    undoHistoryRestoring = false;
    undoHistoryIndex = 0;
    undoHistoryTop = 0;
    undoHistoryRows.clear();
    showHomeScreen();
}

void MasterControlComponent::undoHistoryDigit (int digit)
{
    if (undoHistoryRestoring)
        return;
    const auto count = static_cast<int> (undoHistoryRows.size());
    if (digit == 0)
    {
        closeUndoHistoryPage();
    }
    else if (digit == 7 && count > 0)
    {
        showConfirmPage ("Clear history?", juce::String (count) + (count == 1 ? " checkpoint" : " checkpoints"), [this]
                         { clearHistoryConfirmed(); });
    }
    else if (digit == 9 && undoHistoryIndex < count)
    {
        const auto row = undoHistoryRows[static_cast<size_t> (undoHistoryIndex)];
        if (! row.flag)
        {
            showLines ({ "Checkpoint audio", "missing" }, historyMessageMs);
            return;
        }
        showConfirmPage ("Restore?", juce::String (undoHistoryIndex + 1) + " " + row.label, [this, id = row.number, label = row.label]
                         { restoreCheckpointConfirmed (id, label); });
    }
}

void MasterControlComponent::undoHistoryNav (int key)
{
    if (key == tempo)
    {
        closeUndoHistoryPage();
        return;
    }
    if (undoHistoryRestoring)
        return;
    if (key == enter)
    {
        undoHistoryDigit (9);
        return;
    }
    const auto last = juce::jmax (static_cast<int> (undoHistoryRows.size()) - 1, 0);
    undoHistoryIndex = key == left ? juce::jmax (0, undoHistoryIndex - 1) : juce::jmin (last, undoHistoryIndex + 1);
    if (undoHistoryIndex < undoHistoryTop)
        undoHistoryTop = undoHistoryIndex;
    if (undoHistoryIndex > undoHistoryTop + visibleRows - 1)
        undoHistoryTop = undoHistoryIndex - (visibleRows - 1);
    showUndoHistoryPage();
}

void MasterControlComponent::clearHistoryConfirmed()
{
    if (clearHistory)
        clearHistory();
    reloadHistoryRows();
    showLcdMessage ("History cleared");
}

void MasterControlComponent::restoreCheckpointConfirmed (int id, const juce::String& label)
{
    undoHistoryRestoring = true;
    lcd.clear();
    hideCursor();
    lcd.setLine (1, "Restoring", alignCentre);
    lcd.setLine (2, pageNameLimit (label), alignCentre);
    // "Restoring" is painted before the restore holds the message thread.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MasterControlComponent> (this), id]
                                     {
                                         if (safe == nullptr)
                                             return;
                                         const auto result = safe->restoreHistoryEntry ? safe->restoreHistoryEntry (id)
                                                                                       : project::LoadResult::failure ("Restore unavailable");
                                         safe->undoHistoryRestoring = false;
                                         if (result.ok)
                                         {
                                             safe->closeUndoHistoryPage();
                                             safe->showLcdMessage ("Restored");
                                             return;
                                         }
                                         safe->reloadHistoryRows();
                                         safe->showLines (juce::StringArray::fromLines (result.message), historyMessageMs); });
}

//==============================================================================
// Keys on the Disk pages.

bool MasterControlComponent::handleDiskPageNavKey (int key)
{
    if (pages.saveProjectPageActive)
    {
        if (key == tempo)
            closeSaveProjectPage();
        else if (key == enter)
            savePageSelect();
        else if (saveToDisk && ! (isSaving && isSaving()))
        {
            saveOption = key == left ? 0 : 1;
            showSaveProjectPage();
        }
        return true;
    }
    if (pages.loadProjectPageActive)
    {
        loadPageNav (key);
        return true;
    }
    if (pages.diskJobPageActive)
    {
        if (key == tempo && cancelExport)
            cancelExport();
        return true;
    }
    if (pages.undoHistoryPageActive)
    {
        undoHistoryNav (key);
        return true;
    }
    return false;
}

bool MasterControlComponent::handleDiskPageDigit (int digit)
{
    if (pages.saveProjectPageActive)
    {
        if (digit == 0 || digit == 7)
            closeSaveProjectPage();
        else if (digit == 9)
            savePageSelect();
        return true;
    }
    if (pages.loadProjectPageActive)
    {
        loadPageDigit (digit);
        return true;
    }
    if (pages.diskJobPageActive)
    {
        if (digit == 0 && cancelExport)
            cancelExport();
        return true;
    }
    if (pages.undoHistoryPageActive)
    {
        undoHistoryDigit (digit);
        return true;
    }
    return false;
}
} // namespace tulo
