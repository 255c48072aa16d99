// The master control's home screen: the segment or song and the tempo on line 0, the song's
// time on line 2 and the position bar on line 3, which the face's song-follow timer keeps
// moving; the project tempo it follows and the MIDI assign targets of its keys and knobs.

#include "MasterControlComponent.h"

#include "edit/MidiAssignController.h"
#include "state/Identifiers.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/lcd/FaceValueHelpers.h"
#include "ui/lcd/PositionBarPattern.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr int columns = LCDDisplayComponent::columnCount;
    constexpr int timeLine = 2;
    constexpr int barLine = 3;
    constexpr int fullBarPixels = columns * 8;
    constexpr int countInBarPixels = (columns - 1) * 8;
    constexpr int tempoColumn = 11;
    constexpr juce::juce_wchar noteSign = 0x266A;

    /** The number after "/" of a time signature, 4 when there is none or it is below 1. */
    int denominatorOf (const juce::String& timeSignature)
    {
        const auto slash = timeSignature.indexOfChar ('/');
        const auto value = slash >= 0 ? timeSignature.substring (slash + 1).getIntValue() : 0;
        return value >= 1 ? value : 4;
    }
} // namespace

//==============================================================================
// Line 0.

juce::String MasterControlComponent::homeTempoField() const
{
    const auto text = screenMode != nullptr ? screenMode->formatTempo().trimStart() : juce::String ("90.00");
    // Whole, so a shorter tempo written over a longer one leaves none of its digits behind.
    return (" = " + text).substring (0, columns - tempoColumn).paddedRight (' ', columns - tempoColumn);
}

void MasterControlComponent::showHomeScreen()
{
    hideCursor();
    const auto song = screenMode != nullptr && screenMode->getMode() == ScreenModeManager::songMode;
    int number = 0;
    if (song)
        number = screenMode->getSong();
    else
        number = readActiveSegment (sequencer);
    auto line = ((song ? "Song " : "Seg ") + juce::String (juce::jlimit (0, 99, number)).paddedLeft ('0', 2)).paddedRight (' ', 10);
    line << juce::String::charToString (noteSign) << homeTempoField();
    lcd.setLine (0, line, 0);
    lcd.setLine (1, {}, 0);
    drawPositionBar();
    drawSongTimeLine();
}

//==============================================================================
// Line 2.

void MasterControlComponent::drawSongTimeLine()
{
    juce::String text;
    if (screenMode != nullptr && screenMode->getMode() == ScreenModeManager::songMode && songTime)
    {
        const auto running = isTransportPlaying && songTickPosition && isTransportPlaying();
        const auto position = running ? songTickPosition() : juce::int64 { -1 };
        double elapsed = 0.0, total = 0.0;
        if (songTime (position, elapsed, total))
            text = running ? formatMinutesSeconds (elapsed) + "/" + formatMinutesSeconds (total) : formatMinutesSeconds (total);
    }
    lcd.setLine (timeLine, text.substring (0, columns), 2);
}

//==============================================================================
// Line 3.

void MasterControlComponent::drawPositionBar()
{
    const auto emptyBar = [this]
    { lcd.setLine (barLine, {}, 0); };

    if (! isTransportPlaying || ! transportPosition || ! songTickPosition || ! songStepLengths || ! isTransportPlaying())
    {
        emptyBar();
        return;
    }

    std::vector<juce::int64> units;
    std::optional<juce::int64> playhead;
    auto pixels = fullBarPixels;
    int countInDigit = -1;

    if (const auto songTick = songTickPosition(); songTick >= 0)
    {
        units = songStepLengths();
        playhead = songTick;
    }
    else
    {
        const auto recording = isRecorderRecording && isRecorderRecording();
        if (screenMode != nullptr && screenMode->getMode() == ScreenModeManager::songMode && ! recording)
        {
            emptyBar();
            return;
        }
        const auto ppq = static_cast<juce::int64> (juce::jmax (1, sequencer.getPpqResolution()));
        juce::int64 bars = 2, ticksPerBar = ppq * 4, ticksPerBeat = ppq;
        if (const auto active = readActiveSegment (sequencer); sequencer.hasSegment (active))
        {
            auto& segment = sequencer.getSegment (active);
            bars = readSegmentLengthBars (segment.getTree());
            ticksPerBar = segment.ticksPerBar (static_cast<int> (ppq));
            ticksPerBeat = ppq * 4 / denominatorOf (segment.getTimeSignature());
        }
        if (bars < 1 || ticksPerBar < 1)
        {
            emptyBar();
            return;
        }
        const auto p = transportPosition();
        if (! std::isfinite (p))
        {
            emptyBar();
            return;
        }
        units.assign (static_cast<size_t> (bars), ticksPerBar);
        if (p >= 0.0)
        {
            const auto length = bars * ticksPerBar;
            playhead = static_cast<juce::int64> (std::llround (static_cast<double> (ppq) * p)) % length;
        }
        else if (recording)
        {
            // The count-in: beats still to count, or bars once they pass 9.
            const auto ahead = -p * static_cast<double> (ppq);
            auto remaining = std::ceil (ahead / static_cast<double> (juce::jmax (juce::int64 { 1 }, ticksPerBeat)));
            if (remaining > 9.0)
                remaining = std::ceil (ahead / static_cast<double> (ticksPerBar));
            countInDigit = static_cast<int> (juce::jlimit (0.0, 9.0, remaining));
            pixels = countInBarPixels;
        }
    }

    auto pattern = positionBarPattern (units, playhead, pixels);
    if (pattern.empty())
    {
        emptyBar();
        return;
    }
    if (countInDigit < 0)
    {
        lcd.setPixelStrip (0, std::move (pattern));
        return;
    }
    lcd.setPixelStrip (1, std::move (pattern));
    lcd.setCharacter (0, barLine, static_cast<juce::juce_wchar> ('0' + countInDigit));
}

//==============================================================================

bool MasterControlComponent::isHomeScreenShown() const
{
    if (pages.mixKnobDragging || pages.liveEraseHelpVisible || isSongStepEditing() || pages.selectMixPageActive || pages.eraseStage != 0
        || pages.copyStage != 0)
        return false;
    if (menuNavigation == nullptr || isMenuOpen() || performanceMode() != PerformanceModeManager::none)
        return false;
    const bool busy[] = { confirm.active, pages.saveProjectPageActive, pages.loadProjectPageActive, pages.diskJobPageActive,
                          pages.midiMappingPageActive, pages.undoHistoryPageActive, pages.midiSyncPageActive, pages.sp1200ModePageActive,
                          prompts.truncateCommitPending, prompts.deletePadPending, prompts.normalizePending, prompts.resamplePending,
                          prompts.multiModePending, pages.fxPickerOpen, pages.fxRemovePending };
    for (const auto flag : busy)
        if (flag)
            return false;
    return ! isTransientMessageShowing();
}

void MasterControlComponent::updateTransportDisplay()
{
    if (! isHomeScreenShown())
        return;
    drawPositionBar();
    drawSongTimeLine();
}

//==============================================================================
// The project tempo.

void MasterControlComponent::watchProjectMetadata (juce::ValueTree metadata)
{
    if (watchedMetadata.isValid())
        watchedMetadata.removeListener (&songScreenLink);
    watchedMetadata = std::move (metadata);
    if (watchedMetadata.isValid())
        watchedMetadata.addListener (&songScreenLink);
    followProjectTempo();
}

void MasterControlComponent::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == watchedMetadata && property == ids::bpm)
        followProjectTempo();
}

void MasterControlComponent::followProjectTempo()
{
    if (projectTempo && screenMode != nullptr)
        screenMode->setTempo (projectTempo());
}

//==============================================================================
// MIDI assign.

void MasterControlComponent::setMidiAssignController (MidiAssignController* controller)
{
    assignController = controller;
    for (int key = 0; key < numNavButtons; ++key)
        navButtons[static_cast<size_t> (key)]->setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::button, 5 + key));
    for (int digit = 0; digit < numDigits; ++digit)
        numpadButtons[static_cast<size_t> (digit)]->setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::button, 9 + digit));
    for (int knob = 0; knob < numKnobs; ++knob)
        knobs[static_cast<size_t> (knob)]->setMidiAssignTarget (controller, ControlAddress::makePositional (SurfaceFamily::knob, knob));
}
} // namespace tulo
