// The Disk menu's pages of the master control: save, load and the staged loads, the export and
// Record Beat progress with their results, and the undo history. Every file job is the machine
// view's; the pages only ask, show and wait for the reports.

#include "ui/face/MasterControlDiskPages.h"

#include "project/document/ProjectFolders.h"
#include "ui/face/MasterControlConfirmPage.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/lcd/FaceValueHelpers.h"
#include "ui/lcd/LcdTextWrap.h"
#include "ui/lcd/ProjectLcd.h"

#include <cmath>

namespace tulo
{
namespace
{
    using enum LcdNavKeys::Key;
    constexpr int columns = LCDDisplayComponent::columnCount;
    // A history row with its mark fits in 18 characters; the cursor in front of it makes 19.
    constexpr int pageNameMax = 18;
    constexpr int shortNameMax = 12;
    // The cells alone; the two brackets bring the bar to 20 characters.
    constexpr int barCells = 18;
    constexpr int progressTickMs = 125;
    constexpr int loadedLinesMs = 2500;
    constexpr int failureMs = 3000;
    constexpr int historyMessageMs = 2000;
    // The list pages spend their first line on the title, which leaves three for rows.
    constexpr int visibleRows = 3;
    constexpr int alignLeft = 0;
    constexpr int alignCentre = 1;

    /** After the last separator of either kind, up to the last dot after it. */
    juce::String baseNameOfPath (const juce::String& path)
    {
        // Without a separator both searches give -1, so the cut starts at 0 and the whole text is
        // the name. "C:\beats\Intro.v2.bin" gives "Intro.v2": the last dot ends the name, earlier
        // ones stay.
        const auto name = path.substring (juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/')) + 1);
        const auto dot = name.lastIndexOfChar ('.');
        return dot >= 0 ? name.substring (0, dot) : name;
    }

    juce::String fileBaseName (const juce::File& file)
    {
        return baseNameOfPath (file.getFullPathName());
    }

    // The fraction is clamped first, so filled stays within 0 to 18 and the bar keeps its length.
    // 0.25 gives 4.5 cells, rounded to 4; 0.75 gives 13.5, rounded to 14.
    juce::String progressBar (float fraction)
    {
        // Halves go to the even count, as the rounding of the hardware's bar did.
        const auto filled = static_cast<int> (std::nearbyint (juce::jlimit (0.0f, 1.0f, fraction) * static_cast<float> (barCells)));
        return "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", barCells - filled) + "]";
    }

    // The callers insert their heading at index 0 of the result, so the wrapped text starts on the
    // line below it.
    juce::StringArray errorLines (const juce::String& text)
    {
        return lcdtext::wrapLines (text, columns, 3, 2);
    }
} // namespace

// The screen, the flags, the host, the confirm page and the services are held by reference and
// must outlive this object. The services are read at the moment of use, and the callbacks may be
// empty, which is why they are tested before a call.
MasterControlDiskPages::MasterControlDiskPages (const MasterControlPageContext& context, MasterControlConfirmPage& confirmPage, const MasterControlDiskServices& diskServices)
    : screen (context.screen), lcd (context.screen.lcd()), pages (context.pages), host (context.host), confirm (confirmPage), services (diskServices)
{
}

//==============================================================================
// Texts.

juce::String MasterControlDiskPages::shortProjectName (const juce::String& name, bool dirty)
{
    // The "~" takes the place of the 12th character: "MidnightGroove", 14 long, becomes
    // "MidnightGro~". The star comes on top of the limit, so a dirty name can reach 13.
    const auto shown = name.length() > shortNameMax ? name.substring (0, shortNameMax - 1) + "~" : name;
    return dirty ? shown + "*" : shown;
}

// The mark is reserved before the label is cut, so a long label can't push it off the row. Without
// a mark the text is cut to 17 characters and "~"; with one, to 16, "~" and "!". Both make 18.
juce::String MasterControlDiskPages::formatHistoryRow (int position, const UndoHistoryRow& row)
{
    const juce::String mark (row.flag ? "" : "!");
    auto text = juce::String (position) + " " + row.label;
    if (text.length() > pageNameMax - mark.length())
        text = text.substring (0, pageNameMax - 1 - mark.length()) + "~";
    return text + mark;
}

//==============================================================================
// The confirm page's callers.

void MasterControlDiskPages::showDescribedConfirmPage (int item, const juce::String& titleText, std::function<void()> onYes)
{
    // The subject is looked up once, when the page opens; without the service the detail is empty.
    const auto detail = services.exportSubject ? services.exportSubject (item) : juce::String();
    confirm.show (titleText, detail, std::move (onYes));
    // This works on the open page, so it has to follow show().
    confirm.showAsDescribed();
}

bool MasterControlDiskPages::answerConfirmPage (bool yes)
{
    // False means that no confirm page was open, and the key is still the caller's to handle.
    if (! confirm.answer (yes))
        return false;
    // The callback has already run here, so these flags tell whether it took over the LCD. A No to
    // "Discard changes?" sets none of them and the load page comes back; a Yes sets loading inside
    // startLoad, and "Loading" stays.
    if (! confirm.isOpen() && ! loading && ! undoHistoryRestoring && ! screen.isMessageShowing())
        redrawPageUnderConfirm();
    return true;
}

void MasterControlDiskPages::closeAll()
{
    // The close methods return at once when their page's flag is down, so a closed page costs no
    // redraw of the home screen.
    closeSaveProjectPage();
    closeLoadProjectPage();
    closeDiskJobPage();
    closeUndoHistoryPage();
}

void MasterControlDiskPages::redrawPageUnderConfirm()
{
    // The flags are tested in the same order as in handleNavKey, so the page drawn is the one that
    // gets the keys.
    if (pages.saveProjectPageActive)
        showSaveProjectPage();
    else if (pages.loadProjectPageActive)
        showLoadProjectPage();
    else if (pages.diskJobPageActive)
        showDiskJobPage();
    else if (pages.undoHistoryPageActive)
        showUndoHistoryPage();
    else
        host.refreshLcdPage();
}

//==============================================================================
// The save page.

void MasterControlDiskPages::openSaveProjectPage()
{
    screen.cancelMessage();
    pages.saveProjectPageActive = true;
    confirm.close();
    saveOption = 0;
    showSaveProjectPage();
}

void MasterControlDiskPages::showSaveProjectPage()
{
    // The page has three forms: the progress of a running save, a two-row menu when saving to disk
    // is offered, and otherwise a plain question. The state is read again at each draw, so a timer
    // tick moves the page from one form to another.
    juce::StringArray lines { "Save Project" };
    std::array<int, LCDDisplayComponent::lineCount> alignment { alignCentre, alignLeft, alignLeft, alignLeft };
    if (services.isSaving && services.isSaving())
    {
        const auto name = services.projectName ? services.projectName() : juce::String();
        // "(untitled)" needs both an empty name and no project file.
        const auto named = name.isNotEmpty() || (services.hasProjectFile && services.hasProjectFile());
        lines.add ("Saving...");
        lines.add (progressBar (services.saveProgress ? services.saveProgress() : 0.0f));
        lines.add (named ? shortProjectName (name, services.hasUnsavedChanges && services.hasUnsavedChanges()) : juce::String ("(untitled)"));
        alignment = { alignCentre, alignCentre, alignLeft, alignCentre };
    }
    else if (services.saveToDisk)
    {
        // savePageSelect makes the same test, so the word shown here matches what a select does.
        const auto hasFile = services.hasProjectFile && services.hasProjectFile();
        lines.add (juce::String (saveOption == 0 ? ">" : " ") + (hasFile ? "Save" : "Save As..."));
        lines.add (juce::String (saveOption == 1 ? ">" : " ") + "Save to Disk...");
        lines.add ("9=Select 0=Exit");
    }
    else
    {
        // Two blank lines keep the question on the fourth line, the one centred below.
        lines.add ({});
        lines.add ({});
        lines.add ("Confirm? (yes/no)");
        alignment[3] = alignCentre;
    }
    screen.writePage (lines, alignment);
}

void MasterControlDiskPages::savePageSelect()
{
    // A select during a save is dropped, so the page can't start a second one.
    if (services.isSaving && services.isSaving())
        return;
    if (saveOption == 1 && services.saveToDisk)
    {
        // The copy stays callable even if closing the page or the call itself replaces the
        // service. The page closes first because that draws the home screen, which would otherwise
        // cover whatever the callback shows.
        auto chosen = services.saveToDisk;
        closeSaveProjectPage();
        chosen();
        return;
    }
    // The page stays open on both of these ways; onProjectSaveFinished closes it after a good
    // save.
    if (services.hasProjectFile && services.hasProjectFile())
    {
        if (services.saveInPlace)
            services.saveInPlace();
    }
    else if (services.openSaveNameDialog)
    {
        services.openSaveNameDialog (services.projectName ? services.projectName() : juce::String());
    }
}

void MasterControlDiskPages::closeSaveProjectPage()
{
    if (! pages.saveProjectPageActive)
        return;
    pages.saveProjectPageActive = false;
    // No redraw is needed here, since the home screen is drawn below.
    confirm.closeAsNo();
    if (saveProgressTimer != nullptr)
        saveProgressTimer->stopTimer();
    host.showHomeScreen();
}

void MasterControlDiskPages::onProjectSaveStarted()
{
    // Shared by the timer and the direct call at the end. A confirm page lying over the save page
    // is left alone.
    const auto redraw = [this]
    {
        if (pages.saveProjectPageActive && ! confirm.isOpen())
            showSaveProjectPage();
    };
    // The timer is made once and kept for later saves. It belongs to this object, so the captured
    // pointer doesn't outlast it.
    if (saveProgressTimer == nullptr)
        saveProgressTimer = std::make_unique<SaveProgressTimer> (redraw);
    // It runs even when the save page is closed: the ticks then draw nothing, but a page opened
    // during the save gets a moving bar.
    saveProgressTimer->startTimer (progressTickMs);
    redraw();
}

void MasterControlDiskPages::onProjectSaveFinished (bool ok, const juce::String& pathOrMessage)
{
    // This comes before the result is shown, because another tick would draw the save page over
    // it.
    if (saveProgressTimer != nullptr)
        saveProgressTimer->stopTimer();
    if (! ok)
    {
        // A failed save leaves the save page's flag up, so the user can try again from there.
        auto lines = errorLines (pathOrMessage);
        lines.insert (0, "Save failed");
        screen.showLines (lines, failureMs);
        return;
    }
    // Closing draws the home screen, so it has to come before the "Saved" text.
    closeSaveProjectPage();
    const auto first = "Saved " + shortProjectName (baseNameOfPath (pathOrMessage), false);
    // The absolute path test guards the File constructor, which asserts on a relative path in
    // JUCE. A project saved straight into the projects folder gets one line; one saved in a
    // subfolder or elsewhere also shows its path.
    const auto elsewhere = pathOrMessage.isNotEmpty() && juce::File::isAbsolutePath (pathOrMessage)
                           && juce::File (pathOrMessage).getParentDirectory() != project::projectsFolder();
    if (elsewhere)
        screen.showLines ({ first, shortenedPath (pathOrMessage) }, MasterControlScreen::messageMs);
    else
        screen.showMessage (first);
}

//==============================================================================
// The load page.

int MasterControlDiskPages::getLoadRowCount() const
{
    return loadFiles.size() + (services.openFromDisk ? 1 : 0);
}

void MasterControlDiskPages::openLoadProjectPage()
{
    screen.cancelMessage();
    // The files are listed once, on opening; one added later appears when the page is opened
    // again.
    loadFiles = services.savedProjectFiles ? services.savedProjectFiles() : juce::Array<juce::File>();
    loadIndex = 0;
    loadTop = 0;
    pages.loadProjectPageActive = true;
    // showLoadProjectPage draws nothing while this is set, so it is lowered before the first draw.
    loading = false;
    showLoadProjectPage();
}

void MasterControlDiskPages::showLoadProjectPage()
{
    // A redraw now would wipe the "Loading" text.
    if (loading)
        return;
    const auto rows = getLoadRowCount();
    if (rows == 0)
    {
        screen.writePage (juce::StringArray { "Load Project", "No saved projects", "", "0=Exit" }, 0);
        return;
    }
    const auto fromDisk = static_cast<bool> (services.openFromDisk);
    juce::StringArray lines { counterTitle ("Load Project", loadIndex, rows) };
    for (int row = loadTop; row < loadTop + visibleRows; ++row)
    {
        // Rows past the end are filled with blanks, so the page has four lines and index 3 below
        // is its last row.
        if (row >= rows)
        {
            lines.add ({});
            continue;
        }
        // With "From Disk" on row 0 the files start at row 1: row 3 shows loadFiles[2]. Without
        // it, row and file index are equal.
        auto name = fromDisk && row == 0 ? juce::String ("From Disk") : fileBaseName (loadFiles[row - (fromDisk ? 1 : 0)]);
        // A cut name is 17 characters and "~", 19 with the cursor.
        if (name.length() >= columns - 1)
            name = name.substring (0, 17) + "~";
        lines.add ((row == loadIndex ? ">" : " ") + name);
    }
    // The note replaces the third row for as long as startLoadOfHighlighted refuses to load.
    if (services.isSaving && services.isSaving())
        lines.set (3, "Saving...");
    screen.writePage (lines, 0);
}

void MasterControlDiskPages::startLoadOfHighlighted()
{
    if (services.isSaving && services.isSaving())
        return;
    const auto fromDisk = static_cast<bool> (services.openFromDisk);
    if (fromDisk && loadIndex == 0)
    {
        auto chosen = services.openFromDisk;
        closeLoadProjectPage();
        chosen();
        return;
    }
    const auto fileIndex = loadIndex - (fromDisk ? 1 : 0);
    // With no rows loadIndex is 0 and the size is 0, so a select on the empty page does nothing.
    if (fileIndex >= 0 && fileIndex < loadFiles.size())
        confirmThenLoad (loadFiles[fileIndex]);
}

void MasterControlDiskPages::loadPageDigit (int digit)
{
    // Keys are swallowed during a load: handleDigit still reports them as handled.
    if (loading)
        return;
    if (digit == 0)
        closeLoadProjectPage();
    else if (digit == 9)
        startLoadOfHighlighted();
}

void MasterControlDiskPages::loadPageNav (int key)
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
    // A key other than Left moves down. The outer jmax is for an empty list: a count of 0 gives
    // jmin (-1, 1), which is -1, and the index goes back to 0.
    loadIndex = key == left ? juce::jmax (0, loadIndex - 1) : juce::jmax (0, juce::jmin (getLoadRowCount() - 1, loadIndex + 1));
    // The window moves just far enough to hold the cursor: from top 0, index 3 lies past row 2, so
    // top becomes 1 and rows 1 to 3 show.
    if (loadIndex < loadTop)
        loadTop = loadIndex;
    if (loadIndex > loadTop + visibleRows - 1)
        loadTop = loadIndex - (visibleRows - 1);
    showLoadProjectPage();
}

void MasterControlDiskPages::closeLoadProjectPage()
{
    if (! pages.loadProjectPageActive)
        return;
    pages.loadProjectPageActive = false;
    loading = false;
    loadIndex = 0;
    loadTop = 0;
    loadFiles.clear();
    host.showHomeScreen();
}

void MasterControlDiskPages::loadProjectFile (const juce::File& file)
{
    // An empty file, a running load or a running save drops the request with no message.
    if (file == juce::File() || loading || (services.isSaving && services.isSaving()))
        return;
    // The page is opened before the question, so a No falls back to the load page. A page already
    // open keeps its cursor.
    if (! pages.loadProjectPageActive)
        openLoadProjectPage();
    confirmThenLoad (file);
}

void MasterControlDiskPages::confirmThenLoad (const juce::File& file)
{
    if (services.hasUnsavedChanges && services.hasUnsavedChanges())
    {
        // The file is captured by value, because the answer comes after this call has returned.
        // The changes are discarded before the load starts; with no callback for No, the project
        // stays as it is.
        confirm.show ("Discard changes?", pageNameLimit (fileBaseName (file)), [this, file]
                      {
                             if (services.discardChanges)
                                 services.discardChanges();
                             startLoad (file); });
        return;
    }
    startLoad (file);
}

void MasterControlDiskPages::startLoad (const juce::File& file)
{
    // Set before anything else, this blocks the page's keys and redraws until onProjectLoaded
    // reports or the load page is closed.
    loading = true;
    // A message ending now would draw over the lines of the load.
    screen.cancelMessage();
    lcd.clear();
    screen.hideCursor();
    lcd.setLine (1, "Loading", alignCentre);
    lcd.setLine (2, pageNameLimit (fileBaseName (file)), alignCentre);
    // The LCD gets painted before the load takes the message thread.
    juce::MessageManager::callAsync ([safe = juce::WeakReference<MasterControlDiskPages> (this), file]
                                     {
                                         // This object may be gone by the time the message is
                                         // delivered; the weak reference is then null.
                                         if (safe == nullptr)
                                             return;
                                         // Without a hook no report would follow, so the flag is
                                         // lowered here or the load page would stay locked.
                                         if (safe->services.loadHook)
                                             safe->services.loadHook (file);
                                         else
                                             safe->loading = false; });
}

void MasterControlDiskPages::startSp12Import (const juce::File& file)
{
    // The load page need not be open: onProjectLoaded lowers this flag itself and its call to
    // close the page then does nothing.
    loading = true;
    screen.cancelMessage();
    lcd.clear();
    screen.hideCursor();
    lcd.setLine (1, "LOADING SEQUENCES", alignCentre);
    // Each line is painted before the next step; the conversion itself holds the thread.
    juce::MessageManager::callAsync ([safe = juce::WeakReference<MasterControlDiskPages> (this), file]
                                     {
                                         if (safe == nullptr)
                                             return;
                                         safe->lcd.setLine (2, "LOADING SOUNDS", alignCentre);
                                         juce::MessageManager::callAsync ([safe, file]
                                                                          {
                                                                              // Tested again, since the object can also go away
                                                                              // between the two turns.
                                                                              if (safe == nullptr)
                                                                                  return;
                                                                              if (safe->services.importSp1200File)
                                                                                  safe->services.importSp1200File (file);
                                                                              else
                                                                                  safe->loading = false; }); });
}

void MasterControlDiskPages::onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail)
{
    // Lowered on failure too, where the load page stays open and has to take keys again.
    loading = false;
    if (! ok)
    {
        auto lines = errorLines (nameOrMessage);
        lines.insert (0, "Load failed");
        screen.showLines (lines, failureMs);
        return;
    }
    closeLoadProjectPage();
    // One to four lines come out of this. With no details and a count of 3 they are "Loaded Intro"
    // and "3 values fixed"; with nothing to add, the single line goes out as an ordinary message.
    juce::StringArray lines { "Loaded " + shortProjectName (nameOrMessage, false) };
    if (detail.isNotEmpty())
        lines.add (detail);
    if (fixedCount > 0)
        lines.add (juce::String (fixedCount) + " values fixed");
    if (secondDetail.isNotEmpty())
        lines.add (secondDetail);
    if (lines.size() == 1)
        screen.showMessage (lines[0]);
    else
        screen.showLines (lines, loadedLinesMs);
}

//==============================================================================
// The disk job page.

void MasterControlDiskPages::onExportStarted (const juce::String& titleText, const juce::String& detail)
{
    screen.cancelMessage();
    // Title and detail are members because the timer redraws from them; a later job changes the
    // texts without a new timer.
    diskJobTitle = titleText;
    diskJobDetail = detail;
    pages.diskJobPageActive = true;
    showDiskJobPage();
    if (diskJobTimer == nullptr)
        diskJobTimer = std::make_unique<SaveProgressTimer> ([this]
                                                            {
                                                                // A message over the page stays its time.
                                                                if (pages.diskJobPageActive && ! screen.isMessageShowing())
                                                                    showDiskJobPage(); });
    diskJobTimer->startTimer (progressTickMs);
}

void MasterControlDiskPages::showDiskJobPage()
{
    juce::String status;
    auto statusAlignment = alignCentre;
    // 0 waits for Play, -2 is finishing and a positive value is recording. Other values, and a
    // missing service, fall through to the export's progress bar.
    const auto position = services.recordBeatPosition ? services.recordBeatPosition() : juce::int64 { -1 };
    if (services.recordBeatPosition && position == 0)
        status = "Press Play";
    else if (services.recordBeatPosition && position == -2)
        status = "Finishing...";
    else if (services.recordBeatPosition && position > 0)
    {
        // The position runs one ahead of the seconds, as 0 is taken by the wait: 1 shows "REC
        // 00:00", and 126 is 125 seconds, "REC 02:05".
        const auto seconds = position - 1;
        status = "REC " + juce::String (seconds / 60).paddedLeft ('0', 2) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
    }
    else
    {
        status = progressBar (services.exportProgress ? services.exportProgress() : 0.0f);
        statusAlignment = alignLeft;
    }
    screen.writePage (juce::StringArray { diskJobTitle, status, pageNameLimit (diskJobDetail), juce::String ("0=Cancel") }, { alignCentre, statusAlignment, alignCentre, alignLeft });
}

void MasterControlDiskPages::closeDiskJobPage()
{
    if (! pages.diskJobPageActive)
        return;
    pages.diskJobPageActive = false;
    if (diskJobTimer != nullptr)
        diskJobTimer->stopTimer();
    host.showHomeScreen();
}

void MasterControlDiskPages::endProgressDisplay()
{
    if (saveProgressTimer != nullptr)
        saveProgressTimer->stopTimer();
    // Stopped here as well, because closeDiskJobPage returns before its own stop when the page
    // isn't open.
    if (diskJobTimer != nullptr)
        diskJobTimer->stopTimer();
    closeDiskJobPage();
}

void MasterControlDiskPages::onExportFinished (bool ok, bool cancelled, const juce::String& name, const juce::String& detail, const juce::String& message)
{
    if (diskJobTimer != nullptr)
        diskJobTimer->stopTimer();
    // The home screen drawn by this call has to be in place before the result lines go over it.
    closeDiskJobPage();
    const auto shown = exportFinishedLines (ok, cancelled, name, detail, message);
    screen.showLines (shown.lines, shown.durationMs);
}

//==============================================================================
// The undo history page.

void MasterControlDiskPages::reloadHistoryRows()
{
    undoHistoryRows = services.historyRows ? services.historyRows() : std::vector<UndoHistoryRow>();
    // The last valid row, or 0 for an empty list, so the limits below stay in order.
    const auto last = juce::jmax (static_cast<int> (undoHistoryRows.size()) - 1, 0);
    // The cursor is kept where it can be. With index 4 and top 2, a list that shrinks to two rows
    // gives last 1, index 1 and top 1.
    undoHistoryIndex = juce::jlimit (0, last, undoHistoryIndex);
    auto top = undoHistoryTop;
    if (undoHistoryIndex < top)
        top = undoHistoryIndex;
    else if (undoHistoryIndex > top + visibleRows - 1)
        top = undoHistoryIndex - (visibleRows - 1);
    undoHistoryTop = juce::jlimit (0, last, top);
}

void MasterControlDiskPages::openUndoHistoryPage()
{
    screen.cancelMessage();
    // reloadHistoryRows keeps the old cursor, so it is reset beforehand.
    undoHistoryIndex = 0;
    undoHistoryTop = 0;
    reloadHistoryRows();
    pages.undoHistoryPageActive = true;
    undoHistoryRestoring = false;
    showUndoHistoryPage();
}

void MasterControlDiskPages::showUndoHistoryPage()
{
    if (undoHistoryRestoring)
        return;
    const auto count = static_cast<int> (undoHistoryRows.size());
    if (count == 0)
    {
        screen.writePage (juce::StringArray { "Undo History", "No history", "", "0=Exit" }, 0);
        return;
    }
    juce::StringArray lines { counterTitle ("Undo History", undoHistoryIndex, count) };
    // Rows are numbered from 1 on the LCD but indexed from 0; those past the end stay blank.
    for (int row = undoHistoryTop; row < undoHistoryTop + visibleRows; ++row)
        lines.add (row < count ? (row == undoHistoryIndex ? ">" : " ") + formatHistoryRow (row + 1, undoHistoryRows[static_cast<size_t> (row)]) : juce::String());
    screen.writePage (lines, 0);
}

void MasterControlDiskPages::closeUndoHistoryPage()
{
    if (! pages.undoHistoryPageActive)
        return;
    pages.undoHistoryPageActive = false;
    undoHistoryRestoring = false;
    undoHistoryIndex = 0;
    undoHistoryTop = 0;
    undoHistoryRows.clear();
    host.showHomeScreen();
}

void MasterControlDiskPages::undoHistoryDigit (int digit)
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
        confirm.show ("Clear history?", juce::String (count) + (count == 1 ? " checkpoint" : " checkpoints"), [this]
                      { clearHistoryConfirmed(); });
    }
    else if (digit == 9 && undoHistoryIndex < count)
    {
        // A copy of the row. The test of the index against the count also covers the empty list,
        // where 0 is not below 0.
        const auto row = undoHistoryRows[static_cast<size_t> (undoHistoryIndex)];
        // These are the rows marked "!"; they get a message in place of the question.
        if (! row.flag)
        {
            screen.showLines ({ "Checkpoint audio", "missing" }, historyMessageMs);
            return;
        }
        // The page shows the place in the list, but the restore goes by the row's own number: the
        // second row with number 17 reads "2" and restores 17. Number and label are copied, so the
        // answer doesn't depend on the rows still being there.
        confirm.show ("Restore?", juce::String (undoHistoryIndex + 1) + " " + row.label, [this, id = row.number, label = row.label]
                      { restoreCheckpointConfirmed (id, label); });
    }
}

void MasterControlDiskPages::undoHistoryNav (int key)
{
    // Tested before the restoring flag, so Tempo closes the page even with a restore pending,
    // while digit 0 is ignored.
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

void MasterControlDiskPages::clearHistoryConfirmed()
{
    if (services.clearHistory)
        services.clearHistory();
    // Reading the rows again also brings the cursor back into range.
    reloadHistoryRows();
    screen.showMessage ("History cleared");
}

void MasterControlDiskPages::restoreCheckpointConfirmed (int id, const juce::String& label)
{
    // answerConfirmPage reads this right after the callback returns; without it the history page
    // would be drawn over "Restoring".
    undoHistoryRestoring = true;
    lcd.clear();
    screen.hideCursor();
    lcd.setLine (1, "Restoring", alignCentre);
    lcd.setLine (2, pageNameLimit (label), alignCentre);
    // "Restoring" is painted before the restore holds the message thread.
    juce::MessageManager::callAsync ([safe = juce::WeakReference<MasterControlDiskPages> (this), id]
                                     {
                                         if (safe == nullptr)
                                             return;
                                         // A missing service becomes a failed result, so both
                                         // cases end on the same path below.
                                         const auto result = safe->services.restoreHistoryEntry ? safe->services.restoreHistoryEntry (id)
                                                                                       : project::LoadResult::failure ("Restore unavailable");
                                         // Lowered before the outcome is handled, since the
                                         // history page neither draws nor takes digits while it is
                                         // set.
                                         safe->undoHistoryRestoring = false;
                                         if (result.ok)
                                         {
                                             safe->closeUndoHistoryPage();
                                             safe->screen.showMessage ("Restored");
                                             return;
                                         }
                                         // After a failure the page stays open, with its rows read
                                         // again.
                                         safe->reloadHistoryRows();
                                         safe->screen.showLines (juce::StringArray::fromLines (result.message), historyMessageMs); });
}

//==============================================================================
// Keys on the Disk pages.

bool MasterControlDiskPages::handleNavKey (int key)
{
    // An open page takes every key, also those it has no use for; false is returned when none of
    // the four is open.
    if (pages.saveProjectPageActive)
    {
        if (key == tempo)
            closeSaveProjectPage();
        else if (key == enter)
            savePageSelect();
        else if (services.saveToDisk && ! (services.isSaving && services.isSaving()))
        {
            // The cursor moves only while the menu form is showing. Left picks the first row, the
            // remaining key the second.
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
        // This only asks for the cancel. The page stays up until onExportFinished or another close
        // takes it down.
        if (key == tempo && services.cancelExport)
            services.cancelExport();
        return true;
    }
    if (pages.undoHistoryPageActive)
    {
        undoHistoryNav (key);
        return true;
    }
    return false;
}

bool MasterControlDiskPages::handleDigit (int digit)
{
    if (pages.saveProjectPageActive)
    {
        // 7 counts as No here, as on the confirm page.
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
        if (digit == 0 && services.cancelExport)
            services.cancelExport();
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
