// The sampling pages: the pad to sample into, the input gain, the threshold and length, the
// record page with its level meter, and a file played through the input at a turntable speed.
// The capture itself is the machine view's, reached through the sampling services.

#include "ui/face/MasterControlSamplingPages.h"

#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/MenuNavigationManager.h"

#include "edit/PadLookup.h"
#include "state/IPadManager.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/lcd/FaceValueHelpers.h"

#include <cmath>

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;
    using enum LcdNavKeys::Key;
    constexpr int meterCells = LCDDisplayComponent::columnCount;
    // These times are in milliseconds and say how long a message set with showLines stays on the
    // LCD.
    constexpr int lostInputMs = 1200;
    constexpr int decodeFailedMs = 1400;
    constexpr int sampleIsGoodMs = 1000;
    // Length of the text " Use Fader #1" with its leading space; it has to follow any change to
    // that hint.
    constexpr int hintLength = 13;

    struct Speed
    {
        const char* name;
        double factor;
    };
    // The factors are relative to 33rpm: 45rpm is 1.35, and 8% more gives 1.35 * 1.08 = 1.458. The
    // file picker's callback starts at index 2, the plain 33rpm entry, so adding or moving rows
    // before it changes the default speed.
    constexpr Speed speeds[] = {
        { "33rpm -16%", 0.84 },
        { "33rpm -8%", 0.92 },
        { "33rpm", 1.0 },
        { "45rpm", 1.35 },
        { "45rpm +8%", 1.458 },
        { "45rpm +16%", 1.566 },
        { "78rpm", 2.34 },
    };
    constexpr int speedCount = static_cast<int> (std::size (speeds));

    /** The Sample item whose page a stage is: its digit re-enters nothing. */
    int ownItemOfStage (int stage)
    {
        // Indexed by stage: 0 selects the pad, 1 records, 2 sets the gain, 3 the threshold, 4 the
        // length and 5 the file speed. Pad selection and recording both belong to item 1. A stage
        // outside the table gives 0, which matches none of the items 1 to 5.
        static constexpr int items[] = { 1, 1, 3, 4, 5, 2 };
        return stage >= 0 && stage <= 5 ? items[stage] : 0;
    }

    juce::StringArray middleLine (const juce::String& text)
    {
        return juce::StringArray { juce::String(), text, juce::String(), juce::String() };
    }
} // namespace

MasterControlSamplingPages::MasterControlSamplingPages (const MasterControlPageContext& context, const MasterControlSamplingServices& services)
    : screen (context.screen), links (context.links), sampling (services)
{
}

// Maps the level in decibels onto a range of 60 dB. Level 1.0 is 0 dB and fills the line, 0.1 is
// -20 dB and fills (60 - 20) / 60, or two thirds of it, and 0.001 or less leaves it empty. Zero
// and negative levels skip the logarithm, which has no finite value there.
int MasterControlSamplingPages::meterCellCount (float level)
{
    const auto db = level > 0.0f ? juce::jmax (-100.0, 20.0 * std::log10 (static_cast<double> (level))) : -100.0;
    const auto fill = juce::jlimit (0.0, 1.0, (db + 60.0) / 60.0);
    return juce::jlimit (0, meterCells, static_cast<int> (std::lround (fill * meterCells)));
}

juce::String MasterControlSamplingPages::meterLine() const
{
    const auto filled = meterCellCount (sampling.inputLevel ? sampling.inputLevel() : 0.0f);
    juce::String line;
    // A full block takes three bytes in UTF-8, so this reserves room for a completely filled line
    // and spares repeated growth on each tick.
    line.preallocateBytes (static_cast<size_t> (meterCells) * 3);
    for (int i = 0; i < meterCells; ++i)
        line += i < filled ? juce::juce_wchar (0x2588) : juce::juce_wchar (' ');
    return line;
}

//==============================================================================
void MasterControlSamplingPages::submenuSelected (int number)
{
    // Item 1 samples the input and item 2 a file, while items 3 to 5 open the gain, threshold and
    // length pages. Other numbers are ignored.
    if (number < 1 || number > 5)
        return;
    const auto wasSampling = links.performanceMode() == Mode::sampling;
    // Read before the mode is left, because samplingModeChanged sets samplingFromFile back to 0.
    const auto fromFileRunning = wasSampling ? samplingFromFile : 0;
    // A setting page of a running file source keeps the file; anything else starts afresh.
    if (wasSampling && ! (number >= 3 && fromFileRunning == 1))
        leaveSamplingMode();
    // Translates the item number into the kind that enterSampling switches on: item 4 gives kind
    // 3, the threshold page. Items 1 and 2 both give 0 and differ in fromFile alone.
    static constexpr int kinds[] = { 0, 0, 2, 3, 4 };
    const auto fromFile = number == 1 ? 0 : number == 2 ? 1
                                                        : fromFileRunning;
    // The reset is asked for only when sampling was not running before, so moving from one Sample
    // item to another keeps the gain and the decode state.
    enterSampling (kinds[number - 1], ! wasSampling, fromFile);
}

// Opens the source first and changes state only once that has worked, so a refused source leaves
// the stage and the settings as they were. After that the settings are sent to the services, the
// stage is chosen, and the mode is switched last.
void MasterControlSamplingPages::enterSampling (int kind, bool reset, int fromFile)
{
    if (links.performanceModes() == nullptr)
        return;
    if (fromFile != 0)
    {
        if (! sampling.beginFileSampling || ! sampling.beginFileSampling())
            return;
    }
    else
    {
        if (! sampling.openSamplingInput)
            return;
        // A result of 0 means the input is open. 1 is reported as standalone only, and other
        // values as a missing input device.
        if (const auto result = sampling.openSamplingInput(); result != 0)
        {
            screen.showLines (middleLine (result == 1 ? "Standalone only" : "No input device"), lostInputMs);
            return;
        }
    }
    samplingFromFile = fromFile;
    // A fresh start puts the gain back to step 0 but keeps the threshold and length faders where
    // they were, copying them to their saved values so that no change shows as unconfirmed.
    if (reset)
    {
        samplingStage = 1;
        inputGainStep = 0;
        savedInputGainStep = 0;
        savedThresholdFader = thresholdFader;
        thresholdTouched = false;
        savedLengthFader = lengthFader;
        lengthTouched = false;
        // Raising the generation makes the callback of a decode from an earlier session fail its
        // comparison, so its late result is dropped.
        ++fileDecodeGeneration;
        fileDecodeBusy = false;
        samplingFilePath = {};
    }
    wasCapturing = false;
    // The services are given the gain, threshold and length on each entry, so the opened source
    // works with the values the pages show.
    if (sampling.setInputGain)
        sampling.setInputGain (inputGainForStep (inputGainStep));
    if (sampling.setThreshold)
        sampling.setThreshold (thresholdGainFromFader (thresholdFader));
    pushSamplingLength (lengthFader);
    if (fromFile == 0 && sampling.inputDeviceName)
        samplingInputName = sampling.inputDeviceName();

    // Each setting page saves its current value on entry; restoreSamplingStage goes back to it
    // when the change is refused. The other kinds begin at pad selection, and confirming the pad
    // leads on to the record page.
    switch (kind)
    {
        case 2:
            samplingStage = 2;
            savedInputGainStep = inputGainStep;
            break;
        case 3:
            samplingStage = 3;
            savedThresholdFader = thresholdFader;
            thresholdTouched = false;
            break;
        case 4:
            samplingStage = 4;
            savedLengthFader = lengthFader;
            lengthTouched = false;
            break;
        default:
            samplingStage = 0;
            samplingReturnStage = 1;
            break;
    }
    if (sampling.setSamplingTargetPad && links.padManager() != nullptr)
        sampling.setSamplingTargetPad (links.padManager()->getSelectedPad());
    // The stage is already set at this point, so a redraw caused by the mode switch shows the
    // right page.
    links.performanceModes()->setMode (Mode::sampling);
    showSamplingPage();
}

void MasterControlSamplingPages::pushSamplingLength (float fader)
{
    // The bottom of the fader sends 0, which the length page shows as "Length: Free"; above it the
    // fader is converted to seconds.
    if (sampling.setSamplingLength)
        sampling.setSamplingLength (fader <= 0.0f ? 0.0f : sampleLengthSecondsFromFader (fader));
}

// The meter timer doubles as the sign that sampling was active: it is created on entry and
// destroyed on leaving. For any other change of mode the method returns without touching the
// input.
void MasterControlSamplingPages::samplingModeChanged (int mode)
{
    if (mode == Mode::sampling)
    {
        if (sampling.closeEditorViews)
            sampling.closeEditorViews();
        startSamplingVuTimer();
        return;
    }
    // Only a mode that was sampling has an input to close.
    if (samplingVuTimer == nullptr)
        return;
    stopSamplingVuTimer();
    // The source may have closed by itself, which is one of the reasons the mode is left, so it is
    // closed here only if it still reports open.
    if (sampling.isSamplingSourceOpen && sampling.isSamplingSourceOpen() && sampling.closeSamplingInput)
        sampling.closeSamplingInput();
    samplingFromFile = 0;
}

void MasterControlSamplingPages::startSamplingVuTimer()
{
    // The callback can hold a plain this because the timer is owned by this object. Entering again
    // replaces the old timer, so there is just one running.
    samplingVuTimer = std::make_unique<RepeatingLcdTimer> ([this]
                                                           { samplingMeterTick(); });
    samplingVuTimer->startTimer (samplingMeterMs);
}

void MasterControlSamplingPages::stopSamplingVuTimer()
{
    samplingVuTimer.reset();
}

//==============================================================================
void MasterControlSamplingPages::showSamplingPage()
{
    const auto padName = links.padDisplayName();
    switch (samplingStage)
    {
        case 0:
        {
            // An instrument on the pad counts as sound too, so the question warns about
            // overwriting even where there is no sample.
            const auto hasSound = links.padManager() != nullptr
                                  && (effectiveSampleIdForPad (*links.padManager(), links.padManager()->getSelectedPad()).isNotEmpty() || padHasInstrument (*links.padManager(), links.padManager()->getSelectedPad()));
            screen.writePage (juce::StringArray { "Select Pad", padName, juce::String(), hasSound ? "Overwrite? (yes/no)" : "Confirm? (yes/no)" }, 1);
            return;
        }
        case 5:
            // While the file is being decoded, "Loading..." takes the place of the question, as
            // the arrows and the confirmation are then ignored.
            screen.writePage (juce::StringArray { "Set Speed", juce::String ("< ") + speeds[juce::jlimit (0, speedCount - 1, fileSpeedIndex)].name + " >", samplingFileName.substring (0, 20),
                                                  fileDecodeBusy ? "Loading..." : "Confirm? (yes/no)" },
                              1);
            return;
        default:
            break;
    }

    const auto meter = meterLine();
    if (samplingStage == 1)
    {
        // A service that has not been supplied counts as off, so the page can be drawn without it.
        const auto monitoring = sampling.isMonitorOn && sampling.isMonitorOn();
        const auto capturing = sampling.isRecording && sampling.isRecording();
        const auto armed = sampling.isThresholdArmed && sampling.isThresholdArmed();
        auto meterWithMarker = meter;
        juce::String action = capturing ? "[ Enter = Stop ]" : "[Enter = Record]";
        // The marker replaces the meter cell in its column and so keeps the line's width. Once the
        // capture has begun, the threshold has done its work and the stop hint is shown instead.
        if (armed && ! capturing)
        {
            const auto column = thresholdColumnFromFader (thresholdFader);
            meterWithMarker = meter.substring (0, column) + "|" + meter.substring (column + 1);
            action = "[ Armed  7=cancel ]";
        }
        // The names are cut so that either form has at most 20 characters: 7 + 12 + 1 for a file,
        // 8 + 11 + 1 for an input.
        const auto source = samplingFromFile != 0 ? "<File: " + samplingFileName.substring (0, 12) + ">" : "<Input: " + samplingInputName.substring (0, 11) + ">";
        screen.writePage (juce::StringArray { padName + "   Monitor: " + (monitoring ? "ON " : "OFF") + "(8)", meterWithMarker, action, source }, { 0, 0, 1, 1 });
        return;
    }
    if (samplingStage == 2)
    {
        static constexpr int dbOfStep[] = { 0, 5, 10, 15, 20 };
        // The step is an index into the table and the number is padded to two digits: step 1 reads
        // "Input Gain +05db". The question appears only while the step differs from the saved one.
        screen.writePage (juce::StringArray { "Input Gain +" + juce::String (dbOfStep[juce::jlimit (0, 4, inputGainStep)]).paddedLeft ('0', 2) + "db", "Use < and >", meter,
                                              inputGainStep != savedInputGainStep ? "< Confirm? (y/n) >" : "" },
                          { 1, 1, 0, 1 });
        return;
    }
    if (samplingStage == 3)
    {
        const auto column = thresholdColumnFromFader (thresholdFader);
        auto marker = juce::String::repeatedString (" ", column) + "|";
        // The hint follows the marker until the fader is first moved, and only if both fit: a
        // marker in column 3 is 4 characters long and needs 17 columns in all.
        if (! thresholdTouched && marker.length() + hintLength <= LCDDisplayComponent::columnCount)
            marker += " Use Fader #1";
        screen.writePage (juce::StringArray { "Set Threshold", marker.substring (0, LCDDisplayComponent::columnCount), meter,
                                              thresholdFader != savedThresholdFader ? "Confirm? (yes/no)" : "" },
                          { 1, 0, 0, 1 });
        return;
    }
    const auto lengthText = lengthFader <= 0.0f ? juce::String ("Length: Free") : "Length: " + juce::String (sampleLengthSecondsFromFader (lengthFader), 1) + "sec";
    screen.writePage (juce::StringArray { "Sample Length", lengthText, "Use Fader #1", lengthFader != savedLengthFader ? "Confirm? (yes/no)" : "" }, 1);
}

//==============================================================================
void MasterControlSamplingPages::confirmSamplingPad()
{
    // The target is sent again on confirming, so the take goes to the pad that the page has just
    // shown.
    if (sampling.setSamplingTargetPad && links.padManager() != nullptr)
        sampling.setSamplingTargetPad (links.padManager()->getSelectedPad());
    // A file source with nothing loaded yet needs a file before there is anything to record, so
    // the picker opens and the stage stays at 0 until its callback moves it on.
    if (samplingFromFile != 0 && ! (sampling.hasSamplingFile && sampling.hasSamplingFile()))
    {
        launchFileSamplingPicker();
        return;
    }
    // Normally this is the record page; after a pad change it is the page that was open when the
    // other pad was selected.
    samplingStage = samplingReturnStage;
    showSamplingPage();
}

void MasterControlSamplingPages::recordOrStopSampling()
{
    // Without this service a running take could not be told from a stopped one, so the key does
    // nothing.
    if (! sampling.isRecording)
        return;
    const auto finish = [this]
    {
        // Cleared before the commit, so the next meter tick does not mistake this stop for a
        // capture that ended by itself.
        wasCapturing = false;
        if (sampling.commitRecording && sampling.commitRecording())
            showSampleIsGood();
        else
            showSamplingPage();
    };
    // A take that has ended but has not reached its pad is committed here as well, instead of
    // being lost to a new recording.
    if (sampling.isRecording() || (sampling.hasWaitingTake && sampling.hasWaitingTake()))
    {
        finish();
        return;
    }
    if (sampling.startRecording)
        sampling.startRecording();
    showSamplingPage();
}

bool MasterControlSamplingPages::isRecordingTake() const
{
    return sampling.isRecording && sampling.isRecording();
}

// An armed threshold counts as a running take even before any sound has been captured.
bool MasterControlSamplingPages::isTakeRunning() const
{
    return isRecordingTake() || (sampling.isThresholdArmed && sampling.isThresholdArmed());
}

void MasterControlSamplingPages::leaveSamplingMode()
{
    // Only the mode is changed here; stopping the timer and closing the input belong to
    // samplingModeChanged.
    if (links.performanceModes() != nullptr)
        links.performanceModes()->setMode (Mode::none);
}

// Enter accepts or goes on, left steps back, and in the stages with a choice every other key that
// arrives steps forward. The threshold and length pages take Enter alone, since their values come
// from the fader.
void MasterControlSamplingPages::handleSamplingKey (int key)
{
    switch (samplingStage)
    {
        case 0:
            if (key == enter)
                confirmSamplingPad();
            return;
        case 1:
            if (key == enter)
                recordOrStopSampling();
            else if (samplingFromFile == 0 && sampling.cycleInputDevice)
            {
                // When no device can be opened, the mode is left first and the message shown
                // afterwards, so the redraw on leaving does not wipe it.
                if (! sampling.cycleInputDevice (key == left ? -1 : 1))
                {
                    leaveSamplingMode();
                    screen.showLines (middleLine ("No input device"), lostInputMs);
                    return;
                }
                samplingInputName = sampling.inputDeviceName ? sampling.inputDeviceName() : juce::String();
                showSamplingPage();
            }
            return;
        case 2:
            if (key == enter)
            {
                // Accepting needs no further call to the services, because each step was applied
                // as it was made.
                samplingStage = 1;
                showSamplingPage();
                return;
            }
            {
                // The step stops at 0 and 4 instead of wrapping round. A new gain is applied at
                // once, so its effect can be seen on the meter before it is confirmed.
                const auto step = juce::jlimit (0, 4, inputGainStep + (key == left ? -1 : 1));
                if (step != inputGainStep)
                {
                    inputGainStep = step;
                    if (sampling.setInputGain)
                        sampling.setInputGain (inputGainForStep (step));
                }
                showSamplingPage();
            }
            return;
        case 3:
        case 4:
            if (key == enter)
            {
                samplingStage = 1;
                showSamplingPage();
            }
            return;
        case 5:
            if (key == enter)
                startSamplingDecode();
            else if (! fileDecodeBusy)
            {
                // The speed is locked during a decode, because the factor has already been handed
                // over with the file.
                const auto index = juce::jlimit (0, speedCount - 1, fileSpeedIndex + (key == left ? -1 : 1));
                if (index != fileSpeedIndex)
                {
                    fileSpeedIndex = index;
                    showSamplingPage();
                }
            }
            return;
        default:
            return;
    }
}

// Settings take effect while they are being changed, so refusing one means sending the saved value
// to the service again, not just resetting the field. Each path ends on the record page.
void MasterControlSamplingPages::restoreSamplingStage()
{
    if (samplingStage == 2)
    {
        inputGainStep = savedInputGainStep;
        if (sampling.setInputGain)
            sampling.setInputGain (inputGainForStep (inputGainStep));
    }
    else if (samplingStage == 3)
    {
        thresholdFader = savedThresholdFader;
        if (sampling.setThreshold)
            sampling.setThreshold (thresholdGainFromFader (thresholdFader));
    }
    else if (samplingStage == 4)
    {
        lengthFader = savedLengthFader;
        pushSamplingLength (lengthFader);
    }
    samplingStage = 1;
    showSamplingPage();
}

void MasterControlSamplingPages::dropSamplingFile()
{
    // A running decode cannot be dropped from here; the file stays until the decode has reported
    // back.
    if (fileDecodeBusy)
        return;
    samplingFilePath = {};
    samplingStage = 0;
    samplingReturnStage = 1;
    showSamplingPage();
}

void MasterControlSamplingPages::startSamplingDecode()
{
    // The path is emptied when a decode finishes, so a repeated confirmation cannot start the same
    // file twice.
    if (fileDecodeBusy || samplingFilePath.isEmpty())
        return;
    dispatchFileSamplingDecode (samplingFilePath, speeds[juce::jlimit (0, speedCount - 1, fileSpeedIndex)].factor);
    // The flag is still set if the decode is under way. If it was never started there is nothing
    // new to show, and if it finished within the call, its callback has already drawn the page.
    if (fileDecodeBusy)
        showSamplingPage();
}

// Returns true when the key was used to back out of a setting or to drop the file. On the pad and
// record pages, and during a decode, it returns false so the caller can treat the key as usual.
bool MasterControlSamplingPages::handleSamplingTempo()
{
    if (samplingStage >= 2 && samplingStage <= 4)
    {
        restoreSamplingStage();
        return true;
    }
    if (samplingStage == 5 && ! fileDecodeBusy)
    {
        dropSamplingFile();
        return true;
    }
    return false;
}

void MasterControlSamplingPages::handleSamplingDigit (int digit)
{
    const auto stage = samplingStage;
    // On these pages 9 answers yes and 7 answers no.
    if (stage == 0 && (digit == 9 || digit == 7))
    {
        if (digit == 9)
            confirmSamplingPad();
        else
            leaveSamplingMode();
        return;
    }
    if (stage == 1 && (digit == 9 || digit == 7 || digit == 8))
    {
        if (digit == 9)
            recordOrStopSampling();
        else if (digit == 7)
        {
            // The threshold can be armed or disarmed only while no capture is running; during one,
            // 7 has no effect.
            if (sampling.isThresholdArmed && sampling.setThresholdArmed && ! (sampling.isRecording && sampling.isRecording()))
            {
                sampling.setThresholdArmed (! sampling.isThresholdArmed());
                showSamplingPage();
            }
        }
        else if (sampling.setMonitor && sampling.isMonitorOn)
        {
            sampling.setMonitor (! sampling.isMonitorOn());
            showSamplingPage();
        }
        return;
    }
    if ((stage == 3 || stage == 4) && (digit == 9 || digit == 7))
    {
        if (digit == 9)
        {
            // The value is already in use, so confirming only moves the stage on.
            samplingStage = 1;
            showSamplingPage();
        }
        else
            restoreSamplingStage();
        return;
    }
    if (stage == 5 && (digit == 9 || digit == 7))
    {
        if (digit == 9)
            startSamplingDecode();
        else
            dropSamplingFile();
        return;
    }
    // Another Sample item's number chooses it, as the menu would.
    if (links.menuNavigation() == nullptr || digit == ownItemOfStage (stage))
        return;
    const auto& menu = links.menuNavigation()->getMenu (MenuNavigationManager::sample);
    for (const auto& item : menu.items)
        if (item.number == digit)
        {
            // The digit is passed on only if the Sample menu lists it, and submenuSelected then
            // ignores anything above 5.
            submenuSelected (digit);
            return;
        }
}

void MasterControlSamplingPages::samplingFaderMoved (int fader, int value)
{
    // Only the first fader acts, and only on the threshold and length pages.
    if (fader != 0 || (samplingStage != 3 && samplingStage != 4))
        return;
    // Scales the fader to 0..1: 64 becomes about 0.504 and 127 becomes 1.
    const auto v = juce::jlimit (0.0f, 1.0f, static_cast<float> (value) / 127.0f);
    if (samplingStage == 3)
    {
        // Equal positions give exactly equal floats, so a repeated value is caught here and causes
        // neither a service call nor a redraw.
        if (v == thresholdFader)
            return;
        thresholdFader = v;
        thresholdTouched = true;
        if (sampling.setThreshold)
            sampling.setThreshold (thresholdGainFromFader (v));
    }
    else
    {
        if (v == lengthFader)
            return;
        lengthFader = v;
        lengthTouched = true;
        pushSamplingLength (v);
    }
    showSamplingPage();
}

// A new pad has to be confirmed before sampling goes on. Selecting one on the threshold page,
// stage 3, keeps 3 as the return stage and goes to stage 0, and confirming leads back to 3. The
// caller does the redraw.
void MasterControlSamplingPages::samplingPadChanged (int pad)
{
    // Disarmed before the target changes, so that a sound arriving now does not start a take on a
    // pad nobody has confirmed.
    if (sampling.setThresholdArmed)
        sampling.setThresholdArmed (false);
    if (sampling.setSamplingTargetPad)
        sampling.setSamplingTargetPad (pad);
    if (samplingStage >= 1 && samplingStage <= 4)
    {
        // A running take was meant for the previous pad, so it is cancelled and not committed to
        // the new one.
        if (sampling.isRecording && sampling.isRecording() && sampling.cancelRecording)
            sampling.cancelRecording();
        samplingReturnStage = samplingStage;
        samplingStage = 0;
    }
    else if (samplingStage == 5)
    {
        // A file whose speed was still being chosen goes back to pad selection, with the record
        // page as the next stop.
        samplingStage = 0;
        samplingReturnStage = 1;
    }
}

//==============================================================================
void MasterControlSamplingPages::samplingMeterTick()
{
    // Redraws the meter on each tick and watches for two things that happen without a key: the
    // source closing and the capture ending. Both are handled in a later message, since leaving
    // the mode destroys the timer whose callback is running here.
    if (links.performanceMode() != Mode::sampling)
        return;
    // The posted calls may run after this object is gone; the weak reference is then null and they
    // do nothing.
    const auto safe = juce::WeakReference<MasterControlSamplingPages> (this);
    if (sampling.isSamplingSourceOpen && ! sampling.isSamplingSourceOpen())
    {
        wasCapturing = false;
        juce::MessageManager::callAsync ([safe]
                                         {
                                             if (safe != nullptr && safe->links.performanceMode() == Mode::sampling)
                                                 safe->leaveSamplingMode(); });
        return;
    }
    const auto capturing = sampling.isRecording && sampling.isRecording();
    // The pad and speed pages show no meter, so there is nothing to redraw while they are up.
    if (samplingStage == 0 || samplingStage == 5)
    {
        wasCapturing = false;
        return;
    }
    // Passes on only when the last tick saw a capture, this one sees none and the record page is
    // showing. A capture that ends while another stage is up is not committed here; its take waits
    // until Enter on the record page collects it.
    if (! wasCapturing || capturing || samplingStage != 1)
    {
        wasCapturing = capturing;
        showSamplingPage();
        return;
    }
    // The capture ended by itself since the last tick: its take goes to the pad.
    wasCapturing = false;
    // The mode and the waiting take are tested again inside the call, because a key pressed in
    // between may have left sampling or committed the take already.
    juce::MessageManager::callAsync ([safe]
                                     {
                                         if (safe == nullptr || safe->links.performanceMode() != Mode::sampling)
                                             return;
                                         auto& s = safe->sampling;
                                         if (s.hasWaitingTake && ! s.hasWaitingTake())
                                             return;
                                         safe->wasCapturing = false;
                                         if (s.commitRecording && s.commitRecording())
                                             safe->showSampleIsGood();
                                         else
                                             safe->showSamplingPage(); });
}

void MasterControlSamplingPages::showSampleIsGood()
{
    // The mode and the menu are closed before the message is written, as their redraws would
    // otherwise cover it.
    leaveSamplingMode();
    if (links.isMenuOpen())
        links.menuNavigation()->closeMenu();
    screen.showLines (middleLine ("Sample is good"), sampleIsGoodMs);
}

//==============================================================================
void MasterControlSamplingPages::launchFileSamplingPicker()
{
    if (links.padManager() == nullptr || ! sampling.chooseSamplingFile)
        return;
    sampling.chooseSamplingFile ("Sample from file to pad " + padLabel (links.padManager()->getSelectedPad()),
                                 [safe = juce::WeakReference<MasterControlSamplingPages> (this)] (const juce::File& chosen)
                                 {
                                     // The answer may come long after the question. It is dropped
                                     // if the dialog was cancelled, which gives an empty File, or
                                     // if sampling was left, the source switched or the stage
                                     // moved on in the meantime.
                                     if (safe == nullptr || chosen == juce::File() || safe->links.performanceMode() != Mode::sampling || safe->samplingFromFile == 0
                                         || safe->samplingStage != 0)
                                         return;
                                     safe->samplingFilePath = chosen.getFullPathName();
                                     safe->samplingFileName = chosen.getFileNameWithoutExtension();
                                     safe->samplingStage = 5;
                                     // Index 2 is the plain 33rpm entry with factor 1.0, so each
                                     // newly chosen file starts at unchanged speed.
                                     safe->fileSpeedIndex = 2;
                                     safe->showSamplingPage();
                                 });
}

void MasterControlSamplingPages::dispatchFileSamplingDecode (const juce::String& path, double factor)
{
    if (! sampling.startFileSampling)
        return;
    const juce::File file (path);
    samplingFileName = file.getFileNameWithoutExtension();
    // The callback keeps its own copy of this number, and only the decode started last, with no
    // fresh start since, still matches it.
    const auto generation = ++fileDecodeGeneration;
    // Set before the call, so that a callback running within startFileSampling can clear it again.
    fileDecodeBusy = true;
    sampling.startFileSampling (file, factor, [safe = juce::WeakReference<MasterControlSamplingPages> (this), generation] (bool ok, const juce::String& error)
                                {
                                    if (safe == nullptr || safe->fileDecodeGeneration != generation)
                                        return;
                                    safe->fileDecodeDone (ok, error); });
}

void MasterControlSamplingPages::fileDecodeDone (bool ok, const juce::String& error)
{
    // The flag and the path are cleared before the mode is checked: if the user has left sampling,
    // a flag still set would block later decodes.
    fileDecodeBusy = false;
    samplingFilePath = {};
    if (links.performanceMode() != Mode::sampling || samplingFromFile == 0)
        return;
    if (ok)
    {
        // At stage 0 another pad was selected during the decode, so the page goes to the
        // remembered stage; from the speed page it goes on to recording. A setting page opened in
        // the meantime stays open.
        if (samplingStage == 0)
            samplingStage = samplingReturnStage;
        else if (samplingStage == 5)
            samplingStage = 1;
        showSamplingPage();
        return;
    }
    // After a failure the user is back at pad selection, where confirming can open the picker
    // again. The page is drawn first and the message over it.
    samplingStage = 0;
    samplingReturnStage = 1;
    showSamplingPage();
    screen.showLines (middleLine (error.isNotEmpty() ? error : juce::String ("Decode failed")), decodeFailedMs);
}
} // namespace tulo
