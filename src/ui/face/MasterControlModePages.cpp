// The master control's machine mode pages: the SP-1200 mode and the multi-mode prompt of
// Set-up 10 to 13.

#include "MasterControlComponent.h"

#include "edit/PadLookup.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"

namespace tulo
{
namespace
{
    juce::String sp1200ModeName (int mode)
    {
        switch (mode)
        {
            case 1: return "ORIGINAL";
            case 2: return "REISSUE";
            default: return "OFF";
        }
    }

    juce::String bankLetter (int bank)
    {
        return bank >= 0 && bank < numBanks ? juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank)) : juce::String ("?");
    }

    constexpr int multiPitchKind = 1;
} // namespace

juce::String MasterControlComponent::padDisplayName() const
{
    return padManager != nullptr ? padLabel (padManager->getSelectedPad()) : juce::String ("A1");
}

//==============================================================================
// The SP-1200 mode.

void MasterControlComponent::showSp1200ModePage()
{
    const auto mode = sp1200ModeSetting ? sp1200ModeSetting() : 0;
    writePage ({ "SP-1200 Mode", "SP1200 MODE:" + sp1200ModeName (mode), juce::String(), "Tempo=Exit" }, { 1, 0, 1, 1 });
}

void MasterControlComponent::stepSp1200Mode (int direction)
{
    const auto mode = sp1200ModeSetting ? juce::jlimit (0, 2, sp1200ModeSetting()) : 0;
    if (requestSp1200Mode)
        requestSp1200Mode ((mode + (direction < 0 ? 2 : 1)) % 3);
    showSp1200ModePage();
}

void MasterControlComponent::closeSp1200ModePage()
{
    pages.sp1200ModePageActive = false;
    closeMenuOrShowHome (MenuNavigationManager::setup);
}

//==============================================================================
// The multi-mode prompt.

int MasterControlComponent::activeMultiBank() const
{
    if (performanceModes == nullptr || padManager == nullptr)
        return -1;
    const auto bank = padManager->getSelectedPad() / padsPerBank;
    const auto* multi = padManager->getBankMultiMode (bank);
    return multi != nullptr && multi->getActiveMode() != 0 && multi->getInstance (0) != nullptr ? bank : -1;
}

bool MasterControlComponent::hasRestorableEdits() const
{
    if (padManager == nullptr)
        return false;
    const auto pad = padManager->getSelectedPad();
    const auto* multi = padManager->getBankMultiMode (pad / padsPerBank);
    return multi != nullptr && multi->lookupCache (pad % padsPerBank, multiPitchKind).has_value();
}

juce::StringArray MasterControlComponent::multiPitchChoices() const
{
    juce::StringArray choices;
    if (hasRestorableEdits())
        choices.add ("Restore Edits");
    for (const auto& scale : BankMultiMode::scales())
        choices.add (scale.name);
    return choices;
}

void MasterControlComponent::beginMultiModePrompt (int item)
{
    const auto blocked = activeMultiBank();
    if (item == 13)
    {
        if (blocked == -1)
        {
            resetMenuHighlight();
            return;
        }
        prompts.multiModePending = true;
        prompts.multiModeItem = 13;
        prompts.multiModeBank = blocked;
        showMultiModePage();
        return;
    }
    if (blocked != -1)
    {
        showMultiModeBlocked (blocked);
        resetMenuHighlight();
        return;
    }
    prompts.multiModePending = true;
    prompts.multiModeItem = item;
    prompts.multiModeBank = padManager != nullptr ? padManager->getSelectedPad() / padsPerBank : -1;
    if (item == 11)
        prompts.multiPitchOption = 0;
    showMultiModePage();
}

void MasterControlComponent::showMultiModePage()
{
    const auto item = prompts.multiModeItem;
    if (item == 13)
    {
        writePage ({ "Exit Multi-Mode", "Confirm? (y/n)", juce::String(), "< 13 >" }, 1);
        return;
    }
    const char* const names[] = { "Multi-Chop", "Multi-Pitch", "Multi-Level" };
    const auto name = names[juce::jlimit (10, 12, item) - 10];
    if (item == 11)
    {
        const auto choices = multiPitchChoices();
        prompts.multiPitchOption = juce::jlimit (0, choices.size() - 1, prompts.multiPitchOption);
        writePage ({ name, padDisplayName(), "< " + choices[prompts.multiPitchOption] + " >", "Confirm? (y/n)" }, 1);
        return;
    }
    writePage ({ name, padDisplayName(), juce::String(), "< Confirm? (y/n) >" }, 1);
}

void MasterControlComponent::showMultiModeBlocked (int bank)
{
    showLcdLinesTransient ({ "Bank " + bankLetter (bank) + " Has", "Multi-Mode Enabled", juce::String(), "Exit Multi First!" }, 2000);
}

void MasterControlComponent::cancelMultiModePrompt()
{
    prompts.multiModePending = false;
    prompts.multiModeItem = 0;
    prompts.multiModeBank = -1;
}

bool MasterControlComponent::answerMultiModePrompt (bool yes)
{
    if (! prompts.multiModePending)
        return false;
    const auto item = prompts.multiModeItem;
    cancelMultiModePrompt();
    if (! yes)
    {
        if (menuNavigation != nullptr)
        {
            resetMenuHighlight();
            drawMenuTitle();
        }
        return true;
    }
    if (item == 13)
    {
        if (performanceModes == nullptr)
            return true;
        performanceModes->exitMultiMode();
        if (menuNavigation != nullptr)
            menuNavigation->closeMenu();
        return true;
    }
    startMultiMode (item);
    return true;
}

void MasterControlComponent::startMultiMode (int item)
{
    if (performanceModes == nullptr || padManager == nullptr)
        return;
    const auto result = enableMultiModeFor (item);
    if (result.status == 1)
    {
        showLcdMessage ("No sample on Pad " + padDisplayName());
        resetMenuHighlight();
        return;
    }
    if (result.status == 2)
    {
        showMultiModeBlocked (result.bank);
        resetMenuHighlight();
        return;
    }
    if (menuNavigation != nullptr)
        menuNavigation->closeMenu();
}

//==============================================================================
// Keys.

bool MasterControlComponent::handleModePageNavKey (int key)
{
    if (pages.sp1200ModePageActive)
    {
        if (key == tempo)
            closeSp1200ModePage();
        else if (key == left || key == right)
            stepSp1200Mode (key == left ? -1 : 1);
        return true;
    }
    if (! prompts.multiModePending)
        return false;
    if (key == enter)
        answerMultiModePrompt (true);
    else if ((key == left || key == right) && prompts.multiModeItem == 11)
    {
        prompts.multiPitchOption = juce::jlimit (0, multiPitchChoices().size() - 1, prompts.multiPitchOption + (key == left ? -1 : 1));
        showMultiModePage();
    }
    return true;
}

bool MasterControlComponent::handleModePageDigit (int digit)
{
    if (pages.sp1200ModePageActive)
        return true;
    if (! prompts.multiModePending)
        return false;
    if (digit == 9 || digit == 7)
        answerMultiModePrompt (digit == 9);
    return true;
}
} // namespace tulo
