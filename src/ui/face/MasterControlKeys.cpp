// The master control's keys: the navigation keys and the keypad routed to the page that holds
// them, and the held 0 and 1 that mute or solo a pad.

#include "ui/face/MasterControlKeys.h"

#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "ui/face/ButtonComponent.h"
#include "ui/face/MasterControlConfirmPage.h"
#include "ui/face/MasterControlDiskPages.h"
#include "ui/face/MasterControlEffectPages.h"
#include "ui/face/MasterControlHomeScreen.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlMidiPages.h"
#include "ui/face/MasterControlMixPages.h"
#include "ui/face/MasterControlModePages.h"
#include "ui/face/MasterControlPadActions.h"
#include "ui/face/MasterControlPageOrder.h"
#include "ui/face/MasterControlSamplingPages.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlSegmentPages.h"
#include "ui/face/MasterControlSequencePages.h"
#include "ui/face/MasterControlSongEdit.h"
#include "ui/face/MasterControlSoundPages.h"
#include "ui/face/MasterControlTempoPage.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/face/PerformanceModeManager.h"

#include <utility>

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;
    using enum LcdNavKeys::Key;
    constexpr int externalSyncMessageMs = 2500;
    constexpr int takeRunningMessageMs = 2500;
    // The key that answers no on every yes/no page of the LCD.
    constexpr int noDigit = 7;
    // More than the deepest stack of pages that take the keypad: a prompt over a menu over a
    // mode, or song step editing with its prompt open.
    constexpr int maxExitsForCommand = 8;
} // namespace

// Routes holds references, and its copy here refers to the same pages, so those pages and buttons
// must outlive this object.
MasterControlKeys::MasterControlKeys (const MasterControlPageContext& context, Routes routesToUse)
    : pages (context.pages), prompts (context.prompts), links (context.links), screen (context.screen), host (context.host), routes (routesToUse)
{
}

//==============================================================================
// Navigation keys.

void MasterControlKeys::handleNavKey (int key)
{
    // Relies on the key values running from tempo (0) to enter (3); anything outside is ignored.
    if (key < tempo || key > enter)
        return;
    if (navKeyOverride)
    {
        // A copy: the handler may close its dialog, which removes the handler while it runs.
        const auto handler = navKeyOverride;
        handler (key);
        return;
    }
    // Song step editing is asked before any page. From here on, each stage returns true when it
    // has used up the key, and the later ones then never see it.
    if (routes.songEdit.handleNavKey (key))
        return;
    if (handleNavKeyOnPage (key))
        return;
    // Tempo is split off here, so handleNavKeyWithNoPage() and the home screen behind it only get
    // Left, Right and Enter.
    if (key == tempo)
        handleTempoKey();
    else
        handleNavKeyWithNoPage (key);
}

bool MasterControlKeys::handleNavKeyOnPage (int key)
{
    // The pages and prompts that hold the navigation keys, in the order they take them: the
    // first one open gets the key, whatever it then does with it.
    using Take = void (*) (MasterControlKeys&, int);
    // These lambdas capture nothing, as only then do they convert to the plain function pointers
    // of the table. That is why the object is passed in as an argument.
    const Take diskPage = [] (MasterControlKeys& m, int k)
    { m.routes.disk.handleNavKey (k); };
    const Take midiPage = [] (MasterControlKeys& m, int k)
    { m.routes.midi.handleNavKey (k); };
    const Take modePage = [] (MasterControlKeys& m, int k)
    { m.routes.modes.handleNavKey (k); };
    const Take padPrompt = [] (MasterControlKeys& m, int k)
    {
        // Only Enter answers, and always with yes. Tempo, Left and Right are swallowed, so a no to
        // these prompts has to come from keypad 7.
        if (k == enter)
            m.routes.padActions.answerPadPrompt (true);
    };
    // The open states are read once, while the table is built. A handler that closes its page or
    // opens another therefore can't pass the same key on to a second one. Row order is priority,
    // and handleDigitOnPage() and leavePageThatTakesKeys() list the same pages in the same order,
    // so a new page needs a row in all three.
    const std::pair<bool, Take> takers[] = {
        { pages.selectMixPageActive, [] (MasterControlKeys& m, int k)
          { m.routes.mix.selectMixPageKey (k); } },
        { routes.confirm.isOpen(), [] (MasterControlKeys& m, int k)
          {
              // Enter confirms and Tempo refuses; Left and Right do nothing but are still used up.
              if (k == enter || k == tempo)
                  m.routes.disk.answerConfirmPage (k == enter);
          } },
        { pages.saveProjectPageActive, diskPage },
        { pages.loadProjectPageActive, diskPage },
        { pages.diskJobPageActive, diskPage },
        { pages.midiMappingPageActive, midiPage },
        { pages.undoHistoryPageActive, diskPage },
        { pages.midiSyncPageActive, midiPage },
        { pages.sp1200ModePageActive, modePage },
        { prompts.truncateCommitPending, padPrompt },
        { prompts.deletePadPending, padPrompt },
        { pages.eraseStage != 0, [] (MasterControlKeys& m, int k)
          { m.routes.segments.handleEraseNavKey (k); } },
        { pages.copyStage != 0, [] (MasterControlKeys& m, int k)
          { m.routes.segments.handleCopyPageNavKey (k); } },
        { prompts.normalizePending, padPrompt },
        { prompts.resamplePending, padPrompt },
        { prompts.multiModePending, modePage },
    };
    for (const auto& [open, take] : takers)
        if (open)
        {
            // True is returned even if the page ignored the key, so nothing behind an open page
            // reacts to it.
            take (*this, key);
            return true;
        }
    return false;
}

void MasterControlKeys::handleNavKeyWithNoPage (int key)
{
    const auto mode = links.performanceMode();
    // These two come before the mode tests because they claim single keys: in the filters mode
    // Enter toggles the bypass here, while Left and Right go on to the section stepping below.
    if (routes.sequence.handleNavKey (key) || handlePerformanceNavKey (key))
        return;
    if (mode == Mode::channelAssign)
    {
        if (key == left || key == right)
            routes.sound.stepChannelAssign (key);
        // Enter has no use in this mode but stops here, so it can't reach a menu or the home
        // screen behind it.
        return;
    }
    if (mode == Mode::masterEffects || mode == Mode::padEffects)
    {
        routes.effects.handleNavKey (key);
        return;
    }
    if (mode == Mode::sampling)
    {
        routes.sampling.handleSamplingKey (key);
        return;
    }
    if (mode == Mode::filters && (key == left || key == right))
    {
        routes.sound.stepFilterSection (key == left ? -1 : 1);
        return;
    }
    // The modes handled above return first, so an open menu only gets the keys when none of their
    // pages is in front of it.
    if (links.isMenuOpen())
    {
        handleMenuNavKey (key);
        return;
    }
    if (routes.tempo.isTempoEntryActive())
    {
        routes.tempo.handleNavKey (key);
        return;
    }
    routes.home.handleNavKey (key);
}

bool MasterControlKeys::handlePerformanceNavKey (int key)
{
    if (links.performanceModes() == nullptr || key != enter)
        return false;
    switch (links.performanceMode())
    {
        case Mode::truncate:
            // Without a selected pad that has a sound there is nothing to truncate. False lets
            // Enter go on to the menu, the tempo page or the home screen.
            if (links.padManager() == nullptr || ! links.padHasSound (links.padManager()->getSelectedPad()))
                return false;
            routes.padActions.raiseTruncatePrompt();
            return true;
        case Mode::filters:
            routes.sound.toggleFilterBypass();
            return true;
        default: return false;
    }
}

void MasterControlKeys::handleMenuNavKey (int key)
{
    // The menu navigation is used without a null test, so this may only be called while
    // isMenuOpen() holds, as its one caller ensures.
    if (key == left)
        links.menuNavigation()->highlightPrevious();
    else if (key == right)
        links.menuNavigation()->highlightNext();
    else if (links.menuNavigation()->highlightedItemNeedsConfirm())
        links.menuNavigation()->confirmHighlighted();
    else
        links.menuNavigation()->selectHighlighted();
}

void MasterControlKeys::handleTempoKey()
{
    // Tempo works as a toggle: pressed again on its own page, it closes that page.
    if (routes.tempo.isTempoEntryActive())
    {
        routes.tempo.endTempoEntry();
        return;
    }
    // In sampling, Tempo first steps back through the mode's own pages. Only when the mode reports
    // no step taken does the key go on to leave it.
    if (links.performanceMode() == Mode::sampling && routes.sampling.handleSamplingTempo())
        return;
    // Menu, mode and half-typed number are all cleared before the tempo page opens, so none of
    // them stays behind it to take later keys. This happens even if the external sync message then
    // refuses the entry.
    if (links.isMenuOpen())
        links.menuNavigation()->closeMenu();
    links.leavePerformanceMode();
    routes.home.dropNumberEntry();
    // The standalone program may follow a MIDI clock; the plug-in's host tempo is its own matter.
    if (routes.midi.isExternalMidiSync())
    {
        screen.showLines ({ "External Sync", "is enabled", "Tempo can't be", "changed manually" }, externalSyncMessageMs);
        return;
    }
    if (links.screenMode() != nullptr)
        routes.tempo.beginTempoEntry();
}

//==============================================================================
// Leaving pages.

bool MasterControlKeys::leavePage()
{
    // The name dialog over the face takes Escape itself.
    if (navKeyOverride)
        return false;
    // The help is dismissed before anything else is left. The page behind it stays open and is
    // drawn again, and the next call can leave that.
    if (pages.liveEraseHelpVisible)
    {
        routes.segments.dismissLiveEraseHelp();
        host.refreshLcdPage();
        return true;
    }
    // The short-circuit makes each call leave one thing only: the first of the three that reports
    // success ends the search.
    return routes.songEdit.leaveStepEditing() || leavePageThatTakesKeys() || leaveModeMenuOrEntry();
}

bool MasterControlKeys::leavePageThatTakesKeys()
{
    // The same pages in the same order as the keys reach them: the one that takes the keys is
    // the one left, by the key its own page names for leaving.
    using Exit = void (*) (MasterControlKeys&);
    // The key is sent back through handleNavKeyOnPage(), which finds the same first open page, so
    // leaving runs the same code as pressing Tempo there.
    const Exit tempoKey = [] (MasterControlKeys& m)
    { m.handleNavKeyOnPage (tempo); };
    const Exit noKey = [] (MasterControlKeys& m)
    { m.handleDigitOnPage (noDigit); };
    // Each row names the exit its page really answers to. Pad prompts ignore Tempo, so they get
    // the no digit. The erase and copy pages are closed directly, whichever stage they are at.
    const std::pair<bool, Exit> exits[] = {
        { pages.selectMixPageActive, tempoKey },
        { routes.confirm.isOpen(), tempoKey },
        { pages.saveProjectPageActive, tempoKey },
        { pages.loadProjectPageActive, tempoKey },
        { pages.diskJobPageActive, tempoKey },
        { pages.midiMappingPageActive, tempoKey },
        { pages.undoHistoryPageActive, tempoKey },
        { pages.midiSyncPageActive, tempoKey },
        { pages.sp1200ModePageActive, tempoKey },
        { prompts.truncateCommitPending, noKey },
        { prompts.deletePadPending, noKey },
        { pages.eraseStage != 0, [] (MasterControlKeys& m)
          { m.routes.segments.closeErasePage(); } },
        { pages.copyStage != 0, [] (MasterControlKeys& m)
          { m.routes.segments.closeCopySegmentPage(); } },
        { prompts.normalizePending, noKey },
        { prompts.resamplePending, noKey },
        { prompts.multiModePending, noKey },
    };
    for (const auto& [open, leave] : exits)
        if (open)
        {
            // True means that the exit was sent, not that the page is known to be closed. A caller
            // that loops on this result needs its own limit.
            leave (*this);
            return true;
        }
    return false;
}

bool MasterControlKeys::leaveModeMenuOrEntry()
{
    // In the order the LCD draws them: a mode's page over the menu, the menu over a fader
    // mode, and the tempo page or a typed number on the home screen last.
    const auto mode = links.performanceMode();
    // The effect picker and the removal question lie inside the mode, so they are answered with no
    // first; the mode itself is left by a later call.
    if ((mode == Mode::masterEffects || mode == Mode::padEffects) && (pages.fxPickerOpen || pages.fxRemovePending))
    {
        routes.effects.handleDigit (noDigit);
        return true;
    }
    // Sampling steps back as Tempo does: a setting page to the record page, the file's speed
    // page to the pad's; the pad and record pages leave the mode.
    if (mode == Mode::sampling && routes.sampling.handleSamplingTempo())
        return true;
    // Compares enum values, so it depends on the fader modes being declared in one run from tune
    // to pan.
    const auto fader = mode >= Mode::tune && mode <= Mode::pan;
    // With a menu open over a fader mode, this call skips the mode and closes the menu below; the
    // next call leaves the mode. Any other mode is left at once, even if a menu is open.
    if (mode != Mode::none && ! (fader && links.isMenuOpen()))
    {
        links.leavePerformanceMode();
        return true;
    }
    if (links.isMenuOpen())
    {
        links.menuNavigation()->closeMenu();
        return true;
    }
    if (routes.tempo.isTempoEntryActive())
    {
        routes.tempo.endTempoEntry();
        return true;
    }
    // A 0 or 1 that is only being held doesn't count as typed, so it gives this call nothing to
    // leave.
    if (routes.home.hasTypedNumber())
    {
        routes.home.dropNumberEntry();
        return true;
    }
    return false;
}

bool MasterControlKeys::leaveEntryForCommand()
{
    // Checked before any page is left, so a refusal changes nothing but the message on the LCD.
    // The texts differ because a running recording is stopped with Enter, while an armed one is
    // cancelled with 7.
    if (links.performanceMode() == Mode::sampling && routes.sampling.isTakeRunning())
    {
        const auto recording = routes.sampling.isRecordingTake();
        screen.showLines ({ recording ? "Sampling records" : "Sampling is armed", recording ? "Stop it first:" : "Cancel it first:", recording ? "Enter = Stop" : "7 = Cancel" },
                          takeRunningMessageMs);
        return false;
    }
    // Several pages can be stacked and leavePage() removes one per call, hence the loop. The limit
    // ends it if a page stays open although its exit key was sent.
    for (int step = 0; step < maxExitsForCommand && routes.order.hasActiveLcdPrompt(); ++step)
        if (! leavePage())
            break;
    // A half-typed segment or song number would take the next digit typed after the command.
    if (routes.home.hasTypedNumber())
        routes.home.dropNumberEntry();
    return true;
}

//==============================================================================
// Keypad.

void MasterControlKeys::handleNumpadDigit (int digit)
{
    if (digit < 0 || digit > 9)
        return;
    // The same first stages as for the navigation keys: song step editing, then the open page or
    // prompt, and only then the modes.
    if (routes.songEdit.handleDigit (digit))
        return;
    if (handleDigitOnPage (digit))
        return;
    const auto mode = links.performanceMode();
    if (mode == Mode::channelAssign)
    {
        routes.sound.enterChannelDigit (digit);
        return;
    }
    if (mode == Mode::masterEffects || mode == Mode::padEffects)
    {
        routes.effects.handleDigit (digit);
        return;
    }
    if (mode == Mode::sampling)
    {
        routes.sampling.handleSamplingDigit (digit);
        return;
    }
    if (routes.tempo.isTempoEntryActive())
    {
        routes.tempo.enterTempoDigit (digit);
        return;
    }
    // A range test on enum values: the modes whose digits go to the sequence pages must stay
    // declared together, from quantize to countIn.
    if (mode >= Mode::quantize && mode <= Mode::countIn)
    {
        routes.sequence.handleDigit (digit);
        return;
    }
    if (links.isMenuOpen())
    {
        links.menuNavigation()->handleDigit (digit);
        return;
    }
    // Reached when no page, mode, tempo entry or menu has taken the digit; it then becomes part of
    // a segment or song number.
    routes.home.handleDigit (digit);
}

bool MasterControlKeys::handleDigitOnPage (int digit)
{
    // The same order as the navigation keys: the first page or prompt open takes the digit,
    // and a digit it has no use for does nothing.
    using Take = void (*) (MasterControlKeys&, int);
    const Take diskPage = [] (MasterControlKeys& m, int d)
    { m.routes.disk.handleDigit (d); };
    const Take midiPage = [] (MasterControlKeys& m, int d)
    { m.routes.midi.handleDigit (d); };
    const Take modePage = [] (MasterControlKeys& m, int d)
    { m.routes.modes.handleDigit (d); };
    const Take padPrompt = [] (MasterControlKeys& m, int d)
    {
        // 9 is yes and 7 is no. Any other digit is swallowed and the prompt stays open.
        if (d == 9 || d == 7)
            m.routes.padActions.answerPadPrompt (d == 9);
    };
    const std::pair<bool, Take> takers[] = {
        { pages.selectMixPageActive, [] (MasterControlKeys& m, int d)
          {
              if (d == 9)
                  m.routes.mix.applyHighlightedMix();
          } },
        { routes.confirm.isOpen(), [] (MasterControlKeys& m, int d)
          {
              // This page also takes 0 as no, unlike the pad prompts.
              if (d == 9)
                  m.routes.disk.answerConfirmPage (true);
              else if (d == 0 || d == 7)
                  m.routes.disk.answerConfirmPage (false);
          } },
        { pages.saveProjectPageActive, diskPage },
        { pages.loadProjectPageActive, diskPage },
        { pages.diskJobPageActive, diskPage },
        { pages.midiMappingPageActive, midiPage },
        { pages.undoHistoryPageActive, diskPage },
        { pages.midiSyncPageActive, midiPage },
        { pages.sp1200ModePageActive, modePage },
        { prompts.truncateCommitPending, padPrompt },
        { prompts.deletePadPending, padPrompt },
        { pages.eraseStage != 0, [] (MasterControlKeys& m, int d)
          { m.routes.segments.handleEraseDigit (d); } },
        { pages.copyStage != 0, [] (MasterControlKeys& m, int d)
          { m.routes.segments.handleCopyMenuNumpad (d); } },
        { prompts.normalizePending, padPrompt },
        { prompts.resamplePending, padPrompt },
        { prompts.multiModePending, modePage },
    };
    for (const auto& [open, take] : takers)
        if (open)
        {
            // The digit is used up whatever the page did with it, so a stray one can't start a
            // number on the home screen.
            take (*this, digit);
            return true;
        }
    return false;
}

void MasterControlKeys::handleNumpadRelease (int digit)
{
    // The held digit is let go first, whatever the LCD shows. If a page has opened since the
    // press, the digit is dropped instead of typed. One already used on a pad was cleared by
    // applyHeldDigitToPad(), so its release types nothing either.
    if (routes.home.releaseHeldDigit (digit) && routes.order.isLcdIdle())
        routes.home.enterNumberDigit (digit);
}

int MasterControlKeys::heldPadModifier() const
{
    if (! routes.order.isLcdIdle())
        return 0;
    // Reads the buttons themselves, not the home screen's held digit, which is cleared after the
    // first pad. One long hold can thus mute or solo several pads in turn. With both keys down, 0
    // wins.
    if (routes.keypadZero.isPressed())
        return 1;
    return routes.keypadOne.isPressed() ? 2 : 0;
}

bool MasterControlKeys::applyHeldDigitToPad (int pad)
{
    const auto modifier = heldPadModifier();
    // Tested before anything is cleared, so a pad hit without a modifier leaves a half-typed
    // number as it is.
    if (modifier == 0 || ! validPad (pad))
        return false;
    // Forgets the held digit, so its release won't type it, and also drops a first digit typed
    // before it.
    routes.home.clearNumberEntry();
    if (modifier == 1)
        routes.padActions.toggleMute (pad);
    else
        routes.padActions.toggleSolo (pad);
    // Selecting is optional: without a pad manager the mute or solo has still been applied, and
    // the result is true.
    if (links.padManager() != nullptr)
        links.padManager()->selectPad (pad);
    return true;
}
} // namespace tulo
