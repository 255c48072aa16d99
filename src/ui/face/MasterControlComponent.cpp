#include "MasterControlComponent.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "project/document/ProjectFolders.h"
#include "state/SequencerModel.h"
#include "ui/face/ScreenModeManager.h"

namespace tulo
{
namespace
{
    constexpr int tapRestartMs = 2000;
    constexpr int tapIntervalsAveraged = 4;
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

    for (int digit = 0; digit < numDigits; ++digit)
    {
        auto& button = numpadButtons[static_cast<size_t> (digit)];
        button = std::make_unique<ButtonComponent> (ButtonType::button);
        button->setText (juce::String (digit));
        button->onPress = [this, digit]
        { heldDigit = digit; };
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

void MasterControlComponent::toggleMute (int pad)
{
    if (pad < 0 || pad >= 32)
        return;
    const auto muted = ! sequencer.isPadMuted (pad);
    if (auto command = MixerEditCommand::create (MixerEditCommand::mute, &sequencer, pad, muted))
        history.perform (command.release(), pad, MixerEditCommand::labelFor (MixerEditCommand::mute, muted));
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
    showHomeScreen();
}

void MasterControlComponent::showLiveEraseHelp()
{
    liveEraseHelpShown = true;
}

void MasterControlComponent::handleTapTempo()
{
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
