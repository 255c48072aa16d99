// The master control's function dispatch: what a chosen item of the Set-up and Disk menus does,
// and what moving the highlight or opening and closing a menu ends.

#include "ui/face/MasterControlDispatch.h"

#include "ui/face/MasterControlConfirmPage.h"
#include "ui/face/MasterControlDiskPages.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlMidiPages.h"
#include "ui/face/MasterControlMixPages.h"
#include "ui/face/MasterControlModePages.h"
#include "ui/face/MasterControlPadActions.h"
#include "ui/face/MasterControlPreviewPages.h"
#include "ui/face/MasterControlSamplingPages.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlSegmentPages.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/MasterControlSongEdit.h"
#include "ui/face/MasterControlSoundPages.h"
#include "ui/face/MasterControlTempoPage.h"
#include "ui/lcd/FaceValueHelpers.h"

#include "edit/PadLookup.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "ui/face/PerformanceModeManager.h"

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;
    // Used by digitEntered() to centre the typed item number on the LCD's second line.
    constexpr int columns = LCDDisplayComponent::columnCount;

    /** The Set-up item whose page a performance mode is; 0 for the other modes. */
    int setupItemOfMode (int mode)
    {
        // The inverse of the mode cases in submenuSelectedInSetup(): Mode::filters gives 14, the
        // item that switches to Mode::filters. highlightChanged() relies on the pair agreeing, so
        // a mode added to one switch needs its case in the other. 0 can stand for "no item"
        // because it is not a Set-up item number.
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

// The services are held by reference, so they must outlive this object, and a callback assigned to
// them later is the one that runs. Pages consists of references, so copying it into parts copies
// no page.
MasterControlDispatch::MasterControlDispatch (const MasterControlPageContext& contextToUse, const MasterControlDiskServices& diskServices, Pages pagesToUse)
    : context (contextToUse), screen (contextToUse.screen), pages (contextToUse.pages), prompts (contextToUse.prompts), links (contextToUse.links), services (diskServices), parts (pagesToUse)
{
}

//==============================================================================
void MasterControlDispatch::submenuSelected (MenuNavigationManager::MenuId id, int number)
{
    // Set-up and Disk items are carried out in this class; MIDI and Sample items go on to their
    // own pages with the number unchanged. Another id does nothing.
    if (id == MenuNavigationManager::setup)
        submenuSelectedInSetup (number);
    else if (id == MenuNavigationManager::disk)
        submenuSelectedInDisk (number);
    else if (id == MenuNavigationManager::midi)
        parts.midi.submenuSelected (number);
    else if (id == MenuNavigationManager::sample)
        parts.sampling.submenuSelected (number);
}

// Works in two stages. The first switch takes the items that can do without a performance-mode
// manager; the second takes those that switch to a mode and is reached only when a manager is
// attached.
void MasterControlDispatch::submenuSelectedInSetup (int number)
{
    // The menu stays open: the mode's page is drawn above it.
    switch (number)
    {
        case 10:
        case 11:
        case 12:
        case 13:
            parts.modes.beginMultiModePrompt (number);
            return;
        case 20:
        {
            // Deleting needs both the pad manager and the sample loader; without either, the
            // choice ends with no message.
            if (links.padManager() == nullptr || links.sampleLoader() == nullptr)
                return;
            // The item passes through here twice. The first time no confirmation is running, so it
            // activates the highlight to ask its question and returns. The second time
            // isConfirmingSelection() is true and the deletion goes ahead. A null menu navigation
            // also ends here, which is why the code below can use the pointer without testing it
            // again.
            if (links.menuNavigation() == nullptr || ! links.menuNavigation()->isConfirmingSelection())
            {
                // Typed or clicked: the item's yes/no preview first.
                if (links.menuNavigation() != nullptr)
                    links.menuNavigation()->activateHighlight();
                context.host.refreshLcdPage();
                return;
            }
            const auto pad = links.padManager()->getSelectedPad();
            // An active multi bank (anything but -1) refuses the deletion before the pad is even
            // looked at, so its message wins over the one for an empty pad.
            if (parts.modes.activeMultiBank() != -1)
                screen.showMessage ("Exit Multi mode first");
            else if (links.padHasSound (pad))
            {
                links.menuNavigation()->activateHighlight();
                if (parts.padActions.deleteSound (pad))
                {
                    // On success the pending prompt is marked as coming from the menu and the menu
                    // is told to stay after the confirmation. On failure neither is set and the
                    // LCD is just drawn again.
                    prompts.deletePadFromMenu = true;
                    links.menuNavigation()->keepMenuAfterConfirm();
                }
                else
                    context.host.refreshLcdPage();
            }
            else
                screen.showMessage ("No sample on Pad " + links.padDisplayName());
            return;
        }
        case 21:
            parts.modes.openSp1200ModePage();
            return;
        default:
            break;
    }
    // Items 14 to 19 all switch to a mode, so without a manager they do nothing.
    if (links.performanceModes() == nullptr)
        return;
    switch (number)
    {
        case 14:
            if (links.padManager() != nullptr)
                links.switchToMode (Mode::filters);
            break;
        // Alone among the six mode items, this one needs no pad manager: the master chain belongs
        // to no pad.
        case 15:
            links.switchToMode (Mode::masterEffects);
            break;
        case 16:
            if (links.padManager() != nullptr)
                links.switchToMode (Mode::padEffects);
            break;
        case 17:
            if (links.padManager() != nullptr)
                links.switchToMode (Mode::channelAssign);
            break;
        case 18:
            if (links.padManager() != nullptr)
                links.switchToMode (Mode::envelope);
            break;
        case 19:
        {
            if (links.padManager() == nullptr)
                break;
            const auto pad = links.padManager()->getSelectedPad();
            if (links.padHasSound (pad))
            {
                // The pad is set before the switch, so the truncate mode starts with its pad
                // already known.
                parts.sound.setTruncatePad (pad);
                links.switchToMode (Mode::truncate);
            }
            else
            {
                // An invalid pad number is labelled as pad 0, so padLabel() gets a valid index. No
                // mode is entered on this path, hence the reset of the menu's highlight.
                screen.showMessage ("No sample on Pad " + padLabel (validPad (pad) ? pad : 0));
                links.resetMenuHighlight();
            }
            break;
        }
        default:
            break;
    }
}

// Runs a clear either at once or after a yes on the confirm page. The action holds its own copies
// of the clear and the message because the confirm page may call it long after this method has
// returned.
void MasterControlDispatch::confirmClear (const juce::String& titleText, std::function<bool()> clear, const juce::String& done)
{
    // The clear may be refused (an export renders the project): only a done one says so.
    auto action = [this, clear = std::move (clear), done]
    {
        // An empty function counts as a refusal, so it shows no message either.
        if (clear && clear())
            screen.showMessage (done);
    };
    // A yes already given on the highlighted item runs the clear at once.
    if (links.menuNavigation() == nullptr || links.menuNavigation()->isHighlightActive())
    {
        // This path is also taken when there is no menu navigation; the clear then runs without a
        // question.
        action();
        return;
    }
    // The menu closes before the question appears, because menuChanged() cancels prompts and
    // clears page flags and should have finished by then.
    links.menuNavigation()->closeMenu();
    parts.confirm.show (titleText, {}, std::move (action));
}

void MasterControlDispatch::submenuSelectedInDisk (int number)
{
    const auto closeMenu = [this]
    {
        if (links.menuNavigation() != nullptr)
            links.menuNavigation()->closeMenu();
    };
    // Closes the menu, then asks on a described confirm page. The job is copied into the answer's
    // callback, since the page outlives this call. With an empty job the page still appears, but a
    // yes does nothing.
    const auto exportConfirm = [this, &closeMenu] (int item, const char* titleText, const std::function<void()>& job)
    {
        closeMenu();
        parts.disk.showDescribedConfirmPage (item, titleText, [job]
                                             {
                                      if (job)
                                          job(); });
    };

    switch (number)
    {
        case 1:
            closeMenu();
            parts.disk.openSaveProjectPage();
            break;
        case 2:
            closeMenu();
            parts.disk.openLoadProjectPage();
            break;
        case 3:
            exportConfirm (3, "Export Pad", services.exportPad);
            break;
        case 4:
            exportConfirm (4, "Record Beat", services.exportRecordBeat);
            break;
        case 5:
            exportConfirm (5, "Export Stems", services.exportStems);
            break;
        case 6:
        case 7:
        case 8:
        {
            // Checked before any question is asked, so none of the three clears can be started
            // during a recording. If no isRecording service is set, the machine counts as not
            // recording.
            if (services.isRecording && services.isRecording())
            {
                screen.showMessage ("Stop recording first");
                return;
            }
            if (number == 6)
            {
                // The bank is fixed when the item is chosen and captured by value. The bank
                // cleared is thus the one named in the question, even if the active bank changes
                // before the answer. Without a pad manager it is bank 0.
                const auto bank = links.padManager() != nullptr ? links.padManager()->getActiveBank() : 0;
                const auto letter = bankLetter (bank);
                confirmClear (
                    "Clear Bank " + letter + "?", [this, bank]
                    { return services.clearBank && services.clearBank (bank); },
                    "Bank " + letter + " cleared");
            }
            else if (number == 7)
            {
                confirmClear (
                    "Clear All Banks?", [this]
                    { return services.clearAllBanks && services.clearAllBanks(); },
                    "All banks cleared");
            }
            else
            {
                // Item 8, the last of the three. As with the other two clears, a missing service
                // makes the callback return false, and no "cleared" message appears.
                confirmClear (
                    "Clear Seg/Songs?", [this]
                    { return services.clearSegmentsAndSongs && services.clearSegmentsAndSongs(); },
                    "Seg+Songs cleared");
            }
            break;
        }
        case 11:
            closeMenu();
            if (services.newProject)
                services.newProject();
            break;
        case 12:
            closeMenu();
            // Unlike New Project above, a missing import service is reported on the LCD.
            if (services.importFromDisk)
                services.importFromDisk();
            else
                screen.showMessage ("Import standalone");
            break;
        case 13:
        case 14:
        {
            closeMenu();
            // The job is tested before the confirm page is shown, so a missing export gives a
            // message instead of a question. Items 3 to 5 make no such test.
            const auto& job = number == 13 ? services.exportSp12 : services.exportHfe;
            if (job)
                exportConfirm (number, number == 13 ? "SP-1200 disk" : "SP-1200 HFE", job);
            else
                screen.showMessage ("Export standalone");
            break;
        }
        case 15:
            closeMenu();
            parts.disk.openUndoHistoryPage();
            break;
        case 9:
            // Items 9 and 10 do not close the menu here; they hand over to the mix pages with it
            // as it stands.
            parts.mix.defineMixFromDesk();
            break;
        case 10:
            parts.mix.openSelectMixPage();
            break;
        default:
            break;
    }
}

//==============================================================================
void MasterControlDispatch::highlightChanged (MenuNavigationManager::MenuId id, int index)
{
    // Pages drawn for the previously highlighted item are dropped here, by menu; the prompts are
    // cancelled below whichever menu it is.
    if (id == MenuNavigationManager::midi)
        parts.midi.reset();
    else if (id == MenuNavigationManager::setup)
    {
        pages.sp1200ModePageActive = false;
    }
    context.cancelAllPrompts();

    // A mode survives a move of the highlight if it is on the mode's own item. In Mode::filters
    // (item 14), landing on 14 keeps the page, and landing on 15 leaves the mode. Modes without an
    // item of their own give 0 and are left alone.
    const auto ownItem = setupItemOfMode (links.performanceMode());
    if (ownItem != 0 && links.menuNavigation() != nullptr)
    {
        const auto& items = links.menuNavigation()->getMenu (MenuNavigationManager::setup).items;
        // An index outside the menu becomes -1, which matches no item, so the mode is left.
        const auto highlighted = index >= 0 && index < static_cast<int> (items.size()) ? items[static_cast<size_t> (index)].number : -1;
        if (highlighted == ownItem)
        {
            // The highlight is on the mode's own item: its page stays.
            context.host.refreshLcdPage();
            return;
        }
        links.leavePerformanceMode();
    }
    context.host.refreshLcdPage();
}

void MasterControlDispatch::menuChanged (MenuNavigationManager::MenuId id)
{
    // MenuId none means that the menu has closed; any other id is the menu that has opened.
    const auto opened = id != MenuNavigationManager::none;
    context.cancelAllPrompts();
    // Opening a menu answers an open question with no. When one of the four disk pages is active
    // the answer is skipped, and closeAll() further down ends that page instead.
    if (opened && parts.confirm.isOpen() && ! pages.saveProjectPageActive && ! pages.loadProjectPageActive && ! pages.diskJobPageActive
        && ! pages.undoHistoryPageActive)
        parts.disk.answerConfirmPage (false);
    if (pages.liveEraseHelpVisible)
        parts.segments.dismissLiveEraseHelp();
    pages.selectMixPageActive = false;

    if (opened)
        parts.songEdit.endSongStepEditing();
    // Opening a menu closes the tempo page.
    if (opened && parts.tempo.isTempoEntryActive())
        parts.tempo.close();

    const auto confirming = links.menuNavigation() != nullptr && links.menuNavigation()->isConfirmingSelection();
    const auto mode = links.performanceMode();
    // While a choice is being confirmed the mode stays, because the chosen item may just have
    // entered it. The range test below depends on the order of the enumerators from truncate to
    // sampling, so a mode placed between them is left on closing too.
    if (mode != Mode::none && ! confirming)
    {
        // A menu opening leaves every mode; one closing only the modes with a page.
        if (opened || (mode >= Mode::truncate && mode <= Mode::sampling))
            links.leavePerformanceMode();
    }

    if (pages.saveProjectPageActive || pages.loadProjectPageActive || pages.diskJobPageActive || pages.undoHistoryPageActive)
        parts.disk.closeAll();
    // Done on opening and on closing alike, so no MIDI or SP-1200 mode page remains from the menu
    // before.
    parts.midi.reset();
    pages.sp1200ModePageActive = false;

    if (opened)
    {
        parts.preview.showMenuTitlePage (id);
        return;
    }
    // A confirmed choice that closed the menu leaves its message showing.
    if (confirming && screen.isMessageShowing())
        return;
    context.host.refreshLcdPage();
}

//==============================================================================
// The keypad entry of an item number.

void MasterControlDispatch::digitEntered (int digit, int position)
{
    if (links.menuNavigation() == nullptr)
        return;
    // Set-up items run from 10 to 21 and take two digits; entry in the other menus is laid out for
    // one.
    const auto expected = links.menuNavigation()->getCurrentMenuId() == MenuNavigationManager::setup ? 2 : 1;
    if (position == 0)
    {
        // The first digit wipes the page and puts the menu's title on the top line; later digits
        // are added to what is there.
        screen.lcd().clear();
        if (const auto* menu = links.menuNavigation()->getCurrentMenu())
            screen.lcd().setLine (0, menu->title, 1);
    }
    // Centres the whole number, not the single digit, so the first digit does not move when the
    // second arrives.
    const auto firstColumn = (columns - expected) / 2;
    screen.lcd().setCharacter (firstColumn + position, 1, static_cast<juce::juce_wchar> ('0' + digit));
    // In Set-up the first digit (position 0) leaves the cursor blinking one cell to the right, and
    // the second (position 1) hides it.
    if (position + 1 < expected)
        screen.blinkCursorAt (firstColumn + position + 1, 1);
    else
        screen.hideCursor();
}

void MasterControlDispatch::numberEntered()
{
    // Just ends the cursor's blinking; the number itself is not acted on here.
    screen.hideCursor();
}

void MasterControlDispatch::entryCancelled()
{
    screen.hideCursor();
}

void MasterControlDispatch::entryCleared()
{
    // Brings back the title page that the typed digits replaced. With no menu open there is
    // nothing to restore.
    if (links.isMenuOpen())
        parts.preview.showMenuTitlePage (links.menuNavigation()->getCurrentMenuId());
}
} // namespace tulo
