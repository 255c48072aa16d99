// The master control's function dispatch: what a chosen item of the Set-up and Disk menus does,
// and what moving the highlight or opening and closing a menu ends.

#include "MasterControlComponent.h"

#include "edit/PadLookup.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "ui/face/PerformanceModeManager.h"

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;

    /** The Set-up item whose page a performance mode is; 0 for the other modes. */
    int setupItemOfMode (int mode)
    {
        switch (mode)
        {
            case Mode::truncate: return 19;
            case Mode::channelAssign: return 17;
            case Mode::envelope: return 18;
            case Mode::filters: return 14;
            case Mode::masterEffects: return 15;
            case Mode::padEffects: return 16;
            default: return 0;
        }
    }
} // namespace

void MasterControlComponent::cancelAllPrompts()
{
    cancelPendingPrompts();
    prompts.multiModePending = false;
    prompts.multiModeItem = 0;
    prompts.multiModeBank = -1;
    pages.eraseStage = 0;
    pages.copyStage = 0;
}

void MasterControlComponent::resetMidiPages()
{
    pages.midiSyncPageActive = false;
    pages.midiSyncRow = 0;
    pages.midiMappingPageActive = false;
    midiMappingIndex = 0;
    midiMappingTop = 0;
    midiMappingVerb = 0;
    midiMappingChoices.clear();
    midiMappingLoadStage = false;
    midiMappingLoadDevice = {};
}

void MasterControlComponent::resetMenuHighlight()
{
    if (menuNavigation != nullptr)
        menuNavigation->resetHighlight();
}

void MasterControlComponent::leavePerformanceMode()
{
    // Leaving the channel assignment would commit it; that commit comes with its page.
    if (performanceModes != nullptr && performanceModes->getMode() != Mode::none)
        performanceModes->setMode (Mode::none);
}

void MasterControlComponent::switchToMode (int mode)
{
    if (performanceModes == nullptr || performanceModes->getMode() == mode)
        return;
    performanceModes->setMode (mode);
}

//==============================================================================
void MasterControlComponent::submenuSelected (MenuNavigationManager::MenuId id, int number)
{
    if (id == MenuNavigationManager::setup)
        submenuSelectedInSetup (number);
    else if (id == MenuNavigationManager::disk)
        submenuSelectedInDisk (number);
    else if (id == MenuNavigationManager::midi)
        submenuSelectedInMidi (number);
    else if (id == MenuNavigationManager::sample)
        submenuSelectedInSample (number);
}

void MasterControlComponent::submenuSelectedInSetup (int number)
{
    // The menu stays open: the mode's page is drawn above it.
    switch (number)
    {
        case 10:
        case 11:
        case 12:
        case 13:
            beginMultiModePrompt (number);
            return;
        case 20:
        {
            if (padManager == nullptr || sampleLoader == nullptr)
                return;
            if (menuNavigation == nullptr || ! menuNavigation->isConfirmingSelection())
            {
                // Typed or clicked: the item's yes/no preview first.
                if (menuNavigation != nullptr)
                    menuNavigation->activateHighlight();
                refreshLcdPage();
                return;
            }
            const auto pad = padManager->getSelectedPad();
            if (activeMultiBank() != -1)
                showLcdMessage ("Exit Multi mode first");
            else if (padHasSound (pad))
            {
                menuNavigation->activateHighlight();
                if (deleteSound (pad))
                {
                    prompts.deletePadFromMenu = true;
                    menuNavigation->keepMenuAfterConfirm();
                }
                else
                    refreshLcdPage();
            }
            else
                showLcdMessage ("No sample on Pad " + padDisplayName());
            return;
        }
        case 21:
            resetMenuHighlight();
            pages.sp1200ModePageActive = true;
            showSp1200ModePage();
            return;
        default:
            break;
    }
    if (performanceModes == nullptr)
        return;
    switch (number)
    {
        case 14:
            if (padManager != nullptr)
                switchToMode (Mode::filters);
            break;
        case 15:
            switchToMode (Mode::masterEffects);
            break;
        case 16:
            if (padManager != nullptr)
                switchToMode (Mode::padEffects);
            break;
        case 17:
            if (padManager != nullptr)
                switchToMode (Mode::channelAssign);
            break;
        case 18:
            if (padManager != nullptr)
                switchToMode (Mode::envelope);
            break;
        case 19:
        {
            if (padManager == nullptr)
                break;
            const auto pad = padManager->getSelectedPad();
            if (padHasSound (pad))
            {
                truncatePad = pad;
                switchToMode (Mode::truncate);
            }
            else
            {
                showLcdMessage ("No sample on Pad " + padLabel (validPad (pad) ? pad : 0));
                resetMenuHighlight();
            }
            break;
        }
        default:
            break;
    }
}

void MasterControlComponent::confirmClear (const juce::String& titleText, std::function<bool()> clear, const juce::String& done)
{
    // The clear may be refused (an export renders the project): only a done one says so.
    auto action = [this, clear = std::move (clear), done]
    {
        if (clear && clear())
            showLcdMessage (done);
    };
    // A yes already given on the highlighted item runs the clear at once.
    if (menuNavigation == nullptr || menuNavigation->isHighlightActive())
    {
        action();
        return;
    }
    menuNavigation->closeMenu();
    showConfirmPage (titleText, {}, std::move (action));
}

void MasterControlComponent::submenuSelectedInDisk (int number)
{
    const auto closeMenu = [this]
    {
        if (menuNavigation != nullptr)
            menuNavigation->closeMenu();
    };
    const auto exportConfirm = [this, &closeMenu] (int item, const char* titleText, const std::function<void()>& job)
    {
        closeMenu();
        showDescribedConfirmPage (item, titleText, [job]
                                  {
                                      if (job)
                                          job(); });
    };

    switch (number)
    {
        case 1:
            closeMenu();
            openSaveProjectPage();
            break;
        case 2:
            closeMenu();
            openLoadProjectPage();
            break;
        case 3:
            exportConfirm (3, "Export Pad", exportPad);
            break;
        case 4:
            exportConfirm (4, "Record Beat", exportRecordBeat);
            break;
        case 5:
            exportConfirm (5, "Export Stems", exportStems);
            break;
        case 6:
        case 7:
        case 8:
        {
            if (isRecording && isRecording())
            {
                showLcdMessage ("Stop recording first");
                return;
            }
            if (number == 6)
            {
                const auto bank = padManager != nullptr ? padManager->getActiveBank() : 0;
                const auto letter = bank >= 0 && bank < numBanks ? juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)) : juce::String ("?");
                confirmClear (
                    "Clear Bank " + letter + "?", [this, bank]
                    { return clearBank && clearBank (bank); },
                    "Bank " + letter + " cleared");
            }
            else if (number == 7)
            {
                confirmClear (
                    "Clear All Banks?", [this]
                    { return clearAllBanks && clearAllBanks(); },
                    "All banks cleared");
            }
            else
            {
                confirmClear (
                    "Clear Seg/Songs?", [this]
                    { return clearSegmentsAndSongs && clearSegmentsAndSongs(); },
                    "Seg+Songs cleared");
            }
            break;
        }
        case 11:
            closeMenu();
            if (newProject)
                newProject();
            break;
        case 12:
            closeMenu();
            if (importFromDisk)
                importFromDisk();
            else
                showLcdMessage ("Import standalone");
            break;
        case 13:
        case 14:
        {
            closeMenu();
            const auto& job = number == 13 ? exportSp12 : exportHfe;
            if (job)
                exportConfirm (number, number == 13 ? "SP-1200 disk" : "SP-1200 HFE", job);
            else
                showLcdMessage ("Export standalone");
            break;
        }
        case 15:
            closeMenu();
            openUndoHistoryPage();
            break;
        case 9:
            defineMixFromDesk();
            break;
        case 10:
            openSelectMixPage();
            break;
        default:
            break;
    }
}

//==============================================================================
void MasterControlComponent::highlightChanged (MenuNavigationManager::MenuId id, int index)
{
    if (id == MenuNavigationManager::midi)
        resetMidiPages();
    else if (id == MenuNavigationManager::setup)
    {
        pages.sp1200ModePageActive = false;
    }
    cancelAllPrompts();

    const auto ownItem = setupItemOfMode (performanceMode());
    if (ownItem != 0 && menuNavigation != nullptr)
    {
        const auto& items = menuNavigation->getMenu (MenuNavigationManager::setup).items;
        const auto highlighted = index >= 0 && index < static_cast<int> (items.size()) ? items[static_cast<size_t> (index)].number : -1;
        if (highlighted == ownItem)
        {
            // The highlight is on the mode's own item: its page stays.
            refreshLcdPage();
            return;
        }
        leavePerformanceMode();
    }
    refreshLcdPage();
}

void MasterControlComponent::menuChanged (MenuNavigationManager::MenuId id)
{
    const auto opened = id != MenuNavigationManager::none;
    cancelAllPrompts();
    if (opened && confirm.active && ! pages.saveProjectPageActive && ! pages.loadProjectPageActive && ! pages.diskJobPageActive
        && ! pages.undoHistoryPageActive)
        answerConfirmPage (false);
    if (pages.liveEraseHelpVisible)
        dismissLiveEraseHelp();
    pages.selectMixPageActive = false;

    if (opened)
        endSongStepEditing();
    // Opening a menu closes the tempo page.
    if (opened && tempoEntryActive)
    {
        tempoEntryActive = false;
        tempoDigitCount = 0;
        setNavKeyRepeat();
    }

    const auto confirming = menuNavigation != nullptr && menuNavigation->isConfirmingSelection();
    const auto mode = performanceMode();
    if (mode != Mode::none && ! confirming)
    {
        // A menu opening leaves every mode; one closing only the modes with a page.
        if (opened || (mode >= Mode::truncate && mode <= Mode::sampling))
            leavePerformanceMode();
    }

    if (pages.saveProjectPageActive || pages.loadProjectPageActive || pages.diskJobPageActive || pages.undoHistoryPageActive)
    {
        closeSaveProjectPage();
        closeLoadProjectPage();
        closeDiskJobPage();
        closeUndoHistoryPage();
    }
    resetMidiPages();
    pages.sp1200ModePageActive = false;

    if (opened)
    {
        showMenuTitlePage (id);
        return;
    }
    // A confirmed choice that closed the menu leaves its message showing.
    if (confirming && isTransientMessageShowing())
        return;
    refreshLcdPage();
}
} // namespace tulo
