/*
 * Ends the LCD's open questions and leaves a menu, writing through the references the context
 * holds, so const methods can still change the shared state. cancelAllPrompts runs
 * cancelPendingPrompts first; neither asks the host to redraw.
 */
#include "ui/face/MasterControlPageContext.h"

#include "ui/face/MasterControlLinks.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/face/PerformanceModeManager.h"

namespace tulo
{
void MasterControlPageContext::cancelPendingPrompts() const
{
    // Tested before the flag is cleared; without a pending truncation the shared fader lock is
    // left alone.
    if (prompts.truncateCommitPending && links.performanceModes() != nullptr)
        links.performanceModes()->setTruncatePromptOpen (false);
    prompts.truncateCommitPending = false;
    prompts.deletePadPending = false;
    prompts.deletePadFromMenu = false;
    prompts.normalizePending = false;
    prompts.resamplePending = false;
    prompts.deletePadIndex = -1;
    prompts.normalizePad = -1;
    prompts.resamplePad = -1;
}

void MasterControlPageContext::cancelAllPrompts() const
{
    cancelPendingPrompts();
    prompts.multiModePending = false;
    prompts.multiModeItem = 0;
    prompts.multiModeBank = -1;
    pages.eraseStage = 0;
    pages.copyStage = 0;
}

void MasterControlPageContext::closeMenuOrShowHome (int menu) const
{
    auto* menus = links.menuNavigation();
    // With no menu manager, or another menu open, this goes home.
    if (menus != nullptr && menus->getCurrentMenuId() == menu)
        menus->closeMenu();
    else
        host.showHomeScreen();
}
} // namespace tulo
