#pragma once

#include "ui/face/MasterControlPageContext.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/PerformanceModeManager.h"

#include <juce_core/juce_core.h>

namespace tulo
{
/** The machine mode pages of the master control: the SP-1200 mode (Set-up 21) and the
    multi-mode prompt of Set-up 10 to 13, which sits over the Set-up menu until it is
    answered. Message thread. */
class MasterControlModePages
{
public:
    MasterControlModePages (const MasterControlPageContext& context, const MasterControlModeServices& services);

    /** Set-up 21: the page opens over the menu. */
    void openSp1200ModePage();
    void showSp1200ModePage();
    void stepSp1200Mode (int direction);
    void closeSp1200ModePage();

    void beginMultiModePrompt (int item);
    void showMultiModePage();
    /** False when no prompt is pending. */
    bool answerMultiModePrompt (bool yes);
    void showMultiModeBlocked (int bank);
    void cancelMultiModePrompt();
    /** The selected pad's slot has a Multi-Pitch spread put aside that can be put back. */
    bool hasRestorableEdits() const;
    /** "Restore Edits" first when there is one to restore, then the eight scales. */
    juce::StringArray multiPitchChoices() const;
    /** The selected pad's bank when it is in a multi mode, else -1. */
    int activeMultiBank() const;

    /** Keys while the SP-1200 page or the prompt is open; false when neither is. */
    bool handleNavKey (int key);
    bool handleDigit (int digit);

private:
    void startMultiMode (int item);
    PerformanceModeManager::MultiEnableResult enableMultiModeFor (int item);
    void drawMenuTitle();

    MasterControlPageContext context;
    MasterControlScreen& screen;
    PageFlags& pages;
    PendingPrompts& prompts;
    MasterControlLinks& links;
    const MasterControlModeServices& services;
};
} // namespace tulo
