// The master control's part in the performance modes: Enter in the Truncate and Filter
// modes, the truncation question, the multi-mode enables and the effect pages' reaction to
// an undo.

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
    if (performanceModes == nullptr || key != enter)
        return false;
    switch (performanceMode())
    {
        case Mode::truncate:
            if (padManager == nullptr || ! padHasSound (padManager->getSelectedPad()))
                return false;
            raiseTruncatePrompt();
            return true;
        case Mode::filters:
            performanceModes->toggleSelectedPadFilterBypass();
            showFilterPage();
            return true;
        default: return false;
    }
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
    performanceModes->setTruncatePromptOpen (true);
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
    modes->selectFxSlot (modes->getFxSlot());
    master.refreshLcdPage();
}
} // namespace tulo
