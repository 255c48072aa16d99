// The master control's part in the performance modes: the keys of the Truncate, Channel
// Assign, Filter and effect modes, the truncation question, the multi-mode enables and the
// effect pages' reaction to an undo.

#include "MasterControlComponent.h"

#include "edit/EditHistory.h"
#include "edit/PadLookup.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;

    constexpr int multiChopItem = 10;
    constexpr int multiPitchItem = 11;
} // namespace

PerformanceModeManager::MultiEnableResult MasterControlComponent::enableMultiModeFor (int item)
{
    if (performanceModes == nullptr)
        return {};
    if (item == multiChopItem)
        return performanceModes->enableMultiChop();
    if (item != multiPitchItem)
        return performanceModes->enableMultiLevel();
    // "Restore Edits" leads the list when the slot has a spread put aside.
    if (hasRestorableEdits())
    {
        if (prompts.multiPitchOption == 0)
            return performanceModes->enableMultiPitch (0, true);
        return performanceModes->enableMultiPitch (prompts.multiPitchOption - 1, false);
    }
    return performanceModes->enableMultiPitch (prompts.multiPitchOption, false);
}

bool MasterControlComponent::handlePerformanceNavKey (int key)
{
    if (performanceModes == nullptr)
        return false;
    const auto step = key == left ? -1 : 1;
    switch (performanceMode())
    {
        case Mode::truncate:
            if (key != enter || padManager == nullptr || ! padHasSound (padManager->getSelectedPad()))
                return false;
            raiseTruncatePrompt();
            return true;
        case Mode::channelAssign:
            if (key == left || key == right)
            {
                performanceModes->stepSelectedPadChannel (step);
                refreshLcdPage();
            }
            return true;
        case Mode::filters:
            if (key == enter)
                performanceModes->toggleSelectedPadFilterBypass();
            else
                performanceModes->stepFilterSection (step);
            refreshLcdPage();
            return true;
        case Mode::masterEffects:
        case Mode::padEffects:
            // The effect picker and the remove question keep their own keys.
            if ((key != left && key != right) || pages.fxPickerOpen || pages.fxRemovePending)
                return false;
            performanceModes->stepFxSlot (step);
            refreshLcdPage();
            return true;
        default: return false;
    }
}

bool MasterControlComponent::handlePerformanceDigit (int digit)
{
    const auto mode = performanceMode();
    if (performanceModes == nullptr || (mode != Mode::masterEffects && mode != Mode::padEffects))
        return false;
    if (digit < 1 || digit > 8 || pages.fxPickerOpen || pages.fxRemovePending)
        return false;
    performanceModes->selectFxSlot (digit - 1);
    refreshLcdPage();
    return true;
}

void MasterControlComponent::raiseTruncatePrompt()
{
    // The faders of a spread bank move its voices: the pad's own cut would not be what is heard.
    if (performanceModes->activeMultiBank() != -1)
    {
        showLcdMessage ("Exit Multi mode first");
        return;
    }
    prompts.truncateCommitPending = true;
    performanceModes->truncatePromptOpen = true;
    drawPadPromptPage();
}

void MasterControlComponent::makeTruncationPermanent()
{
    if (performanceModes == nullptr)
        return;
    using Outcome = PerformanceModeManager::TruncateOutcome;
    switch (performanceModes->applyTruncate())
    {
        case Outcome::multiBank: showLcdMessage ("Exit Multi mode first"); return;
        case Outcome::busy: showLcdMessage ("Busy - try again"); return;
        default: refreshLcdPage(); return;
    }
}

void MasterControlComponent::watchHistoryForPerformanceModes (bool watch)
{
    if (watch == (historyWatch != nullptr))
        return;
    if (watch)
    {
        historyWatch = std::make_unique<HistoryWatch> (*this);
        history.addChangeListener (historyWatch.get());
        return;
    }
    history.removeChangeListener (historyWatch.get());
    historyWatch.reset();
}

void MasterControlComponent::HistoryWatch::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* modes = master.performanceModes;
    if (modes == nullptr || (modes->getMode() != Mode::masterEffects && modes->getMode() != Mode::padEffects))
        return;
    modes->selectFxSlot (modes->fxSlot);
    master.refreshLcdPage();
}
} // namespace tulo
