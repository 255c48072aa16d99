// The master control's reactions to changes made elsewhere: the performance mode and its
// faders, bank switches and pad selection. Each closes exactly the pages it names, then
// redraws.

#include "MasterControlComponent.h"

#include "edit/PadLookup.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;
    constexpr int barFirstColumn = 5;
} // namespace

void MasterControlComponent::performanceModeChanged (int mode)
{
    if (mode != Mode::none)
    {
        if (tempoEntryActive)
        {
            tempoEntryActive = false;
            tempoDigitCount = 0;
            setNavKeyRepeat();
            showHomeScreen();
        }
        dropNumberEntry();
        endSongStepEditing();
        if (pages.diskJobPageActive)
            closeDiskJobPage();
    }
    if (mode != Mode::truncate)
        truncatePad = -1;
    if (mode != Mode::swing)
        swingDigitCount = 0;
    if (mode != Mode::channelAssign)
        channelDigitCount = 0;
    if (mode != Mode::masterEffects && mode != Mode::padEffects)
    {
        pages.fxPickerOpen = false;
        if (pages.fxRemovePending)
            cancelFxRemove();
    }
    if (((mode >= Mode::tune && mode <= Mode::pan) || (mode >= Mode::quantize && mode <= Mode::countIn)) && isMenuOpen())
        menuNavigation->closeMenu();
    if (mode != Mode::none)
    {
        pages.eraseStage = 0;
        pages.copyStage = 0;
        copySourceEmptyShown = false;
        copyPageTimer.reset();
        if (pages.liveEraseHelpVisible)
            dismissLiveEraseHelp();
    }
    if (mode == Mode::sampling)
        cancelAllPrompts();
    samplingModeChanged (mode);
    refreshLcdPage();
}

void MasterControlComponent::faderValueChanged (int fader, int value)
{
    const auto mode = performanceMode();
    if (mode == Mode::none || prompts.truncateCommitPending || fader < 0 || fader >= PerformanceModeManager::numFaders)
        return;
    // The pages of the other modes redraw themselves as they come.
    if ((mode == Mode::tune || mode == Mode::mix || mode == Mode::pan || mode == Mode::channelAssign) && ! isMenuOpen())
        drawFaderBar (fader, value);
    else if (mode == Mode::truncate && fader <= 5)
        showTruncatePage();
    else if (mode == Mode::envelope && fader <= 3)
        showEnvelopePage();
    else if (mode == Mode::filters && fader <= 2)
        showFilterPage();
    else if (mode == Mode::masterEffects)
        showMasterFxPage();
    else if (mode == Mode::padEffects)
        showPadFxPage();
    else if (mode == Mode::sampling)
        samplingFaderMoved (fader, value);
}

void MasterControlComponent::drawFaderBar (int fader, int value)
{
    if (fader < 0 || fader >= PerformanceModeManager::numFaders)
        return;
    const auto cells = faderBarCells (value);
    const auto column = barFirstColumn + 2 * fader;
    for (int line = 0; line < LCDDisplayComponent::lineCount; ++line)
        lcd.setCharacter (column, line, cells[static_cast<size_t> (line)]);
}

void MasterControlComponent::bankSwitched (int)
{
    if (performanceModes != nullptr)
        performanceModes->handleSelectionChanged();
    if (prompts.multiModePending)
    {
        cancelMultiModePrompt();
        if (menuNavigation != nullptr)
            showMenuTitlePage (MenuNavigationManager::setup);
        return;
    }
    if (pages.selectMixPageActive)
    {
        pages.selectMixPageActive = false;
        if (isMenuOpen())
            menuNavigation->closeMenu();
        else
            refreshLcdPage();
        return;
    }
    if (performanceMode() != Mode::none)
        redrawUnlessReporting();
}

void MasterControlComponent::redrawUnlessReporting()
{
    // A load or restore selects pads as it lands: its report stays, and its timer brings the
    // page back.
    if (! isTransientMessageShowing())
        refreshLcdPage();
}

void MasterControlComponent::selectedPadChanged (int pad)
{
    if (performanceModes != nullptr)
        performanceModes->handleSelectionChanged();
    if (prompts.multiModePending)
    {
        if (pad / padsPerBank == prompts.multiModeBank)
        {
            if (prompts.multiModeItem == 11)
                prompts.multiPitchOption = 0;
            showMultiModePage();
        }
        else
            bankSwitched (pad / padsPerBank);
        return;
    }
    if (performanceMode() == Mode::truncate && padManager != nullptr)
    {
        if (! padHasSound (pad))
        {
            showLcdMessage ("No sample on Pad " + padLabel (pad));
            if (truncatePad != -1 && truncatePad != pad)
                padManager->selectPad (truncatePad);
            return;
        }
        truncatePad = pad;
    }
    if (performanceMode() == Mode::channelAssign)
        channelDigitCount = 0;
    if (performanceMode() == Mode::sampling)
        samplingPadChanged (pad);
    redrawUnlessReporting();
}
} // namespace tulo
