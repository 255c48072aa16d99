// The master control's keys: the navigation keys and the keypad routed to the page that holds
// them, the home screen's number entry with its held 0 and 1, and the tempo page.

#include "MasterControlComponent.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "ui/face/PerformanceModeManager.h"

#include <utility>

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;
    constexpr int tempoFirstColumn = 14;
} // namespace

//==============================================================================
// Navigation keys.

void MasterControlComponent::handleNavKey (int key)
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
    if (handleSongStepNavKey (key))
        return;
    if (handleNavKeyOnPage (key))
        return;
    if (key == tempo)
        handleTempoKey();
    else
        handleNavKeyWithNoPage (key);
}

bool MasterControlComponent::handleNavKeyOnPage (int key)
{
    // The pages and prompts that hold the navigation keys, in the order they take them: the
    // first one open gets the key, whatever it then does with it.
    using Take = void (*) (MasterControlComponent&, int);
    const Take diskPage = [] (MasterControlComponent& m, int k)
    { m.handleDiskPageNavKey (k); };
    const Take midiPage = [] (MasterControlComponent& m, int k)
    { m.handleMidiPageNavKey (k); };
    const Take modePage = [] (MasterControlComponent& m, int k)
    { m.handleModePageNavKey (k); };
    const Take padPrompt = [] (MasterControlComponent& m, int k)
    {
        if (k == enter)
            m.answerPadPrompt (true);
    };
    const std::pair<bool, Take> routes[] = {
        { pages.selectMixPageActive, [] (MasterControlComponent& m, int k)
          { m.selectMixPageKey (k); } },
        { confirm.active, [] (MasterControlComponent& m, int k)
          {
              if (k == enter || k == tempo)
                  m.answerConfirmPage (k == enter);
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
        { pages.eraseStage != 0, [] (MasterControlComponent& m, int k)
          { m.handleEraseNavKey (k); } },
        { pages.copyStage != 0, [] (MasterControlComponent& m, int k)
          { m.handleCopyPageNavKey (k); } },
        { prompts.normalizePending, padPrompt },
        { prompts.resamplePending, padPrompt },
        { prompts.multiModePending, modePage },
    };
    for (const auto& [open, take] : routes)
        if (open)
        {
            take (*this, key);
            return true;
        }
    return false;
}

void MasterControlComponent::handleNavKeyWithNoPage (int key)
{
    const auto mode = performanceMode();
    if (handleSettingPageNavKey (key) || handlePerformanceNavKey (key))
        return;
    if (mode == Mode::channelAssign)
    {
        if (key == left || key == right)
            stepChannelAssign (key);
        return;
    }
    if (mode == Mode::masterEffects || mode == Mode::padEffects)
    {
        handleFxNavKey (key);
        return;
    }
    if (mode == Mode::sampling)
    {
        handleSamplingKey (key);
        return;
    }
    if (mode == Mode::filters && (key == left || key == right))
    {
        performanceModes->stepFilterSection (key == left ? -1 : 1);
        showFilterPage();
        return;
    }
    // The page-owning modes keep Left, Right and Enter; their steps come with their pages.
    if (mode == Mode::channelAssign || mode == Mode::filters || mode == Mode::sampling || mode == Mode::masterEffects
        || mode == Mode::padEffects || (mode >= Mode::quantize && mode <= Mode::countIn))
        return;
    if (isMenuOpen())
    {
        handleMenuNavKey (key);
        return;
    }
    if (tempoEntryActive)
    {
        handleTempoPageNavKey (key);
        return;
    }
    handleHomeNavKey (key);
}

void MasterControlComponent::handleMenuNavKey (int key)
{
    if (key == left)
        menuNavigation->highlightPrevious();
    else if (key == right)
        menuNavigation->highlightNext();
    else if (menuNavigation->highlightedItemNeedsConfirm())
        menuNavigation->confirmHighlighted();
    else
        menuNavigation->selectHighlighted();
}

void MasterControlComponent::handleHomeNavKey (int key)
{
    if (screenMode == nullptr)
        return;
    dropNumberEntry();
    if (key == enter)
        return;
    syncScreenModeWithModels();
    const auto step = key == left ? -1 : 1;
    if (screenMode->getMode() == ScreenModeManager::songMode)
        screenMode->setSong (screenMode->getSong() + step);
    else
        screenMode->setSegment (screenMode->getSegment() + step);
}

void MasterControlComponent::syncScreenModeWithModels()
{
    if (screenMode == nullptr)
        return;
    screenMode->setSegmentQuietly (juce::jlimit (0, 99, readActiveSegment (sequencer)));
    if (songModel != nullptr)
        screenMode->setSongQuietly (juce::jlimit (0, 99, readActiveSong (*songModel)));
}

void MasterControlComponent::handleTempoKey()
{
    if (tempoEntryActive)
    {
        endTempoEntry();
        return;
    }
    if (performanceMode() == Mode::sampling && handleSamplingTempo())
        return;
    if (isMenuOpen())
        menuNavigation->closeMenu();
    if (performanceModes != nullptr && performanceMode() != Mode::none)
        performanceModes->setMode (Mode::none);
    dropNumberEntry();
    // The standalone program may follow a MIDI clock; the plug-in's host tempo is its own matter.
    if (standalone && clockSyncSource && clockSyncSource() == "external")
    {
        showLcdLinesTransient ({ "External Sync", "is enabled", "Tempo can't be", "changed manually" }, externalSyncMessageMs);
        return;
    }
    if (screenMode != nullptr)
        beginTempoEntry();
}

//==============================================================================
// Keypad.

void MasterControlComponent::handleNumpadDigit (int digit)
{
    if (digit < 0 || digit > 9)
        return;
    if (handleSongStepDigit (digit))
        return;
    if (handleDigitOnPage (digit))
        return;
    const auto mode = performanceMode();
    if (mode == Mode::channelAssign)
    {
        enterChannelDigit (digit);
        return;
    }
    if (mode == Mode::masterEffects || mode == Mode::padEffects)
    {
        handleFxDigit (digit);
        return;
    }
    if (mode == Mode::sampling)
    {
        handleSamplingDigit (digit);
        return;
    }
    if (mode == Mode::channelAssign || mode == Mode::masterEffects || mode == Mode::padEffects || mode == Mode::sampling)
        return;
    if (tempoEntryActive)
    {
        enterTempoDigit (digit);
        return;
    }
    if (mode >= Mode::quantize && mode <= Mode::countIn)
    {
        if (mode == Mode::swing && ! (sp1200ModeSetting && sp1200ModeSetting() != 0))
            enterSwingDigit (digit);
        return;
    }
    if (isMenuOpen())
    {
        menuNavigation->handleDigit (digit);
        return;
    }
    handleHomeDigit (digit);
}

bool MasterControlComponent::handleDigitOnPage (int digit)
{
    // The same order as the navigation keys: the first page or prompt open takes the digit,
    // and a digit it has no use for does nothing.
    using Take = void (*) (MasterControlComponent&, int);
    const Take diskPage = [] (MasterControlComponent& m, int d)
    { m.handleDiskPageDigit (d); };
    const Take midiPage = [] (MasterControlComponent& m, int d)
    { m.handleMidiPageDigit (d); };
    const Take modePage = [] (MasterControlComponent& m, int d)
    { m.handleModePageDigit (d); };
    const Take padPrompt = [] (MasterControlComponent& m, int d)
    {
        if (d == 9 || d == 7)
            m.answerPadPrompt (d == 9);
    };
    const std::pair<bool, Take> routes[] = {
        { pages.selectMixPageActive, [] (MasterControlComponent& m, int d)
          {
              if (d == 9)
                  m.applyHighlightedMix();
          } },
        { confirm.active, [] (MasterControlComponent& m, int d)
          {
              if (d == 9)
                  m.answerConfirmPage (true);
              else if (d == 0 || d == 7)
                  m.answerConfirmPage (false);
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
        { pages.eraseStage != 0, [] (MasterControlComponent& m, int d)
          { m.handleEraseDigit (d); } },
        { pages.copyStage != 0, [] (MasterControlComponent& m, int d)
          { m.handleCopyMenuNumpad (d); } },
        { prompts.normalizePending, padPrompt },
        { prompts.resamplePending, padPrompt },
        { prompts.multiModePending, modePage },
    };
    for (const auto& [open, take] : routes)
        if (open)
        {
            take (*this, digit);
            return true;
        }
    return false;
}

void MasterControlComponent::handleHomeDigit (int digit)
{
    if (screenMode == nullptr)
        return;
    flushHeldDigit();
    // 0 and 1 wait for their release: held, they mute or solo the pad pressed meanwhile.
    if (digit <= 1)
        heldDigit = digit;
    else
        enterNumberDigit (digit);
}

void MasterControlComponent::handleNumpadRelease (int digit)
{
    if (digit != heldDigit)
        return;
    heldDigit = -1;
    if (isLcdIdle())
        enterNumberDigit (digit);
}

void MasterControlComponent::flushHeldDigit()
{
    if (heldDigit < 0)
        return;
    enterNumberDigit (std::exchange (heldDigit, -1));
}

void MasterControlComponent::enterNumberDigit (int digit)
{
    if (screenMode == nullptr || numberDigitCount >= static_cast<int> (numberDigits.size()))
        return;
    const auto firstColumn = screenMode->getMode() == ScreenModeManager::songMode ? 5 : 4;
    numberDigits[static_cast<size_t> (numberDigitCount)] = digit;
    lcd.setCharacter (firstColumn + numberDigitCount, 0, static_cast<juce::juce_wchar> ('0' + digit));
    ++numberDigitCount;
    numberEntryActive = true;
    if (numberDigitCount == static_cast<int> (numberDigits.size()))
        commitNumberEntry();
    else
        blinkCursorAt (firstColumn + numberDigitCount, 0);
}

void MasterControlComponent::commitNumberEntry()
{
    const auto value = juce::jlimit (0, 99, numberDigits[0] * 10 + numberDigits[1]);
    numberEntryActive = false;
    numberDigitCount = 0;
    syncScreenModeWithModels();
    if (screenMode->getMode() == ScreenModeManager::songMode)
        screenMode->setSong (value);
    else
        screenMode->setSegment (value);
    showHomeScreen();
}

void MasterControlComponent::dropNumberEntry()
{
    if (! numberEntryActive && numberDigitCount == 0 && heldDigit < 0)
        return;
    numberEntryActive = false;
    numberDigitCount = 0;
    heldDigit = -1;
    showHomeScreen();
}

int MasterControlComponent::heldPadModifier() const
{
    if (! isLcdIdle())
        return 0;
    if (numpadButtons[0]->isPressed())
        return 1;
    return numpadButtons[1]->isPressed() ? 2 : 0;
}

bool MasterControlComponent::applyHeldDigitToPad (int pad)
{
    const auto modifier = heldPadModifier();
    if (modifier == 0 || ! validPad (pad))
        return false;
    numberEntryActive = false;
    numberDigitCount = 0;
    heldDigit = -1;
    showHomeScreen();
    if (modifier == 1)
    {
        if (requestMutePad)
            requestMutePad (pad);
        else
            toggleMute (pad);
    }
    else if (requestSoloPad)
        requestSoloPad (pad);
    else
        toggleSolo (pad);
    if (padManager != nullptr)
        padManager->selectPad (pad);
    return true;
}

//==============================================================================
// The tempo page.

double MasterControlComponent::clampTempo (double bpm) const
{
    if (sp1200ModeSetting && sp1200ModeSetting() != 0)
        return juce::jlimit (40.0, 240.0, bpm);
    return juce::jlimit (ScreenModeManager::minimumTempo, ScreenModeManager::maximumTempo, bpm);
}

void MasterControlComponent::setNavKeyRepeat()
{
    for (const auto key : { left, right })
    {
        auto& button = *navButtons[static_cast<size_t> (key)];
        // The key's own timing: 400 ms, then every 60 ms.
        button.setAutoRepeat (tempoEntryActive);
    }
}

void MasterControlComponent::beginTempoEntry()
{
    if (isExternalSyncActive && isExternalSyncActive() && screenMode != nullptr && externalTempo)
        screenMode->setTempo (externalTempo());
    tempoEntryActive = true;
    setNavKeyRepeat();
    tempoDigitLimit = 5;
    tempoDigitCount = 0;
    tempoDigits.fill (0);
    tapCount = 0;
    tapIndex = 0;
    lastTapMs = 0.0;
    tapArmed = false;
    blinkCursorAt (tempoFirstColumn, 0);
}

void MasterControlComponent::endTempoEntry()
{
    tempoEntryActive = false;
    setNavKeyRepeat();
    tempoDigitCount = 0;
    showHomeScreen();
}

void MasterControlComponent::handleTempoPageNavKey (int key)
{
    if (key == enter)
    {
        if (tempoDigitCount == 0)
            endTempoEntry();
        else
            commitTempoDigits();
        return;
    }
    if ((isExternalSyncActive && isExternalSyncActive()) || screenMode == nullptr)
        return;
    const auto bpm = clampTempo (screenMode->getTempo() + (key == left ? -1.0 : 1.0));
    screenMode->setTempo (bpm);
    if (onTempoChanged)
        onTempoChanged (bpm);
    tempoDigitCount = 0;
    tempoDigitLimit = 5;
    blinkCursorAt (tempoFirstColumn, 0);
}

void MasterControlComponent::enterTempoDigit (int digit)
{
    if (isExternalSyncActive && isExternalSyncActive())
        return;
    if (tempoDigitCount == 0 && digit > 4)
    {
        // A tempo below 50 has three whole digits; from 5 on the first typed is the tens.
        tempoDigitLimit = 4;
        lcd.setCharacter (tempoFirstColumn, 0, '0');
    }
    if (tempoDigitCount >= tempoDigitLimit)
        return;
    static constexpr int columnsOfFive[] = { 14, 15, 16, 18, 19 };
    static constexpr int columnsOfFour[] = { 15, 16, 18, 19 };
    const auto* digitColumns = tempoDigitLimit == 5 ? columnsOfFive : columnsOfFour;
    tempoDigits[static_cast<size_t> (tempoDigitCount)] = digit;
    lcd.setCharacter (digitColumns[tempoDigitCount], 0, static_cast<juce::juce_wchar> ('0' + digit));
    ++tempoDigitCount;
    if (tempoDigitCount == tempoDigitLimit)
        commitTempoDigits();
    else
        blinkCursorAt (digitColumns[tempoDigitCount], 0);
}

void MasterControlComponent::commitTempoDigits()
{
    const auto external = isExternalSyncActive && isExternalSyncActive();
    tempoEntryActive = false;
    setNavKeyRepeat();
    tempoDigitCount = 0;
    if (! external && screenMode != nullptr)
    {
        const auto& d = tempoDigits;
        const auto whole = tempoDigitLimit == 5 ? d[0] * 100 + d[1] * 10 + d[2] : d[0] * 10 + d[1];
        const auto hundredths = tempoDigitLimit == 5 ? d[3] * 10 + d[4] : d[2] * 10 + d[3];
        const auto bpm = clampTempo (whole + hundredths * 0.01);
        screenMode->setTempo (bpm);
        if (onTempoChanged)
            onTempoChanged (bpm);
    }
    showHomeScreen();
}

void MasterControlComponent::handleTapTempo()
{
    if (! tempoEntryActive || (isExternalSyncActive && isExternalSyncActive()))
        return;
    const auto now = tapClock();
    if (! tapArmed || now - lastTapMs > tapRestartMs)
    {
        lastTapMs = now;
        tapCount = 0;
        tapIndex = 0;
        tapArmed = true;
        return;
    }
    tapIntervalsMs[static_cast<size_t> (tapIndex)] = now - lastTapMs;
    lastTapMs = now;
    tapIndex = (tapIndex + 1) % tapIntervalsAveraged;
    tapCount = juce::jmin (tapCount + 1, tapIntervalsAveraged);
    double sum = 0.0;
    for (int i = 0; i < tapCount; ++i)
        sum += tapIntervalsMs[static_cast<size_t> (i)];
    const auto mean = sum / tapCount;
    if (mean <= 0.0 || screenMode == nullptr)
        return;
    const auto bpm = clampTempo (60000.0 / mean);
    screenMode->setTempo (bpm);
    if (onTempoChanged)
        onTempoChanged (bpm);
    // The field again, with the page still open for the next tap or digit.
    const auto text = homeTempoField();
    for (int i = 0; i < text.length(); ++i)
        lcd.setCharacter (11 + i, 0, text[i]);
    tempoDigitCount = 0;
    tempoDigitLimit = 5;
    blinkCursorAt (tempoFirstColumn, 0);
}
} // namespace tulo
