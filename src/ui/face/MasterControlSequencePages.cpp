// The master control's sequence setting pages (performance modes 11 to 15): quantize,
// segment length, time signature and swing of the active segment, each step one undoable
// edit, and the recorder's count-in, set directly.

#include "ui/face/MasterControlSequencePages.h"

#include "ui/face/KnobComponent.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/lcd/FaceValueHelpers.h"

#include "edit/EditHistory.h"
#include "edit/SegmentValueCommands.h"
#include "state/SequencerModel.h"

#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    using Mode = PerformanceModeManager::Mode;
    using enum LcdNavKeys::Key;

    // The order is the order in which the left and right keys step, so a new entry's place decides
    // its neighbours. The list is built on first use.
    const juce::StringArray& timeSignatures()
    {
        static const juce::StringArray list { "4/4", "3/4", "2/4", "5/4", "6/8", "7/8", "12/8" };
        return list;
    }

    // Must stay ascending: cycleSwingValue() takes the first larger entry going up and the last
    // smaller one going down.
    constexpr int swingSteps[] = { 50, 54, 58, 63, 67, 71 };
    // Ascending as well, since stepCountIn() moves by index and expects a higher index to mean a
    // longer count-in.
    constexpr double countInOptions[] = { 0.0, 0.5, 1.0, 2.0, 3.0, 4.0 };
    constexpr double countInTolerance = 0.000001;

    /** Performs the command through the history, or at once without one; its follow-up holds
        the panel weakly, as the history may outlive it. */
    template <typename Command>
    void performSegmentEdit (EditHistory& history, std::unique_ptr<Command> command, const juce::String& label, std::function<void()> followUp)
    {
        // A null command means there is no edit to make; nothing is performed and the follow-up
        // does not run.
        if (command == nullptr)
            return;
        // Set before perform(), so that the first run of the command already reports its change.
        command->onChanged = std::move (followUp);
        // release() gives up ownership here; from this call on the command belongs to the history.
        history.perform (command.release(), -1, label);
    }
} // namespace

MasterControlSequencePages::MasterControlSequencePages (const MasterControlPageContext& context, const MasterControlTransportServices& transportServicesToUse,
                                                        const MasterControlModeServices& modeServicesToUse, KnobComponent& knob)
    : screen (context.screen), links (context.links), host (context.host), transportServices (transportServicesToUse), modeServices (modeServicesToUse), metronomeKnob (knob)
{
}

// A setting hook that is not connected counts as mode off. With the mode on, typed swing digits
// are ignored and the swing page shows only the stored value.
bool MasterControlSequencePages::isSp1200Mode() const
{
    return modeServices.sp1200ModeSetting && modeServices.sp1200ModeSetting() != 0;
}

juce::String MasterControlSequencePages::quantizeLabel (int value)
{
    static const char* const labels[] = { "off", "1/2", "1/4", "1/8", "1/8t", "1/16", "1/16t", "1/32", "1/32t", "HiRes" };
    // Clamped to the ten labels, so an out-of-range value shows the nearest end: -1 reads "off"
    // and 12 reads "HiRes".
    return labels[juce::jlimit (0, 9, value)];
}

juce::String MasterControlSequencePages::countInLabel (double bars)
{
    if (bars <= 0.0)
        return "Off";
    // Compared with a tolerance because the value is a double; it is tested before the rounding
    // below, which would lose the half bar.
    if (std::abs (bars - 0.5) < countInTolerance)
        return "1/2 bar";
    const auto whole = static_cast<int> (std::lround (bars));
    return juce::String (whole) + (whole == 1 ? " bar" : " bars");
}

//==============================================================================
// Steps.

void MasterControlSequencePages::cycleQuantizeValue (int delta)
{
    const auto segment = readActiveSegment (links.sequencer());
    const auto current = links.sequencer().getSegment (segment).getQuantize();
    // The ends do not wrap. At 9, a right step gives 9 again and the method returns before it
    // makes an undo step.
    const auto next = juce::jlimit (0, 9, current + delta);
    if (next == current)
        return;
    // The follow-up looks up the active segment when it runs instead of capturing the number, so
    // the grid gets the value of the segment active at that moment.
    performSegmentEdit (links.history(), SegmentQuantizeCommand::create (&links.sequencer(), segment, next), "Set Quantize", [safe = juce::WeakReference<MasterControlSequencePages> (this)]
                        {
                            if (safe == nullptr)
                                return;
                            safe->host.refreshLcdPage();
                            if (safe->transportServices.setGridDivision)
                                safe->transportServices.setGridDivision (safe->links.sequencer().getSegment (readActiveSegment (safe->links.sequencer())).getQuantize()); });
}

void MasterControlSequencePages::cycleSegmentLengthValue (int delta)
{
    const auto segment = readActiveSegment (links.sequencer());
    const auto current = links.sequencer().getSegment (segment).getLengthBars();
    // Keeps the length within 1 to 99 bars. A step beyond either end equals the current value and
    // makes no edit.
    const auto next = juce::jlimit (1, 99, current + delta);
    if (next == current)
        return;
    performSegmentEdit (links.history(), SegmentLengthCommand::create (&links.sequencer(), segment, next), "Set Segment Length", [safe = juce::WeakReference<MasterControlSequencePages> (this)]
                        {
                            if (safe != nullptr)
                                safe->host.refreshLcdPage(); });
}

void MasterControlSequencePages::cycleTimeSignatureValue (int delta)
{
    const auto segment = readActiveSegment (links.sequencer());
    const auto current = links.sequencer().getSegment (segment).getTimeSignature();
    const auto index = timeSignatures().indexOf (current);
    // A text not in the list goes back to the common time with either key.
    const auto next = index < 0 ? juce::String ("4/4") : timeSignatures()[juce::jlimit (0, timeSignatures().size() - 1, index + delta)];
    if (next == current)
        return;
    performSegmentEdit (links.history(), SegmentTimeSignatureCommand::create (&links.sequencer(), segment, next), "Set Time Signature", [safe = juce::WeakReference<MasterControlSequencePages> (this)]
                        {
                            if (safe == nullptr)
                                return;
                            // The transport is told before the LCD is redrawn, each time the
                            // command reports a change.
                            safe->notifyTimeSignatureChanged();
                            safe->host.refreshLcdPage(); });
}

// Splits the active segment's text at the slash for the transport: "7/8" becomes 7 and 8. Without
// a slash the whole text is the numerator and the denominator becomes 1.
void MasterControlSequencePages::notifyTimeSignatureChanged()
{
    if (! transportServices.setTimeSignature)
        return;
    const auto text = links.sequencer().getSegment (readActiveSegment (links.sequencer())).getTimeSignature();
    const auto slash = text.indexOfChar ('/');
    const auto numerator = (slash < 0 ? text : text.substring (0, slash)).getIntValue();
    const auto denominator = slash < 0 ? 0 : text.substring (slash + 1).getIntValue();
    // Text that is no number reads as 0, so anything below 2 is raised to 1 and the transport gets
    // neither a zero nor a negative part.
    transportServices.setTimeSignature (numerator < 2 ? 1 : numerator, denominator < 2 ? 1 : denominator);
}

// Moves to the next listed step even from a typed value in between: from 60, right gives 63 and
// left gives 58. From a typed 80, left gives 71 and right finds nothing.
void MasterControlSequencePages::cycleSwingValue (int delta)
{
    const auto segment = readActiveSegment (links.sequencer());
    const auto current = links.sequencer().getSegment (segment).getSwing();
    const auto rounded = static_cast<int> (std::lround (current));
    int next = -1;
    if (delta > 0)
    {
        for (const auto step : swingSteps)
            if (step > rounded)
            {
                next = step;
                break;
            }
    }
    else
    {
        // No break here: the list ascends, so the last match is the largest step below the current
        // value.
        for (const auto step : swingSteps)
            if (step < rounded)
                next = step;
    }
    // Still -1 when no step lies in that direction, for example right at 71 or left at 50; the
    // swing stays as it is.
    if (next < 0)
        return;
    performSegmentEdit (links.history(), SegmentSwingCommand::create (&links.sequencer(), segment, juce::jlimit (0, 100, next)), "Set Swing", [safe = juce::WeakReference<MasterControlSequencePages> (this)]
                        {
                            if (safe != nullptr)
                                safe->host.refreshLcdPage(); });
}

// The first digit only redraws the page with the cursor behind it; the second completes the entry.
// The index is clamped to the two-element array.
void MasterControlSequencePages::enterSwingDigit (int digit)
{
    swingDigits[static_cast<size_t> (juce::jlimit (0, 1, swingDigitCount))] = digit;
    swingDigitCount = juce::jmin (2, swingDigitCount + 1);
    if (swingDigitCount == 1)
        showSwingPage();
    else
        completeSwingInput();
}

void MasterControlSequencePages::completeSwingInput()
{
    const auto value = swingDigits[0] * 10 + swingDigits[1];
    // Reset before the page is drawn, so that showSwingPage() shows the stored swing instead of
    // the half-typed title. This draw also covers the case where no edit follows.
    swingDigitCount = 0;
    showSwingPage();
    // Typed values below 50 are raised to it: 3 then 4 gives 50, while 6 then 2 stays 62. Unlike
    // the arrow keys, typing can reach values between and above the listed steps.
    const auto percent = static_cast<double> (juce::jlimit (50, 99, value));
    const auto segment = readActiveSegment (links.sequencer());
    const auto current = links.sequencer().getSegment (segment).getSwing();
    // Compares with a tolerance relative to the larger value, so retyping the current swing adds
    // no undo step.
    if (std::abs (percent - current) <= std::numeric_limits<double>::epsilon() * std::max (std::abs (percent), std::abs (current)))
        return;
    performSegmentEdit (links.history(), SegmentSwingCommand::create (&links.sequencer(), segment, percent), "Set Swing", [safe = juce::WeakReference<MasterControlSequencePages> (this)]
                        {
                            if (safe != nullptr)
                                safe->host.refreshLcdPage(); });
}

// Snaps to the nearest option and steps from there: 1.5 lies between 1 and 2 and counts as 1, so
// right gives 2 and left gives 0.5. The value is written straight to the model, without an undo
// step.
void MasterControlSequencePages::stepCountIn (int delta)
{
    const auto current = links.sequencer().getCountInBars();
    // The nearest option; a tie goes to the lower one.
    int nearest = 0;
    for (int i = 1; i < static_cast<int> (std::size (countInOptions)); ++i)
        if (std::abs (countInOptions[i] - current) < std::abs (countInOptions[nearest] - current))
            nearest = i;
    const auto option = countInOptions[juce::jlimit (0, static_cast<int> (std::size (countInOptions)) - 1, nearest + delta)];
    // At either end the clamped option equals the current value, so nothing is written or redrawn.
    if (std::abs (option - current) < countInTolerance)
        return;
    links.sequencer().setCountInBars (option);
    host.refreshLcdPage();
}

// Redraws only in swing mode, so a swing change made elsewhere does not disturb another page.
void MasterControlSequencePages::refreshIfSwingPageShown()
{
    if (links.performanceMode() == Mode::swing)
        host.refreshLcdPage();
}

//==============================================================================
// Pages.

void MasterControlSequencePages::drawSettingPage()
{
    // Modes without a setting page here draw nothing.
    switch (links.performanceMode())
    {
        case Mode::quantize: showQuantizePage(); break;
        case Mode::segmentLength: showSegmentLengthPage(); break;
        case Mode::timeSignature: showTimeSignaturePage(); break;
        case Mode::swing: showSwingPage(); break;
        case Mode::countIn: showCountInPage(); break;
        default: break;
    }
}

void MasterControlSequencePages::showQuantizePage()
{
    const auto quantize = links.sequencer().getSegment (readActiveSegment (links.sequencer())).getQuantize();
    screen.writePage ({ "Auto-Correct", juce::String(), juce::String(), "<  " + quantizeLabel (quantize) + "  >" }, 1);
}

void MasterControlSequencePages::showSegmentLengthPage()
{
    const auto segment = readActiveSegment (links.sequencer());
    const auto bars = links.sequencer().getSegment (segment).getLengthBars();
    screen.writePage ({ "Segment " + twoDigits (segment) + " Length", juce::String(), juce::String(), "< " + twoDigits (bars) + (bars == 1 ? " bar >" : " bars >") }, 1);
}

void MasterControlSequencePages::showTimeSignaturePage()
{
    screen.writePage ({ "Time-Signature", juce::String(), "< " + links.sequencer().getSegment (readActiveSegment (links.sequencer())).getTimeSignature() + " >" }, 1);
}

void MasterControlSequencePages::showSwingPage()
{
    const auto typing = swingDigitCount == 1 && ! isSp1200Mode();
    const auto swing = static_cast<int> (std::lround (links.sequencer().getSegment (readActiveSegment (links.sequencer())).getSwing()));
    const auto title = typing ? "Swing: " + juce::String (swingDigits[0]) + " %" : "Swing: " + juce::String (swing) + "%";
    screen.writePage ({ title, juce::String(), juce::String(), "<     >" }, 1);
    // The title is centred, and "Swing: " takes seven characters, so the digit sits at offset 7
    // and the cursor at offset 8, on the blank left for the second digit.
    if (typing)
        screen.blinkCursorAt ((LCDDisplayComponent::columnCount - title.length()) / 2 + 8, 0);
}

void MasterControlSequencePages::showCountInPage()
{
    screen.writePage ({ "Count-In", juce::String(), juce::String(), "< " + countInLabel (links.sequencer().getCountInBars()) + " >" }, 1);
}

void MasterControlSequencePages::syncMetronomeKnob()
{
    // Scales the gain to the knob's 0 to 127 range with rounding: 0.5 * 127 = 63.5 becomes 64.
    // Gains outside 0 to 1 stop at the ends.
    const auto position = juce::jlimit (0, 127, static_cast<int> (std::lround (links.sequencer().getMetronomeGain() * 127.0f)));
    // Sent without a notification, so following the model is not taken for a turn of the knob.
    metronomeKnob.setValue (position, juce::dontSendNotification);
}

//==============================================================================
// Keys.

bool MasterControlSequencePages::handleNavKey (int key)
{
    const auto mode = links.performanceMode();
    // Relies on the enum order: the five setting modes must stay together, from quantize to
    // countIn. Outside them the key is left to others.
    if (mode < Mode::quantize || mode > Mode::countIn)
        return false;
    // Other keys are consumed without effect while a setting page is active.
    if (key != left && key != right)
        return true;
    const auto delta = key == left ? -1 : 1;
    switch (mode)
    {
        case Mode::quantize: cycleQuantizeValue (delta); break;
        case Mode::segmentLength: cycleSegmentLengthValue (delta); break;
        case Mode::timeSignature: cycleTimeSignatureValue (delta); break;
        case Mode::swing:
            // An arrow key abandons a half-typed number; otherwise the next digit would be joined
            // to the old one.
            swingDigitCount = 0;
            cycleSwingValue (delta);
            // Drawn here as well because cycleSwingValue() may return without an edit, and the
            // abandoned digit would then stay on the LCD.
            showSwingPage();
            break;
        case Mode::countIn: stepCountIn (delta); break;
        default: break;
    }
    return true;
}

void MasterControlSequencePages::handleDigit (int digit)
{
    // Swing is the one setting that takes typed digits; in the other modes they are dropped.
    if (links.performanceMode() == Mode::swing && ! isSp1200Mode())
        enterSwingDigit (digit);
}
} // namespace tulo
