// The master control's machine mode pages: the SP-1200 mode and the multi-mode prompt of
// Set-up 10 to 13.

#include "ui/face/MasterControlModePages.h"

#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/lcd/FaceValueHelpers.h"

#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"

namespace tulo
{
namespace
{
    using enum LcdNavKeys::Key;

    // Drives two LCD dialogues, the SP-1200 mode page and the multi-mode prompt, from the same key
    // and digit handlers. The SP-1200 page holds no value of its own: it reads the setting through
    // a service, requests the next one and draws again. The prompt keeps its item and scale choice
    // in the shared pending prompts; beginMultiModePrompt fills them, the keys change or answer
    // them, and a yes goes through startMultiMode to the performance mode manager. The handlers
    // test the SP-1200 page first, so it takes the keys if both are open.
    juce::String sp1200ModeName (int mode)
    {
        switch (mode)
        {
            case 1: return "ORIGINAL";
            case 2: return "REISSUE";
            default: return "OFF";
        }
    }

    // The kind under which hasRestorableEdits looks up a Multi-Pitch spread in the bank's cache.
    constexpr int multiPitchKind = 1;
    // These are Set-up item numbers. enableMultiModeFor treats any item other than these two as
    // Multi-Level; 13 does not get that far, because answerMultiModePrompt handles it as the exit.
    constexpr int multiChopItem = 10;
    constexpr int multiPitchItem = 11;
} // namespace

MasterControlModePages::MasterControlModePages (const MasterControlPageContext& contextToUse, const MasterControlModeServices& modeServices)
    : context (contextToUse), screen (contextToUse.screen), pages (contextToUse.pages), prompts (contextToUse.prompts), links (contextToUse.links), services (modeServices)
{
}

//==============================================================================
// The SP-1200 mode.

void MasterControlModePages::openSp1200ModePage()
{
    links.resetMenuHighlight();
    pages.sp1200ModePageActive = true;
    showSp1200ModePage();
}

void MasterControlModePages::showSp1200ModePage()
{
    // With no service set the page reads OFF, the same as mode 0.
    const auto mode = services.sp1200ModeSetting ? services.sp1200ModeSetting() : 0;
    screen.writePage ({ "SP-1200 Mode", "SP1200 MODE:" + sp1200ModeName (mode), juce::String(), "Tempo=Exit" }, { 1, 0, 1, 1 });
}

void MasterControlModePages::stepSp1200Mode (int direction)
{
    const auto mode = services.sp1200ModeSetting ? juce::jlimit (0, 2, services.sp1200ModeSetting()) : 0;
    // Adding 2 and taking the remainder by 3 steps back without going negative: from 0, left gives
    // 2 and right gives 1, and from 2, right gives 0. The clamp above keeps an out-of-range
    // setting from upsetting this.
    if (services.requestSp1200Mode)
        services.requestSp1200Mode ((mode + (direction < 0 ? 2 : 1)) % 3);
    // The page reads the setting again instead of assuming the request was granted.
    showSp1200ModePage();
}

void MasterControlModePages::closeSp1200ModePage()
{
    pages.sp1200ModePageActive = false;
    context.closeMenuOrShowHome (MenuNavigationManager::setup);
}

//==============================================================================
// The multi-mode prompt.

int MasterControlModePages::activeMultiBank() const
{
    if (links.performanceModes() == nullptr || links.padManager() == nullptr)
        return -1;
    const auto bank = links.padManager()->getSelectedPad() / padsPerBank;
    const auto* multi = links.padManager()->getBankMultiMode (bank);
    // A mode number alone is not enough: the bank counts as active only when its first instance
    // exists too.
    return multi != nullptr && multi->getActiveMode() != 0 && multi->getInstance (0) != nullptr ? bank : -1;
}

bool MasterControlModePages::hasRestorableEdits() const
{
    if (links.padManager() == nullptr)
        return false;
    const auto pad = links.padManager()->getSelectedPad();
    const auto* multi = links.padManager()->getBankMultiMode (pad / padsPerBank);
    // The cache is keyed by the pad's place within its bank, hence the remainder, while the bank
    // itself comes from the division above.
    return multi != nullptr && multi->lookupCache (pad % padsPerBank, multiPitchKind).has_value();
}

juce::StringArray MasterControlModePages::multiPitchChoices() const
{
    juce::StringArray choices;
    // This optional first entry moves the scales down by one, so an index into this list is not
    // always a scale index; enableMultiModeFor undoes the shift.
    if (hasRestorableEdits())
        choices.add ("Restore Edits");
    for (const auto& scale : BankMultiMode::scales())
        choices.add (scale.name);
    return choices;
}

void MasterControlModePages::beginMultiModePrompt (int item)
{
    const auto blocked = activeMultiBank();
    if (item == 13)
    {
        // Leaving needs a bank in a multi mode. Without one no prompt opens and only the menu
        // highlight is reset.
        if (blocked == -1)
        {
            links.resetMenuHighlight();
            return;
        }
        prompts.multiModePending = true;
        prompts.multiModeItem = 13;
        prompts.multiModeBank = blocked;
        showMultiModePage();
        return;
    }
    // The other items need the opposite: a bank already in a multi mode must be left before
    // another mode can start in it.
    if (blocked != -1)
    {
        showMultiModeBlocked (blocked);
        links.resetMenuHighlight();
        return;
    }
    prompts.multiModePending = true;
    prompts.multiModeItem = item;
    prompts.multiModeBank = links.padManager() != nullptr ? links.padManager()->getSelectedPad() / padsPerBank : -1;
    if (item == 11)
        prompts.multiPitchOption = 0;
    showMultiModePage();
}

void MasterControlModePages::showMultiModePage()
{
    const auto item = prompts.multiModeItem;
    if (item == 13)
    {
        screen.writePage ({ "Exit Multi-Mode", "Confirm? (y/n)", juce::String(), "< 13 >" }, 1);
        return;
    }
    const char* const names[] = { "Multi-Chop", "Multi-Pitch", "Multi-Level" };
    // Items 10 to 12 map to indexes 0 to 2, so 11 gives "Multi-Pitch". The clamp keeps any other
    // number inside the array.
    const auto name = names[juce::jlimit (10, 12, item) - 10];
    if (item == 11)
    {
        const auto choices = multiPitchChoices();
        // The list is built afresh on each draw and may have lost its "Restore Edits" entry, so
        // the stored option is fitted to the present length before it is used as an index.
        prompts.multiPitchOption = juce::jlimit (0, choices.size() - 1, prompts.multiPitchOption);
        screen.writePage ({ name, links.padDisplayName(), "< " + choices[prompts.multiPitchOption] + " >", "Confirm? (y/n)" }, 1);
        return;
    }
    screen.writePage ({ name, links.padDisplayName(), juce::String(), "< Confirm? (y/n) >" }, 1);
}

void MasterControlModePages::showMultiModeBlocked (int bank)
{
    screen.showLines ({ "Bank " + bankLetter (bank) + " Has", "Multi-Mode Enabled", juce::String(), "Exit Multi First!" }, 2000);
}

// The chosen multiPitchOption is left alone on purpose of order: answerMultiModePrompt cancels
// first, and enableMultiModeFor still reads the option afterwards.
void MasterControlModePages::cancelMultiModePrompt()
{
    prompts.multiModePending = false;
    prompts.multiModeItem = 0;
    prompts.multiModeBank = -1;
}

bool MasterControlModePages::answerMultiModePrompt (bool yes)
{
    if (! prompts.multiModePending)
        return false;
    // The item is copied out because cancelling sets it to 0.
    const auto item = prompts.multiModeItem;
    cancelMultiModePrompt();
    if (! yes)
    {
        if (links.menuNavigation() != nullptr)
        {
            links.resetMenuHighlight();
            drawMenuTitle();
        }
        // True means the answer was used up, whether it was yes or no; false is returned only when
        // nothing was pending.
        return true;
    }
    if (item == 13)
    {
        if (links.performanceModes() == nullptr)
            return true;
        links.performanceModes()->exitMultiMode();
        if (links.menuNavigation() != nullptr)
            links.menuNavigation()->closeMenu();
        return true;
    }
    startMultiMode (item);
    return true;
}

void MasterControlModePages::startMultiMode (int item)
{
    if (links.performanceModes() == nullptr || links.padManager() == nullptr)
        return;
    const auto result = enableMultiModeFor (item);
    // Status 1 is a pad without a sample and status 2 a bank already in a multi mode. Both leave
    // the menu open with its highlight reset, while other results close it.
    if (result.status == 1)
    {
        screen.showMessage ("No sample on Pad " + links.padDisplayName());
        links.resetMenuHighlight();
        return;
    }
    if (result.status == 2)
    {
        showMultiModeBlocked (result.bank);
        links.resetMenuHighlight();
        return;
    }
    if (links.menuNavigation() != nullptr)
        links.menuNavigation()->closeMenu();
}

PerformanceModeManager::MultiEnableResult MasterControlModePages::enableMultiModeFor (int item)
{
    if (links.performanceModes() == nullptr)
        return {};
    if (item == multiChopItem)
        return links.performanceModes()->enableMultiChop();
    if (item != multiPitchItem)
        return links.performanceModes()->enableMultiLevel();
    // "Restore Edits" leads the list when the slot has a spread put aside.
    if (hasRestorableEdits())
    {
        if (prompts.multiPitchOption == 0)
            return links.performanceModes()->enableMultiPitch (0, true);
        // With the restore entry present, option 3 is scale 2, since entry 0 is not a scale.
        // Without it, option 3 is scale 3 and is passed on unchanged below.
        return links.performanceModes()->enableMultiPitch (prompts.multiPitchOption - 1, false);
    }
    return links.performanceModes()->enableMultiPitch (prompts.multiPitchOption, false);
}

void MasterControlModePages::drawMenuTitle()
{
    const auto* menu = links.menuNavigation() != nullptr ? links.menuNavigation()->getCurrentMenu() : nullptr;
    screen.writePage (juce::StringArray { menu != nullptr ? menu->title : juce::String() }, 1);
}

//==============================================================================
// Keys.

bool MasterControlModePages::handleNavKey (int key)
{
    if (pages.sp1200ModePageActive)
    {
        if (key == tempo)
            closeSp1200ModePage();
        else if (key == left || key == right)
            stepSp1200Mode (key == left ? -1 : 1);
        // Keys without a function here are swallowed too, so they do not act on whatever lies
        // under the page.
        return true;
    }
    if (! prompts.multiModePending)
        return false;
    if (key == enter)
        answerMultiModePrompt (true);
    else if ((key == left || key == right) && prompts.multiModeItem == 11)
    {
        // Unlike the SP-1200 mode, the scale choice stops at both ends of the list.
        prompts.multiPitchOption = juce::jlimit (0, multiPitchChoices().size() - 1, prompts.multiPitchOption + (key == left ? -1 : 1));
        showMultiModePage();
    }
    return true;
}

bool MasterControlModePages::handleDigit (int digit)
{
    if (pages.sp1200ModePageActive)
        return true;
    if (! prompts.multiModePending)
        return false;
    // 9 answers yes and 7 answers no. Other digits are swallowed and leave the prompt open.
    if (digit == 9 || digit == 7)
        answerMultiModePrompt (digit == 9);
    return true;
}
} // namespace tulo
