#pragma once

#include "ui/face/MasterControlPageContext.h"
#include "ui/face/MasterControlServices.h"
#include "ui/lcd/LcdTimers.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

class LCDDisplayComponent;

namespace tulo
{
class MasterControlConfirmPage;

/** The Disk menu's pages of the master control: save, load and the staged loads, the export
    and Record Beat progress with their results, and the undo history. Every file job is the
    machine view's; the pages only ask, show and wait for the reports. Message thread. */
class MasterControlDiskPages
{
public:
    MasterControlDiskPages (const MasterControlPageContext& context, MasterControlConfirmPage& confirm, const MasterControlDiskServices& services);

    //==============================================================================
    /** A confirm page answered: the page under it comes back, unless the answer opened
        another page, showed a message or started a load or a restore. */
    bool answerConfirmPage (bool yes);
    /** The confirm page of an export: its detail is the export's subject. */
    void showDescribedConfirmPage (int item, const juce::String& title, std::function<void()> onYes);
    /** The open Disk page again, or the page that applies. */
    void redrawPageUnderConfirm();
    /** Closes the save, load, disk job and undo history pages. */
    void closeAll();

    //==============================================================================
    void openSaveProjectPage();
    void showSaveProjectPage();
    void closeSaveProjectPage();
    void openLoadProjectPage();
    void showLoadProjectPage();
    void closeLoadProjectPage();
    /** A file chosen outside the page: the page opens and the load is confirmed. */
    void loadProjectFile (const juce::File& file);
    /** Asks "Discard changes?" first when the project has unsaved changes. */
    void confirmThenLoad (const juce::File& file);
    /** Sets the loading flag, shows "Loading" and the file's name, and hands the file to the
        load hook on a later turn of the message loop. */
    void startLoad (const juce::File& file);
    /** Sets the loading flag, shows "LOADING SEQUENCES", then "LOADING SOUNDS", and hands the
        file to the import hook two turns of the message loop later. */
    void startSp12Import (const juce::File& file);
    bool isLoading() const noexcept { return loading; }
    /** The page's rows: "From Disk" counts as one. */
    int getLoadRowCount() const;

    // The reports of the project document and the exports.
    void onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail);
    void onProjectSaveStarted();
    void onProjectSaveFinished (bool ok, const juce::String& pathOrMessage);
    void onExportStarted (const juce::String& title, const juce::String& detail);
    void onExportFinished (bool ok, bool cancelled, const juce::String& name, const juce::String& detail, const juce::String& message);
    /** The disk job page closes and the save timer stops. */
    void endProgressDisplay();

    void showDiskJobPage();
    void closeDiskJobPage();

    void openUndoHistoryPage();
    void showUndoHistoryPage();
    void closeUndoHistoryPage();
    void reloadHistoryRows();
    int getUndoHistoryIndex() const noexcept { return undoHistoryIndex; }
    bool isUndoHistoryRestoring() const noexcept { return undoHistoryRestoring; }

    /** The save page's and the disk job page's timers (125 ms); null until first used. */
    SaveProgressTimer* getSaveProgressTimer() noexcept { return saveProgressTimer.get(); }
    SaveProgressTimer* getDiskJobTimer() noexcept { return diskJobTimer.get(); }

    /** Tempo 0, Left 1, Right 2, Enter 3 on an open Disk page; false when none is open. */
    bool handleNavKey (int key);
    bool handleDigit (int digit);

    //==============================================================================
    // Texts the Disk pages share.

    /** 12 characters at most, the 12th "~" when it was longer; "*" after it when dirty. */
    static juce::String shortProjectName (const juce::String& name, bool dirty);
    /** The row as the page shows it, after the cursor: its place from 1, the label, "!" when
        it cannot be restored; 19 characters at most. */
    static juce::String formatHistoryRow (int position, const UndoHistoryRow& row);

private:
    void savePageSelect();
    void loadPageDigit (int digit);
    void loadPageNav (int key);
    void startLoadOfHighlighted();
    void undoHistoryDigit (int digit);
    void undoHistoryNav (int key);
    void clearHistoryConfirmed();
    void restoreCheckpointConfirmed (int id, const juce::String& label);

    MasterControlScreen& screen;
    LCDDisplayComponent& lcd;
    PageFlags& pages;
    ILcdPageHost& host;
    MasterControlConfirmPage& confirm;
    const MasterControlDiskServices& services;

    bool loading = false;
    int saveOption = 0;
    std::unique_ptr<SaveProgressTimer> saveProgressTimer;
    int loadIndex = 0;
    int loadTop = 0;
    juce::Array<juce::File> loadFiles;
    juce::String diskJobTitle, diskJobDetail;
    std::unique_ptr<SaveProgressTimer> diskJobTimer;
    bool undoHistoryRestoring = false;
    int undoHistoryIndex = 0;
    int undoHistoryTop = 0;
    std::vector<UndoHistoryRow> undoHistoryRows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MasterControlDiskPages)
};
} // namespace tulo
