/*
 * Draws the master control's idle display and turns its keys into segment or song numbers. show()
 * repaints all four lines; drawSongTimeLine() and drawPositionBar() redraw their own lines from
 * the transport callbacks in services, and these may be unset, so each is tested before it is
 * called. Digits go from handleDigit() through enterNumberDigit() to commitNumberEntry(), which
 * pass heldDigit, numberDigits and numberDigitCount along. Before a step or a typed number is
 * applied, the screen mode is first brought level with the sequencer and song models. Tempo flows
 * one way here, from the project's metadata node to the screen mode.
 */
#include "ui/face/MasterControlHomeScreen.h"

#include "state/Identifiers.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/ScreenModeManager.h"
#include "ui/lcd/FaceValueHelpers.h"
#include "ui/lcd/PositionBarPattern.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace tulo
{
namespace
{
    constexpr int columns = LCDDisplayComponent::columnCount;
    constexpr int timeLine = 2;
    constexpr int barLine = 3;
    constexpr int fullBarPixels = columns * 8;
    // Column 0 is given up to the count-in digit, so the strip is one character, 8 pixels,
    // shorter. With a 9-character tempo field from column 11 there are 20 columns: 160 pixels for
    // the full bar, 152 beside the digit.
    constexpr int countInBarPixels = (columns - 1) * 8;
    constexpr int tempoColumn = 11;
    constexpr juce::juce_wchar noteSign = 0x266A;
    using enum LcdNavKeys::Key;

    /** The number after "/" of a time signature, 4 when there is none or it is below 1. */
    int denominatorOf (const juce::String& timeSignature)
    {
        // "6/8" gives 8. "4/" and text without a slash both give 0 here and so fall back to 4,
        // which keeps the result fit to divide by.
        const auto slash = timeSignature.indexOfChar ('/');
        const auto value = slash >= 0 ? timeSignature.substring (slash + 1).getIntValue() : 0;
        return value >= 1 ? value : 4;
    }
} // namespace

MasterControlHomeScreen::MasterControlHomeScreen (const MasterControlPageContext& context, const MasterControlTransportServices& transportServices)
    : screen (context.screen), links (context.links), services (transportServices)
{
}

MasterControlHomeScreen::~MasterControlHomeScreen()
{
    // The tree can outlive this screen, so the listener has to come off before the object goes.
    if (watchedMetadata.isValid())
        watchedMetadata.removeListener (this);
}

//==============================================================================
// Line 0.

juce::String MasterControlHomeScreen::homeTempoField() const
{
    // The leading blanks of the formatted tempo are trimmed so that the number always follows " =
    // " directly. Without a screen mode a fixed 90.00 stands in.
    const auto text = links.screenMode() != nullptr ? links.screenMode()->formatTempo().trimStart() : juce::String ("90.00");
    // Whole, so a shorter tempo written over a longer one leaves none of its digits behind.
    return (" = " + text).substring (0, columns - tempoColumn).paddedRight (' ', columns - tempoColumn);
}

void MasterControlHomeScreen::show()
{
    screen.hideCursor();
    const auto song = links.screenMode() != nullptr && links.screenMode()->getMode() == ScreenModeManager::songMode;
    int number = 0;
    if (song)
        number = links.screenMode()->getSong();
    else
        number = readActiveSegment (links.sequencer());
    // Padding to 10 characters puts the note sign in column 10 and the tempo field in column 11
    // for both words: "Seg 05" is 6 characters long, "Song 05" is 7.
    auto line = ((song ? "Song " : "Seg ") + juce::String (juce::jlimit (0, 99, number)).paddedLeft ('0', 2)).paddedRight (' ', 10);
    line << juce::String::charToString (noteSign) << homeTempoField();
    screen.lcd().setLine (0, line, 0);
    screen.lcd().setLine (1, {}, 0);
    drawPositionBar();
    drawSongTimeLine();
}

//==============================================================================
// Line 2.

void MasterControlHomeScreen::drawSongTimeLine()
{
    juce::String text;
    if (links.screenMode() != nullptr && links.screenMode()->getMode() == ScreenModeManager::songMode && services.songTime)
    {
        // Both callbacks must be set and the transport playing before a position is asked for.
        // Otherwise -1 is passed as the position and only the total is shown.
        const auto running = services.isTransportPlaying && services.songTickPosition && services.isTransportPlaying();
        const auto position = running ? services.songTickPosition() : juce::int64 { -1 };
        double elapsed = 0.0, total = 0.0;
        // When songTime returns false the text stays empty, and the line is blanked below rather
        // than left with an old time.
        if (services.songTime (position, elapsed, total))
            text = running ? formatMinutesSeconds (elapsed) + "/" + formatMinutesSeconds (total) : formatMinutesSeconds (total);
    }
    screen.lcd().setLine (timeLine, text.substring (0, columns), 2);
}

//==============================================================================
// Line 3.

void MasterControlHomeScreen::drawPositionBar()
{
    const auto emptyBar = [this]
    { screen.lcd().setLine (barLine, {}, 0); };

    // The test for playing comes last, so it is only called once all the callbacks are known to be
    // set. A stopped transport leaves the line empty.
    if (! services.isTransportPlaying || ! services.transportPosition || ! services.songTickPosition || ! services.songStepLengths || ! services.isTransportPlaying())
    {
        emptyBar();
        return;
    }

    std::vector<juce::int64> units;
    std::optional<juce::int64> playhead;
    auto pixels = fullBarPixels;
    int countInDigit = -1;

    // A tick of 0 or more means that the song is playing: the bar is then divided by the song's
    // steps. A negative one leads to the active segment's bars.
    if (const auto songTick = services.songTickPosition(); songTick >= 0)
    {
        units = services.songStepLengths();
        playhead = songTick;
    }
    else
    {
        const auto recording = services.isRecorderRecording && services.isRecorderRecording();
        // In song mode without a song position there is nothing to show, except while recording,
        // when the active segment and its count-in are drawn.
        if (links.screenMode() != nullptr && links.screenMode()->getMode() == ScreenModeManager::songMode && ! recording)
        {
            emptyBar();
            return;
        }
        const auto ppq = static_cast<juce::int64> (juce::jmax (1, links.sequencer().getPpqResolution()));
        // Two bars of 4/4 serve when the active number has no segment.
        juce::int64 bars = 2, ticksPerBar = ppq * 4, ticksPerBeat = ppq;
        if (const auto active = readActiveSegment (links.sequencer()); links.sequencer().hasSegment (active))
        {
            auto& segment = links.sequencer().getSegment (active);
            bars = readSegmentLengthBars (segment.getTree());
            ticksPerBar = segment.ticksPerBar (static_cast<int> (ppq));
            // A beat is the note named by the denominator: at 96 ticks per quarter note, 4/4 gives
            // 96 and 6/8 gives 48. A denominator above four times the resolution gives 0, which
            // the count-in guards against before dividing.
            ticksPerBeat = ppq * 4 / denominatorOf (segment.getTimeSignature());
        }
        // Both values must be at least 1: the bar count becomes a vector size, where a negative
        // one would turn huge, and their product is the divisor of the remainder below.
        if (bars < 1 || ticksPerBar < 1)
        {
            emptyBar();
            return;
        }
        const auto p = services.transportPosition();
        // Rounding a NaN or an infinity to an integer has no defined result, so such a position
        // ends here.
        if (! std::isfinite (p))
        {
            emptyBar();
            return;
        }
        units.assign (static_cast<size_t> (bars), ticksPerBar);
        if (p >= 0.0)
        {
            const auto length = bars * ticksPerBar;
            // The position is in quarter notes and wraps at the segment's end. At 96 ticks per
            // quarter note, two 4/4 bars are 768 ticks, so position 9.0 is tick 864 and lands on
            // 96, one beat into the first bar.
            playhead = static_cast<juce::int64> (std::llround (static_cast<double> (ppq) * p)) % length;
        }
        else if (recording)
        {
            // The count-in: beats still to count, or bars once they pass 9.
            const auto ahead = -p * static_cast<double> (ppq);
            // Rounded up, so a beat that has begun still counts. At 96 ticks per beat in 4/4,
            // position -3.5 is 336 ticks ahead and shows 4; position -12 would be 12 beats, so it
            // becomes 1152 / 384 = 3 bars.
            auto remaining = std::ceil (ahead / static_cast<double> (juce::jmax (juce::int64 { 1 }, ticksPerBeat)));
            if (remaining > 9.0)
                remaining = std::ceil (ahead / static_cast<double> (ticksPerBar));
            // The digit is drawn as '0' plus this value in a single column, so it must stay within
            // 0 to 9.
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
    // Still -1 unless a count-in is running, so this also tells which of the two strip widths the
    // pattern was made for.
    if (countInDigit < 0)
    {
        screen.lcd().setPixelStrip (0, std::move (pattern));
        return;
    }
    screen.lcd().setPixelStrip (1, std::move (pattern));
    screen.lcd().setCharacter (0, barLine, static_cast<juce::juce_wchar> ('0' + countInDigit));
}

//==============================================================================
// The project tempo.

void MasterControlHomeScreen::watchProjectMetadata (juce::ValueTree metadata)
{
    // The old tree is released first; otherwise its changes would still call back here after the
    // switch.
    if (watchedMetadata.isValid())
        watchedMetadata.removeListener (this);
    watchedMetadata = std::move (metadata);
    if (watchedMetadata.isValid())
        watchedMetadata.addListener (this);
    // The listener reports later changes only, so the tempo the new tree already holds is taken
    // over now.
    followProjectTempo();
}

void MasterControlHomeScreen::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree listener also hears changes in child nodes, so both the tree and the property
    // are checked.
    if (tree == watchedMetadata && property == ids::bpm)
        followProjectTempo();
}

void MasterControlHomeScreen::followProjectTempo()
{
    if (services.projectTempo && links.screenMode() != nullptr)
        links.screenMode()->setTempo (services.projectTempo());
}

//==============================================================================
// The keys.

void MasterControlHomeScreen::handleNavKey (int key)
{
    if (links.screenMode() == nullptr)
        return;
    // A half-typed number is given up before any key acts. For Enter that is all that happens.
    dropNumberEntry();
    if (key == enter)
        return;
    // The step must count from the segment or song the models hold now, which may have changed
    // elsewhere since the screen mode last stored one.
    syncScreenModeWithModels();
    const auto step = key == left ? -1 : 1;
    if (links.screenMode()->getMode() == ScreenModeManager::songMode)
        links.screenMode()->setSong (links.screenMode()->getSong() + step);
    else
        links.screenMode()->setSegment (links.screenMode()->getSegment() + step);
}

void MasterControlHomeScreen::syncScreenModeWithModels()
{
    if (links.screenMode() == nullptr)
        return;
    links.screenMode()->setSegmentQuietly (juce::jlimit (0, 99, readActiveSegment (links.sequencer())));
    if (links.songModel() != nullptr)
        links.screenMode()->setSongQuietly (juce::jlimit (0, 99, readActiveSong (*links.songModel())));
}

void MasterControlHomeScreen::handleDigit (int digit)
{
    if (links.screenMode() == nullptr)
        return;
    // A digit still held is typed before the new one, which keeps the order: 1 held while 5 is
    // pressed gives 15. The later release of 1 then no longer matches heldDigit and types nothing
    // more.
    flushHeldDigit();
    // 0 and 1 wait for their release: held, they mute or solo the pad pressed meanwhile.
    if (digit <= 1)
        heldDigit = digit;
    else
        enterNumberDigit (digit);
}

void MasterControlHomeScreen::flushHeldDigit()
{
    if (heldDigit < 0)
        return;
    // The held digit is cleared before it is entered, so it can't be typed a second time.
    enterNumberDigit (std::exchange (heldDigit, -1));
}

void MasterControlHomeScreen::enterNumberDigit (int digit)
{
    if (links.screenMode() == nullptr || numberDigitCount >= static_cast<int> (numberDigits.size()))
        return;
    // The number starts right after "Song " (5 characters) or "Seg " (4). In segment mode, 1 then
    // 2 land in columns 4 and 5.
    const auto firstColumn = links.screenMode()->getMode() == ScreenModeManager::songMode ? 5 : 4;
    numberDigits[static_cast<size_t> (numberDigitCount)] = digit;
    screen.lcd().setCharacter (firstColumn + numberDigitCount, 0, static_cast<juce::juce_wchar> ('0' + digit));
    ++numberDigitCount;
    numberEntryActive = true;
    // The second digit commits at once, without Enter, so a single-digit number needs its leading
    // zero: 0 then 7 for 7.
    if (numberDigitCount == static_cast<int> (numberDigits.size()))
        commitNumberEntry();
    else
        screen.blinkCursorAt (firstColumn + numberDigitCount, 0);
}

void MasterControlHomeScreen::commitNumberEntry()
{
    // The first digit counts tens: 7 then 3 gives 73.
    const auto value = juce::jlimit (0, 99, numberDigits[0] * 10 + numberDigits[1]);
    // The entry is closed before the number is applied, so the next digit starts a new one. The
    // screen mode needs no null test here, as enterNumberDigit(), the only caller, has made it.
    numberEntryActive = false;
    numberDigitCount = 0;
    syncScreenModeWithModels();
    if (links.screenMode()->getMode() == ScreenModeManager::songMode)
        links.screenMode()->setSong (value);
    else
        links.screenMode()->setSegment (value);
    show();
}

void MasterControlHomeScreen::dropNumberEntry()
{
    // With nothing typed or held the screen is not redrawn, so callers can use this without
    // checking first.
    if (! numberEntryActive && numberDigitCount == 0 && heldDigit < 0)
        return;
    numberEntryActive = false;
    numberDigitCount = 0;
    heldDigit = -1;
    show();
}

bool MasterControlHomeScreen::releaseHeldDigit (int digit)
{
    // Fails for a digit that has been typed early by flushHeldDigit() or dropped since it was
    // pressed; the caller then must not type it.
    if (digit != heldDigit)
        return false;
    heldDigit = -1;
    return true;
}

void MasterControlHomeScreen::clearNumberEntry()
{
    numberEntryActive = false;
    numberDigitCount = 0;
    heldDigit = -1;
    show();
}
} // namespace tulo
