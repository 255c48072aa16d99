#include "MasterControlComponent.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "edit/PadDerivedRenderer.h"
#include "edit/PadLookup.h"
#include "edit/UndoableSampleLoader.h"
#include "engine/interfaces/ISampleLoader.h"
#include "project/document/ProjectFolders.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/SequencerModel.h"
#include "ui/face/ScreenModeManager.h"
#include "ui/lcd/ArrowTriangle.h"

namespace tulo
{
namespace
{
    constexpr int tapRestartMs = 2000;
    constexpr int tapIntervalsAveraged = 4;

    /** The light arrow printed on the Left and Right keys. */
    juce::Image arrowIcon (ArrowDirection direction)
    {
        juce::Image icon (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (icon);
        drawArrowTriangle (g, icon.getBounds().toFloat(), direction, juce::Colour (0xb2ffffff), 0.22f);
        return icon;
    }
} // namespace

MasterControlComponent::MasterControlComponent (EditHistory& editHistory, SequencerModel& sequencerModel)
    : history (editHistory), sequencer (sequencerModel)
{
    for (auto& button : navButtons)
    {
        button = std::make_unique<ButtonComponent> (ButtonType::button);
        button->setAutoRepeat (true);
        addAndMakeVisible (*button);
    }
    navButtons[enter]->setAutoRepeat (false);
    navButtons[tempo]->setText ("Tempo");
    navButtons[enter]->setText ("Enter");
    navButtons[left]->setIcon (arrowIcon (ArrowDirection::left));
    navButtons[right]->setIcon (arrowIcon (ArrowDirection::right));
    for (int key = 0; key < numNavButtons; ++key)
        navButtons[static_cast<size_t> (key)]->onPress = [this, key]
        { handleNavKey (key); };

    for (int digit = 0; digit < numDigits; ++digit)
    {
        auto& button = numpadButtons[static_cast<size_t> (digit)];
        button = std::make_unique<ButtonComponent> (ButtonType::button);
        button->setText (juce::String (digit));
        button->onPress = [this, digit]
        {
            heldDigit = digit;
            handleDigitKey (digit);
        };
        addAndMakeVisible (*button);
    }

    const char* const knobIds[] = { "knob-mix-volume", "knob-metronome-volume" };
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i] = std::make_unique<KnobComponent>();
        knobs[i]->setComponentID (knobIds[i]);
        addAndMakeVisible (*knobs[i]);
    }

    transientTimer.callback = [this]
    { refreshLcdPage(); };
    addAndMakeVisible (lcd);
    showHomeScreen();
}

MasterControlComponent::~MasterControlComponent()
{
    transientTimer.stopTimer();
}

void MasterControlComponent::numpadKeyReleased (int digit)
{
    if (digit == heldDigit)
        heldDigit = -1;
}

//==============================================================================
bool MasterControlComponent::padHasSound (int pad) const
{
    return padManager != nullptr && effectiveSampleIdForPad (*padManager, pad).isNotEmpty();
}

bool MasterControlComponent::padHostsInstrument (int pad) const
{
    return padManager != nullptr && padHasInstrument (*padManager, pad);
}

bool MasterControlComponent::isPadBusy (int pad) const
{
    const auto* loader = dynamic_cast<const UndoableSampleLoader*> (sampleLoader);
    return loader != nullptr && loader->isPadBusy (pad);
}

void MasterControlComponent::confirmPadJob (int pad, const juce::String& title, const juce::String& detail, std::function<void()> job)
{
    if (onFlashPad)
        onFlashPad (pad);
    showConfirmPage (title, detail, std::move (job));
}

void MasterControlComponent::loadSound (int pad)
{
    if (! validPad (pad) || padHostsInstrument (pad))
        return;
    if (padManager != nullptr && padManager->getSelectedPad() != pad)
        padManager->selectPad (pad);
    launchSampleFromFilePicker (pad);
}

void MasterControlComponent::launchSampleFromFilePicker (int pad)
{
    if (validPad (pad) && chooseSampleFile)
        chooseSampleFile (pad);
}

bool MasterControlComponent::deleteSound (int pad)
{
    if (! validPad (pad) || ! padHasSound (pad) || isPadBusy (pad))
        return false;
    confirmPadJob (pad, "Delete Pad " + padLabel (pad), "Are you sure? (y/n)", [this, pad]
                   {
                       if (sampleLoader != nullptr)
                           sampleLoader->deletePadSample (pad); });
    return true;
}

void MasterControlComponent::normalizeSound (int pad)
{
    if (! validPad (pad) || ! padHasSound (pad) || isPadBusy (pad))
        return;
    confirmPadJob (pad, "Normalize Sound", "Confirm? (yes/no)", [this, pad]
                   {
                       if (padDerivedRenderer == nullptr)
                           return;
                       static const char* const outcomes[] = { "Normalized Pad ", "Silent Pad ", "Already Full Pad ", "Normalize Failed " };
                       const auto code = juce::jlimit (0, 3, padDerivedRenderer->normalizePad (pad));
                       showLcdMessage (outcomes[code] + padLabel (pad)); });
}

void MasterControlComponent::reverseSound (int pad)
{
    if (! validPad (pad) || padHostsInstrument (pad) || padDerivedRenderer == nullptr)
        return;
    const auto code = padDerivedRenderer->reversePad (pad);
    if (code == 0)
        showLcdMessage ("Reversed Pad " + padLabel (pad));
    else if (code == 1)
        showLcdMessage ("Pad " + padLabel (pad) + " Restored");
}

void MasterControlComponent::resamplePad (int pad)
{
    if (! validPad (pad) || ! padHasSound (pad) || isPadBusy (pad))
        return;
    confirmPadJob (pad, "Resample Pad " + padLabel (pad), "Confirm? (yes/no)", [this, pad]
                   {
                       if (requestResample)
                           requestResample (pad); });
}

void MasterControlComponent::editWaveform (int pad)
{
    if (validPad (pad) && ! padHostsInstrument (pad) && editPadWaveform)
        editPadWaveform (pad);
}

void MasterControlComponent::toggleMute (int pad)
{
    if (! validPad (pad))
        return;
    const auto muted = ! sequencer.isPadMuted (pad);
    if (auto command = MixerEditCommand::create (MixerEditCommand::mute, &sequencer, pad, muted))
    {
        command->onChanged = recountMuteSolo;
        history.perform (command.release(), pad, MixerEditCommand::labelFor (MixerEditCommand::mute, muted));
    }
}

void MasterControlComponent::toggleSolo (int pad)
{
    if (! validPad (pad))
        return;
    const auto soloed = ! sequencer.isPadSoloed (pad);
    if (auto command = MixerEditCommand::create (MixerEditCommand::solo, &sequencer, pad, soloed))
    {
        command->onChanged = recountMuteSolo;
        history.perform (command.release(), pad, MixerEditCommand::labelFor (MixerEditCommand::solo, soloed));
    }
}

bool MasterControlComponent::isPadMuted (int pad) { return validPad (pad) && sequencer.isPadMuted (pad); }
bool MasterControlComponent::isPadSoloed (int pad) { return validPad (pad) && sequencer.isPadSoloed (pad); }

void MasterControlComponent::renamePad (int pad)
{
    if (validPad (pad) && openPadRename)
        openPadRename (pad);
}

void MasterControlComponent::assignMidi (int pad)
{
    if (validPad (pad) && assignPadMidi)
        assignPadMidi (pad);
}

void MasterControlComponent::editMidiNote (int pad)
{
    if (validPad (pad) && editPadMidi)
        editPadMidi (pad);
}

void MasterControlComponent::loadInstrument (int pad)
{
    if (validPad (pad) && openPadEffectPicker)
        openPadEffectPicker (pad);
}

void MasterControlComponent::openInstrument (int pad)
{
    if (validPad (pad) && openPadInstrumentEditor)
        openPadInstrumentEditor (pad);
}

void MasterControlComponent::clearInstrument (int pad)
{
    if (validPad (pad) && clearPadInstrument)
        clearPadInstrument (pad);
}

bool MasterControlComponent::isInstrumentReady (int pad)
{
    return validPad (pad) && isPadInstrumentReady && isPadInstrumentReady (pad);
}

juce::String MasterControlComponent::instrumentStatusText (int pad)
{
    return validPad (pad) && padInstrumentStatus ? padInstrumentStatus (pad) : juce::String();
}

//==============================================================================
void MasterControlComponent::showConfirmPage (const juce::String& title, const juce::String& detail, std::function<void()> onYes, std::function<void()> onNo)
{
    transientTimer.stopTimer();
    confirm = { true, title, detail, std::move (onYes), std::move (onNo) };
    drawConfirmPage();
}

void MasterControlComponent::drawConfirmPage()
{
    lcd.clear();
    lcd.setLine (0, confirm.title, 1);
    lcd.setLine (1, confirm.detail, 1);
    lcd.setLine (3, "9=Yes  7=No", 1);
}

bool MasterControlComponent::answerConfirmPage (bool yes)
{
    if (! confirm.active)
        return false;
    // The page keeps no callback: one that opens another page or shows a message wins.
    auto page = std::exchange (confirm, {});
    if (auto& answer = yes ? page.onYes : page.onNo)
        answer();
    if (! confirm.active && ! transientTimer.isTimerRunning())
        refreshLcdPage();
    return true;
}

void MasterControlComponent::handleNavKey (int key)
{
    if (! confirm.active)
        return;
    if (key == enter)
        answerConfirmPage (true);
    else if (key == tempo)
        answerConfirmPage (false);
}

void MasterControlComponent::handleDigitKey (int digit)
{
    if (! confirm.active)
        return;
    if (digit == 9)
        answerConfirmPage (true);
    else if (digit == 0 || digit == 7)
        answerConfirmPage (false);
}

//==============================================================================
bool MasterControlComponent::expectedService (const char* name) const
{
    const juce::String service (name);
    if (service == "saveToDisk")
        return ! standalone;
    if (service == "importFromDisk")
        return standalone;
    return true;
}

void MasterControlComponent::forEachService (const ServiceVisitor& visit) const
{
    TULO_MASTER_CONTROL_SERVICES (TULO_VISIT_SERVICE)
    sampling.forEachService ([&visit] (ServiceMember member)
                             {
                                 member.group = "sampling";
                                 visit (member); });
}

void MasterControlComponent::setScreenModeManager (ScreenModeManager* manager)
{
    screenMode = manager;
    refreshLcdPage();
}

juce::StringArray MasterControlComponent::wrapMessage (const juce::String& text)
{
    auto shown = text.length() > maxMessageLength ? text.substring (0, maxMessageLength - 3) + "..." : text;

    juce::StringArray lines;
    juce::String line;
    for (auto word : juce::StringArray::fromTokens (shown, " ", ""))
    {
        if (word.isEmpty())
            continue;
        if (line.isNotEmpty() && line.length() + 1 + word.length() <= LCDDisplayComponent::columnCount)
        {
            line << " " << word;
            continue;
        }
        if (line.isNotEmpty())
            lines.add (std::exchange (line, {}));
        // A word wider than the glass breaks at the edge.
        while (word.length() > LCDDisplayComponent::columnCount)
        {
            lines.add (word.substring (0, LCDDisplayComponent::columnCount));
            word = word.substring (LCDDisplayComponent::columnCount);
        }
        line = word;
    }
    if (line.isNotEmpty())
        lines.add (line);
    while (lines.size() > LCDDisplayComponent::lineCount)
        lines.remove (lines.size() - 1);
    return lines;
}

void MasterControlComponent::showLcdMessage (const juce::String& text)
{
    showLines (wrapMessage (text), messageMs);
}

void MasterControlComponent::showLcdLinesTransient (const juce::StringArray& lines, int durationMs)
{
    showLines (lines, durationMs);
}

void MasterControlComponent::showLines (const juce::StringArray& lines, int durationMs)
{
    lcd.clear();
    for (int line = 0; line < juce::jmin (lines.size(), LCDDisplayComponent::lineCount); ++line)
        lcd.setLine (line, lines[line], 0);
    transientTimer.startTimer (juce::jmax (1, durationMs));
}

void MasterControlComponent::endTransientMessage()
{
    if (! transientTimer.isTimerRunning())
        return;
    transientTimer.stopTimer();
    refreshLcdPage();
}

void MasterControlComponent::onProjectLoaded (bool ok, const juce::String& nameOrMessage, int fixedCount, const juce::String& detail, const juce::String& secondDetail)
{
    loading = false;
    const auto shown = projectLoadedLines (ok, nameOrMessage, fixedCount, detail, secondDetail);
    // A report of one line reads as any other message: wrapped over the glass.
    if (shown.lines.size() == 1)
        showLines (wrapMessage (shown.lines[0]), shown.durationMs);
    else
        showLines (shown.lines, shown.durationMs);
}

void MasterControlComponent::onProjectSaveFinished (bool ok, const juce::String& pathOrMessage)
{
    endProgressDisplay();
    const auto shown = projectSaveFinishedLines (ok, pathOrMessage, project::projectsFolder());
    showLines (shown.lines, shown.durationMs);
}

void MasterControlComponent::startLoad (const juce::File& file)
{
    loading = true;
    showLines ({ "Loading", file.getFileNameWithoutExtension() }, messageMs);
    // The LCD gets painted before the load takes the message thread.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MasterControlComponent> (this), file]
                                     {
                                         if (safe != nullptr && safe->loadHook)
                                             safe->loadHook (file); });
}

void MasterControlComponent::showHomeScreen()
{
    lcd.clear();
    if (screenMode == nullptr)
        return;
    const auto song = screenMode->getMode() == ScreenModeManager::songMode;
    const auto number = song ? screenMode->getSong() : screenMode->getSegment();
    lcd.setLine (0, (song ? "Song " : "Segment ") + juce::String (number).paddedLeft ('0', 2), 0);
    lcd.setLine (1, "Tempo " + screenMode->formatTempo(), 0);
}

void MasterControlComponent::refreshLcdPage()
{
    if (transientTimer.isTimerRunning())
        return;
    if (confirm.active)
        drawConfirmPage();
    else
        showHomeScreen();
}

void MasterControlComponent::showLiveEraseHelp()
{
    liveEraseHelpShown = true;
}

void MasterControlComponent::handleTapTempo()
{
    if (isTempoExternal && isTempoExternal())
        return;
    const auto now = tapClock();
    if (! tapTimes.isEmpty() && now - tapTimes.getLast() > tapRestartMs)
        tapTimes.clear();
    tapTimes.add (now);
    while (tapTimes.size() > tapIntervalsAveraged + 1)
        tapTimes.remove (0);
    if (tapTimes.size() < 2 || screenMode == nullptr)
        return;
    const auto meanInterval = (tapTimes.getLast() - tapTimes.getFirst()) / (tapTimes.size() - 1);
    if (meanInterval > 0.0)
        screenMode->setTempo (60000.0 / meanInterval);
}

void MasterControlComponent::setCompactLayout (bool compact)
{
    if (compact == compactLayout)
        return;
    compactLayout = compact;
    resized();
    repaint();
}

void MasterControlComponent::setNarrowLayout (bool narrow)
{
    if (narrow == narrowLayout)
        return;
    narrowLayout = narrow;
    // The narrow face has no room for the keypad beside the LCD: a click on the glass opens it.
    lcd.onClick = narrow ? std::function<void()> ([this]
                                                  {
                                                      if (onKeypadToggle)
                                                          onKeypadToggle(); })
                         : std::function<void()>();
    resized();
    repaint();
}

void MasterControlComponent::setNarrowKnobSize (int size)
{
    if (size == narrowKnobSize)
        return;
    narrowKnobSize = size;
    if (narrowLayout)
    {
        resized();
        repaint();
    }
}

void MasterControlComponent::resized()
{
    auto area = getLocalBounds();
    lcd.setBounds (area.removeFromTop (area.getHeight() * 2 / 5));

    const auto knobSize = narrowLayout ? narrowKnobSize : juce::jmin (64, area.getHeight() / 4);
    auto knobRow = area.removeFromTop (knobSize);
    for (auto& knob : knobs)
        knob->setBounds (knobRow.removeFromLeft (knobRow.getWidth() / 2 + 1).withSizeKeepingCentre (knobSize, knobSize));

    const auto rowHeight = area.getHeight() / 5;
    auto nav = area.removeFromTop (rowHeight);
    const auto navWidth = nav.getWidth() / numNavButtons;
    for (auto& button : navButtons)
        button->setBounds (nav.removeFromLeft (navWidth));
    // The numpad: 1..9 in three rows, 0 in the middle of the fourth. Keys lent to the keypad
    // overlay are laid out there.
    for (int digit = 0; digit < numDigits; ++digit)
    {
        auto& button = *numpadButtons[static_cast<size_t> (digit)];
        if (button.getParentComponent() != this)
            continue;
        const auto slot = digit == 0 ? 10 : digit - 1;
        button.setBounds (area.getX() + (slot % 3) * area.getWidth() / 3, area.getY() + (slot / 3) * rowHeight, area.getWidth() / 3, rowHeight);
    }
}
} // namespace tulo
