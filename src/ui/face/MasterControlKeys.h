#pragma once

#include "ui/face/MasterControlPageContext.h"

#include <functional>

namespace tulo
{
class ButtonComponent;
class MasterControlConfirmPage;
class MasterControlDiskPages;
class MasterControlEffectPages;
class MasterControlHomeScreen;
class MasterControlMidiPages;
class MasterControlMixPages;
class MasterControlModePages;
class MasterControlPadActions;
class MasterControlPageOrder;
class MasterControlSamplingPages;
class MasterControlSegmentPages;
class MasterControlSequencePages;
class MasterControlSongEdit;
class MasterControlSoundPages;
class MasterControlTempoPage;

/** The master control's keys: the navigation keys and the keypad routed to the page that
    holds them. Each key goes to the first of: the name dialog's handler, song step editing,
    the open page or pending prompt, the performance mode, the open menu, the tempo page, the
    home screen. Message thread. */
class MasterControlKeys
{
public:
    /** Every page a key can reach, and the keypad keys whose holding is a pad modifier. */
    struct Routes
    {
        MasterControlPageOrder& order;
        MasterControlConfirmPage& confirm;
        MasterControlDiskPages& disk;
        MasterControlMidiPages& midi;
        MasterControlModePages& modes;
        MasterControlMixPages& mix;
        MasterControlPadActions& padActions;
        MasterControlSegmentPages& segments;
        MasterControlSequencePages& sequence;
        MasterControlSoundPages& sound;
        MasterControlEffectPages& effects;
        MasterControlSamplingPages& sampling;
        MasterControlSongEdit& songEdit;
        MasterControlTempoPage& tempo;
        MasterControlHomeScreen& home;
        ButtonComponent& keypadZero;
        ButtonComponent& keypadOne;
    };

    MasterControlKeys (const MasterControlPageContext& context, Routes routes);

    /** Tempo 0, Left 1, Right 2, Enter 3. */
    void handleNavKey (int key);
    void handleNumpadDigit (int digit);
    void handleNumpadRelease (int digit);
    /** 1 while keypad 0 is down, 2 while keypad 1 is down, on an idle LCD; else 0. */
    int heldPadModifier() const;
    /** Mutes (0 held) or solos (1 held) the pad and selects it, dropping the held digit;
        false when no modifier applies. */
    bool applyHeldDigitToPad (int pad);

    /** Escape: the innermost page, prompt or entry on the LCD is left as its own exit key
        leaves it (Tempo, keypad 7, or the key that opened it), one per call; false when only
        the home screen shows, with nothing typed on it. */
    bool leavePage();
    /** Before a file command asks with a box or a chooser: every page that waits for keypad
        input is left as its own exit leaves it, so that no key typed for the command reaches
        it. False, with the reason on the LCD, while a sample is armed or recorded: leaving
        would lose the take. */
    bool leaveEntryForCommand();

    /** The name dialog's key handler while it is open: every navigation key goes to it and
        nothing else happens. An empty one removes it. */
    void setNameDialogKeyHandler (std::function<void (int key)> handler) { navKeyOverride = std::move (handler); }
    bool hasNameDialogKeyHandler() const noexcept { return static_cast<bool> (navKeyOverride); }

private:
    bool handleNavKeyOnPage (int key);
    void handleNavKeyWithNoPage (int key);
    bool handlePerformanceNavKey (int key);
    void handleTempoKey();
    void handleMenuNavKey (int key);
    bool handleDigitOnPage (int digit);
    bool leavePageThatTakesKeys();
    bool leaveModeMenuOrEntry();

    PageFlags& pages;
    PendingPrompts& prompts;
    MasterControlLinks& links;
    MasterControlScreen& screen;
    ILcdPageHost& host;
    Routes routes;
    std::function<void (int key)> navKeyOverride;
};
} // namespace tulo
