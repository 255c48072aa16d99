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
} // namespace

MasterControlKeys::MasterControlKeys (const MasterControlPageContext& context, Routes routesToUse)
    : pages (context.pages), prompts (context.prompts), links (context.links), screen (context.screen), routes (routesToUse)
{
}

//==============================================================================
// Navigation keys.

void MasterControlKeys::handleNavKey (int key)
{
    if (key < tempo || key > enter)
        return;
    if (navKeyOverride)
    {
        // A copy: the handler may close its dialog, which removes the handler while it runs.
        const auto handler = navKeyOverride;
        handler (key);
        return;
    }
    if (routes.songEdit.handleNavKey (key))
        return;
    if (handleNavKeyOnPage (key))
        return;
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
    const Take diskPage = [] (MasterControlKeys& m, int k)
    { m.routes.disk.handleNavKey (k); };
    const Take midiPage = [] (MasterControlKeys& m, int k)
    { m.routes.midi.handleNavKey (k); };
    const Take modePage = [] (MasterControlKeys& m, int k)
    { m.routes.modes.handleNavKey (k); };
    const Take padPrompt = [] (MasterControlKeys& m, int k)
    {
        if (k == enter)
            m.routes.padActions.answerPadPrompt (true);
    };
    const std::pair<bool, Take> takers[] = {
        { pages.selectMixPageActive, [] (MasterControlKeys& m, int k)
          { m.routes.mix.selectMixPageKey (k); } },
        { routes.confirm.isOpen(), [] (MasterControlKeys& m, int k)
          {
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
            take (*this, key);
            return true;
        }
    return false;
}

void MasterControlKeys::handleNavKeyWithNoPage (int key)
{
    const auto mode = links.performanceMode();
    if (routes.sequence.handleNavKey (key) || handlePerformanceNavKey (key))
        return;
    if (mode == Mode::channelAssign)
    {
        if (key == left || key == right)
            routes.sound.stepChannelAssign (key);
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
    if (routes.tempo.isTempoEntryActive())
    {
        routes.tempo.endTempoEntry();
        return;
    }
    if (links.performanceMode() == Mode::sampling && routes.sampling.handleSamplingTempo())
        return;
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
// Keypad.

void MasterControlKeys::handleNumpadDigit (int digit)
{
    if (digit < 0 || digit > 9)
        return;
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
            take (*this, digit);
            return true;
        }
    return false;
}

void MasterControlKeys::handleNumpadRelease (int digit)
{
    if (routes.home.releaseHeldDigit (digit) && routes.order.isLcdIdle())
        routes.home.enterNumberDigit (digit);
}

int MasterControlKeys::heldPadModifier() const
{
    if (! routes.order.isLcdIdle())
        return 0;
    if (routes.keypadZero.isPressed())
        return 1;
    return routes.keypadOne.isPressed() ? 2 : 0;
}

bool MasterControlKeys::applyHeldDigitToPad (int pad)
{
    const auto modifier = heldPadModifier();
    if (modifier == 0 || ! validPad (pad))
        return false;
    routes.home.clearNumberEntry();
    if (modifier == 1)
        routes.padActions.toggleMute (pad);
    else
        routes.padActions.toggleSolo (pad);
    if (links.padManager() != nullptr)
        links.padManager()->selectPad (pad);
    return true;
}
} // namespace tulo
