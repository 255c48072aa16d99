// The master control's page state: which page the LCD shows, the transient messages over it,
// the yes/no page and the reactions of the LCD to the menus, the keypad and the screen mode.

#include "MasterControlComponent.h"

#include "state/PadParameterRules.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/lcd/LcdTextWrap.h"

#include <cmath>

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;
    constexpr int columns = LCDDisplayComponent::columnCount;

    /** A message's rows, at most four, broken at blanks; the last ends in "..." when the text
        is still too long. */
    juce::StringArray wrappedMessage (const juce::String& text)
    {
        return lcdtext::wrapWords (MasterControlComponent::shortenMessage (text), columns, LCDDisplayComponent::lineCount);
    }
} // namespace

//==============================================================================
// Collaborators.

void MasterControlComponent::setMenuNavigationManager (MenuNavigationManager* manager)
{
    if (menuNavigation != nullptr)
    {
        menuNavigation->removeListener (static_cast<MenuNavigationManager::Listener*> (this));
        menuNavigation->getNumpad().removeListener (this);
    }
    menuNavigation = manager;
    if (menuNavigation == nullptr)
        return;
    menuNavigation->addListener (static_cast<MenuNavigationManager::Listener*> (this));
    menuNavigation->getNumpad().addListener (this);
    showHomeScreen();
}

void MasterControlComponent::setScreenModeManager (ScreenModeManager* manager)
{
    if (screenMode != nullptr)
        screenMode->removeListener (static_cast<ScreenModeManager::Listener*> (this));
    screenMode = manager;
    if (screenMode == nullptr)
        return;
    screenMode->addListener (static_cast<ScreenModeManager::Listener*> (this));
    showHomeScreen();
}

int MasterControlComponent::performanceMode() const
{
    return performanceModes != nullptr ? performanceModes->getMode() : 0;
}

bool MasterControlComponent::isMenuOpen() const
{
    return menuNavigation != nullptr && menuNavigation->getCurrentMenuId() != MenuNavigationManager::none;
}

//==============================================================================
// Page precedence.

MasterControlComponent::LcdPage MasterControlComponent::currentPage() const
{
    if (pages.mixKnobDragging)
        return LcdPage::outputGain;
    if (pages.liveEraseHelpVisible)
        return LcdPage::liveEraseHelp;
    if (isSongStepEditing())
        return LcdPage::songStep;
    if (pages.selectMixPageActive)
        return LcdPage::selectMix;
    if (pages.eraseStage != 0)
        return LcdPage::erase;
    if (pages.copyStage != 0)
        return LcdPage::copySegment;
    if (menuNavigation == nullptr)
        return LcdPage::nothing;
    const auto mode = performanceMode();
    if (mode >= Mode::truncate && mode <= Mode::sampling)
        return LcdPage::performancePage;
    if (confirm.active)
        return LcdPage::confirm;
    const std::pair<bool, LcdPage> flagPages[] = {
        { pages.saveProjectPageActive, LcdPage::saveProject },
        { pages.loadProjectPageActive, LcdPage::loadProject },
        { pages.diskJobPageActive, LcdPage::diskJob },
        { pages.midiMappingPageActive, LcdPage::midiMapping },
        { pages.undoHistoryPageActive, LcdPage::undoHistory },
        { pages.midiSyncPageActive, LcdPage::midiSync },
        { pages.sp1200ModePageActive, LcdPage::sp1200Mode },
    };
    for (const auto& [set, page] : flagPages)
        if (set)
            return page;
    if (mode >= Mode::quantize && mode <= Mode::countIn)
        return LcdPage::settingPage;
    if (isMenuOpen())
        return menuNavigation->isHighlightActive() ? LcdPage::menuPreview : LcdPage::menuTitle;
    if (mode >= Mode::tune && mode <= Mode::pan)
        return LcdPage::faderMode;
    return LcdPage::home;
}

void MasterControlComponent::cancelPendingPrompts()
{
    // The effect pages' remove question holds the same fader lock and keeps it.
    if (prompts.truncateCommitPending && performanceModes != nullptr)
        performanceModes->setTruncatePromptOpen (false);
    prompts.truncateCommitPending = false;
    prompts.deletePadPending = false;
    prompts.deletePadFromMenu = false;
    prompts.normalizePending = false;
    prompts.resamplePending = false;
    prompts.deletePadIndex = -1;
    prompts.normalizePad = -1;
    prompts.resamplePad = -1;
}

void MasterControlComponent::refreshLcdPage()
{
    const auto page = currentPage();
    // A prompt lives only until the next full redraw; the pages above it keep it.
    if (page > LcdPage::copySegment)
        cancelPendingPrompts();
    drawPage (page);
}

void MasterControlComponent::dropPendingLcdState()
{
    cancelPendingPrompts();
    refreshLcdPage();
}

void MasterControlComponent::drawPage (LcdPage page)
{
    // The pages of the functions that come later draw nothing of their own yet: the LCD then
    // shows what it showed.
    switch (page)
    {
        case LcdPage::outputGain:
            drawOutputGain();
            break;
        case LcdPage::confirm:
            drawConfirmPage();
            break;
        case LcdPage::menuPreview:
        case LcdPage::menuTitle:
            // The multi-mode prompt sits over the Set-up menu until it is answered.
            if (prompts.multiModePending)
                showMultiModePage();
            else if (page == LcdPage::menuPreview)
                showMenuItemPreview (menuNavigation->getCurrentMenuId(), menuNavigation->getHighlightedIndex());
            else
                showMenuTitlePage (menuNavigation->getCurrentMenuId());
            break;
        case LcdPage::liveEraseHelp:
            showLiveEraseHelp();
            break;
        case LcdPage::erase:
            showErasePage();
            break;
        case LcdPage::copySegment:
            showCopySegmentPage();
            break;
        case LcdPage::midiMapping:
            showMidiMappingPage();
            break;
        case LcdPage::midiSync:
            showMidiSyncPage();
            break;
        case LcdPage::sp1200Mode:
            showSp1200ModePage();
            break;
        case LcdPage::settingPage:
            drawSettingPage();
            break;
        case LcdPage::saveProject:
            showSaveProjectPage();
            break;
        case LcdPage::loadProject:
            showLoadProjectPage();
            break;
        case LcdPage::diskJob:
            showDiskJobPage();
            break;
        case LcdPage::undoHistory:
            showUndoHistoryPage();
            break;
        case LcdPage::faderMode:
            showFaderModePage (performanceMode());
            break;
        case LcdPage::selectMix:
            showSelectMixPage();
            break;
        case LcdPage::performancePage:
            switch (performanceMode())
            {
                case Mode::truncate: showTruncatePage(); break;
                case Mode::channelAssign: showChannelAssignPage(); break;
                case Mode::envelope: showEnvelopePage(); break;
                case Mode::filters: showFilterPage(); break;
                case Mode::masterEffects: showMasterFxPage(); break;
                case Mode::padEffects: showPadFxPage(); break;
                case Mode::sampling: showSamplingPage(); break;
                default: break;
            }
            break;
        case LcdPage::home:
            showHomeScreen();
            if (tempoEntryActive)
                hideCursor();
            break;
        case LcdPage::songStep:
            showSongStepPage();
            break;
        case LcdPage::nothing:
            break;
    }
}

bool MasterControlComponent::isLcdIdle() const
{
    if (screenMode == nullptr || isSongStepEditing() || isMenuOpen())
        return false;
    const bool busy[] = { pages.selectMixPageActive, confirm.active, pages.saveProjectPageActive, pages.loadProjectPageActive,
                          pages.diskJobPageActive, pages.midiMappingPageActive, pages.undoHistoryPageActive, pages.midiSyncPageActive,
                          pages.sp1200ModePageActive, prompts.truncateCommitPending, prompts.deletePadPending, prompts.normalizePending,
                          prompts.resamplePending, prompts.multiModePending, tempoEntryActive, pages.eraseStage != 0, pages.copyStage != 0 };
    for (const auto flag : busy)
        if (flag)
            return false;
    const auto mode = performanceMode();
    return mode <= Mode::truncate || mode == Mode::envelope || mode == Mode::filters;
}

bool MasterControlComponent::hasActiveLcdPrompt() const
{
    if (isSongStepEditing())
        return true;
    if (pages.selectMixPageActive)
        return false;
    if (confirm.active)
        return true;
    if (pages.saveProjectPageActive || pages.loadProjectPageActive || pages.diskJobPageActive || pages.midiMappingPageActive
        || pages.undoHistoryPageActive || pages.midiSyncPageActive || pages.sp1200ModePageActive)
        return false;
    if (prompts.truncateCommitPending || prompts.deletePadPending || prompts.normalizePending || prompts.resamplePending
        || prompts.multiModePending || pages.eraseStage != 0 || pages.copyStage != 0)
        return true;
    const auto mode = performanceMode();
    if (mode == Mode::channelAssign)
        return true;
    if (mode == Mode::masterEffects || mode == Mode::padEffects)
        return false;
    // The sampling page's level stage takes faders, not digits; it comes with that page.
    if (mode == Mode::sampling)
        return true;
    if (tempoEntryActive)
        return true;
    if (mode >= Mode::quantize && mode <= Mode::countIn)
        return mode == Mode::swing && sp1200ModeSetting && sp1200ModeSetting() == 0;
    if (isMenuOpen())
        return mode != Mode::truncate && mode != Mode::envelope && mode != Mode::filters;
    return false;
}

//==============================================================================
// Pages drawn here.

juce::String MasterControlComponent::outputGainText (int knobPosition)
{
    const auto gain = gainFromFaderPosition (static_cast<float> (knobPosition));
    if (gain <= 0.0f)
        return "Output Gain: OFF";
    const auto db = static_cast<int> (std::lround (20.0 * std::log10 (static_cast<double> (gain))));
    return juce::String ("Output Gain: ") + (db >= 0 ? "+" : "-") + juce::String (std::abs (db)).paddedLeft ('0', 2) + "dB";
}

void MasterControlComponent::writePage (const juce::StringArray& lines, int alignment)
{
    writePage (lines, { alignment, alignment, alignment, alignment });
}

void MasterControlComponent::writePage (const juce::StringArray& lines, const std::array<int, LCDDisplayComponent::lineCount>& alignment)
{
    // Every line is written whole, so a page drawn again as it was repaints nothing.
    lcd.clearOverlay();
    hideCursor();
    for (int line = 0; line < LCDDisplayComponent::lineCount; ++line)
        lcd.setLine (line, lines[line], alignment[static_cast<size_t> (line)]);
}

void MasterControlComponent::drawOutputGain()
{
    writePage (juce::StringArray { juce::String(), outputGainText (static_cast<int> (std::trunc (knobs[0]->getValue()))) }, 1);
}

void MasterControlComponent::drawMenuTitle()
{
    const auto* menu = menuNavigation != nullptr ? menuNavigation->getCurrentMenu() : nullptr;
    writePage (juce::StringArray { menu != nullptr ? menu->title : juce::String() }, 1);
}

void MasterControlComponent::blinkCursorAt (int column, int line)
{
    const auto blinking = lcd.cursorBlinkInterval() > 0;
    lcd.setCursorPosition (juce::jlimit (0, columns - 1, column), line);
    if (! blinking)
        lcd.setCursorVisible (true);
}

void MasterControlComponent::hideCursor()
{
    lcd.setCursorVisible (false);
}

//==============================================================================
// The yes/no page.

void MasterControlComponent::showConfirmPage (const juce::String& titleText, const juce::String& detail, std::function<void()> onYes, std::function<void()> onNo)
{
    transientTimer.reset();
    confirm = { true, titleText, detail, std::move (onYes), std::move (onNo), {}, false };
    drawConfirmPage();
}

void MasterControlComponent::drawConfirmPage()
{
    // The pad prompts' questions fill the line; the export subjects are cut as names.
    if (confirm.described)
        writePage (juce::StringArray { confirm.title, pageNameLimit (confirm.detail), juce::String(), juce::String ("Confirm? (y/n)") }, 1);
    else
        writePage (juce::StringArray { confirm.title, confirm.detail, confirm.status.isNotEmpty() ? confirm.status : juce::String ("(yes/no)"), juce::String ("9=Yes  7=No") }, 1);
}

bool MasterControlComponent::answerConfirmPage (bool yes)
{
    if (! confirm.active)
        return false;
    // The page keeps no callback: one that opens another page or shows a message wins.
    auto page = std::exchange (confirm, {});
    if (auto& answer = yes ? page.onYes : page.onNo)
        answer();
    if (! confirm.active && ! loading && ! undoHistoryRestoring && ! isTransientMessageShowing())
        redrawPageUnderConfirm();
    return true;
}

//==============================================================================
// Transient messages.

juce::String MasterControlComponent::shortenMessage (const juce::String& text)
{
    const auto fits = [] (const juce::String& message)
    { return message.length() <= maxMessageLength && lcdtext::rowsNeeded (message, columns) <= LCDDisplayComponent::lineCount; };
    if (fits (text))
        return text;
    // The folder of the last path goes first: the file's name is what tells. What is still
    // too long ends in "..." after its last whole word on the LCD.
    const auto separator = juce::jmax (text.lastIndexOfChar ('\\'), text.lastIndexOfChar ('/'));
    if (separator < 0)
        return text;
    const auto space = text.substring (0, separator).lastIndexOfChar (' ');
    return text.substring (0, space + 1) + text.substring (separator + 1);
}

juce::StringArray MasterControlComponent::messageLines (const juce::String& text)
{
    const auto rows = wrappedMessage (text);
    const auto first = (LCDDisplayComponent::lineCount - rows.size()) / 2;
    juce::StringArray lines;
    lines.ensureStorageAllocated (LCDDisplayComponent::lineCount);
    for (int line = 0; line < LCDDisplayComponent::lineCount; ++line)
    {
        const auto part = rows[line - first];
        // Centred as the LCD centres a line: the spare columns split, the extra one on the right.
        lines.add ((juce::String::repeatedString (" ", (columns - part.length()) / 2) + part).trimEnd());
    }
    return lines;
}

void MasterControlComponent::startTransientTimer (int durationMs)
{
    // A new message replaces the one in progress; the page returns after the last.
    transientTimer = std::make_unique<TransientLcdTimer> ([safe = juce::Component::SafePointer<MasterControlComponent> (this)]
                                                          {
                                                              if (safe == nullptr)
                                                                  return;
                                                              // A report over a pad's question gives way to the question again.
                                                              if (safe->isPadPromptPending())
                                                                  safe->drawPadPromptPage();
                                                              else
                                                                  safe->refreshLcdPage(); });
    transientTimer->startTimer (juce::jmax (1, durationMs));
}

void MasterControlComponent::showLcdMessage (const juce::String& text)
{
    lcd.clear();
    hideCursor();
    const auto rows = wrappedMessage (text);
    const auto first = (LCDDisplayComponent::lineCount - rows.size()) / 2;
    for (int row = 0; row < rows.size(); ++row)
        lcd.setLine (first + row, rows[row], 1);
    startTransientTimer (messageMs);
}

void MasterControlComponent::showLcdLinesTransient (const juce::StringArray& lines, int durationMs)
{
    showLines (lines, durationMs);
}

void MasterControlComponent::showLines (const juce::StringArray& lines, int durationMs)
{
    lcd.clear();
    hideCursor();
    for (int line = 0; line < juce::jmin (lines.size(), LCDDisplayComponent::lineCount); ++line)
        if (lines[line].isNotEmpty())
            lcd.setLine (line, lines[line], 1);
    startTransientTimer (durationMs);
}

void MasterControlComponent::endTransientMessage()
{
    if (! isTransientMessageShowing())
        return;
    transientTimer.reset();
    refreshLcdPage();
}

//==============================================================================
// Listeners.

void MasterControlComponent::digitEntered (int digit, int position)
{
    if (menuNavigation == nullptr)
        return;
    const auto expected = menuNavigation->getCurrentMenuId() == MenuNavigationManager::setup ? 2 : 1;
    if (position == 0)
    {
        lcd.clear();
        if (const auto* menu = menuNavigation->getCurrentMenu())
            lcd.setLine (0, menu->title, 1);
    }
    const auto firstColumn = (columns - expected) / 2;
    lcd.setCharacter (firstColumn + position, 1, static_cast<juce::juce_wchar> ('0' + digit));
    if (position + 1 < expected)
        blinkCursorAt (firstColumn + position + 1, 1);
    else
        hideCursor();
}

void MasterControlComponent::numberEntered (int)
{
    hideCursor();
}

void MasterControlComponent::entryCancelled()
{
    hideCursor();
}

void MasterControlComponent::entryCleared()
{
    if (isMenuOpen())
        showMenuTitlePage (menuNavigation->getCurrentMenuId());
}

void MasterControlComponent::modeChanged (int)
{
    endSongStepEditing();
    pages.selectMixPageActive = false;
    closeSaveProjectPage();
    closeLoadProjectPage();
    closeDiskJobPage();
    closeMidiMappingPage();
    closeUndoHistoryPage();
    if (performanceModes != nullptr && performanceModes->getMode() != Mode::none)
        performanceModes->setMode (Mode::none);
    if (isMenuOpen())
        menuNavigation->closeMenu();
    refreshLcdPage();
}

void MasterControlComponent::segmentChanged (int segment)
{
    const auto s = juce::jlimit (0, 99, segment);
    if (s != readActiveSegment (sequencer))
    {
        writeActiveSegment (sequencer, s);
        if (onSegmentOrSongChanged)
            onSegmentOrSongChanged();
        if (setGridDivision)
            setGridDivision (sequencer.hasSegment (s) ? sequencer.getSegment (s).getQuantize() : 0);
    }
    refreshLcdPage();
}

void MasterControlComponent::songChanged (int song)
{
    const auto s = juce::jlimit (0, 99, song);
    if (songModel != nullptr && s != readActiveSong (*songModel))
    {
        writeActiveSong (*songModel, s);
        if (onSegmentOrSongChanged)
            onSegmentOrSongChanged();
    }
    refreshLcdPage();
}

void MasterControlComponent::tempoChanged (double)
{
    refreshLcdPage();
}
} // namespace tulo
