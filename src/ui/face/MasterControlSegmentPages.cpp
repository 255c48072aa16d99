// The master control's segment pages: Copy (into an empty segment, or appended to one with
// hits), Erase (a whole segment, or one pad's hits) and the Live Erase help.

#include "ui/face/MasterControlSegmentPages.h"

#include "ui/face/MasterControlHomeScreen.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlModePages.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/MasterControlTempoPage.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/lcd/FaceValueHelpers.h"

#include "edit/EditHistory.h"
#include "edit/PadLookup.h"
#include "edit/SegmentAppendCommand.h"
#include "edit/SegmentDuplicateCommand.h"
#include "edit/SequenceEditCommand.h"
#include "state/BankMultiMode.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/SequencerModel.h"

namespace tulo
{
namespace
{
    constexpr int maxSegmentBars = 99;
    constexpr int emptyNoticeMs = 1500;
    constexpr int columns = LCDDisplayComponent::columnCount;
    using enum LcdNavKeys::Key;

    /** The column right behind a centred text: where its next digit goes. */
    int columnAfterCentred (const juce::String& text)
    {
        // The clamp matters when the text fills the line: the sum is then the column count, one
        // past the last column, and the cursor stays on the last one instead.
        return juce::jmin (columns - 1, (columns - text.length()) / 2 + text.length());
    }
} // namespace

MasterControlSegmentPages::MasterControlSegmentPages (const MasterControlPageContext& contextToUse, const MasterControlTransportServices& transportServices, Neighbours neighboursToUse)
    : context (contextToUse), screen (contextToUse.screen), pages (contextToUse.pages), links (contextToUse.links), services (transportServices), neighbours (neighboursToUse)
{
}

// Clears the page state without an LCD refresh of its own, as the performance mode already has the
// screen. The typed digits stay behind, which does no harm because both open methods reset their
// digit counts.
void MasterControlSegmentPages::closeForPerformanceMode()
{
    pages.eraseStage = 0;
    pages.copyStage = 0;
    copySourceEmptyShown = false;
    // Destroying the timer also drops its pending callback, so the "is empty" notice cannot redraw
    // the Copy page later.
    copyPageTimer.reset();
    if (pages.liveEraseHelpVisible)
        dismissLiveEraseHelp();
}

// Shared first step of both open methods. It sets both stages to 0 and draws nothing, so the
// caller must set its own stage and show its page afterwards.
void MasterControlSegmentPages::cancelAllPagesForSegmentPage()
{
    context.cancelPendingPrompts();
    neighbours.modes.cancelMultiModePrompt();
    pages.eraseStage = 0;
    pages.copyStage = 0;
    copySourceEmptyShown = false;
    neighbours.home.dropNumberEntry();
    if (neighbours.tempo.isTempoEntryActive())
        neighbours.tempo.close();
    screen.cancelMessage();
    copyPageTimer.reset();
    links.leavePerformanceMode();
    if (links.isMenuOpen())
        links.menuNavigation()->closeMenu();
}

//==============================================================================
// Copy.

void MasterControlSegmentPages::openCopySegmentPage()
{
    // Has to run before the stage is set, since it resets copyStage to 0 and would close the page
    // being opened.
    cancelAllPagesForSegmentPage();
    pages.copyStage = 1;
    copyDigitCount = 0;
    copySourceSegment = -1;
    copyTargetSegment = -1;
    showCopySegmentPage();
}

void MasterControlSegmentPages::closeCopySegmentPage()
{
    pages.copyStage = 0;
    copySourceEmptyShown = false;
    copyPageTimer.reset();
    context.host.refreshLcdPage();
}

// Draws the page from copyStage: 1 asks for the source (or shows the "is empty" notice), 2 asks
// for the target, 3 asks for confirmation. It changes no copy state, so it can be called after any
// step to redraw.
void MasterControlSegmentPages::showCopySegmentPage()
{
    juce::String lines[LCDDisplayComponent::lineCount];
    int cursorLine = -1;
    const auto stage = pages.copyStage;
    if (stage == 1 && copySourceEmptyShown)
    {
        lines[0] = "Copy Seg " + twoDigits (copySourceSegment);
        lines[3] = "Segment " + twoDigits (copySourceSegment) + " is empty";
    }
    else if (stage == 1)
    {
        lines[0] = copyDigitCount == 0 ? juce::String ("Copy Seg") : "Copy Seg " + juce::String (copyDigits[0]);
        lines[3] = "Enter Seg # to Copy";
        cursorLine = 0;
    }
    else if (stage == 2)
    {
        lines[0] = "Copy Segment " + twoDigits (copySourceSegment);
        lines[1] = copyDigitCount == 0 ? juce::String ("To Segment") : "To Segment " + juce::String (copyDigits[0]);
        lines[3] = "Enter Seg# to Paste";
        cursorLine = 1;
    }
    else if (stage == 3)
    {
        // The same test as in commitCopy(), so the title names the edit that "yes" performs.
        // Choosing the source as its own target counts as an append.
        const auto append = copyTargetSegment == copySourceSegment || links.sequencer().segmentHasEvents (copyTargetSegment);
        lines[0] = (append ? "Append Segment " : "Copy Segment ") + twoDigits (copySourceSegment);
        lines[1] = "To Segment " + twoDigits (copyTargetSegment);
        lines[3] = "Confirm? (yes/no)";
    }
    screen.writePage (juce::StringArray (lines, LCDDisplayComponent::lineCount), 1);
    if (cursorLine >= 0)
    {
        const auto& text = lines[cursorLine];
        // Once a digit is typed the line is longer, so the cursor column is worked out from the
        // new text; before that a fixed column is used.
        screen.blinkCursorAt (copyDigitCount == 0 ? 15 : columnAfterCentred (text), cursorLine);
    }
}

// Takes two digits for the source, two for the target, then 9 for yes or 7 for no. While the page
// is open every digit is consumed, even one without effect, so it reaches no other page through
// the return value.
bool MasterControlSegmentPages::handleCopyMenuNumpad (int digit)
{
    if (pages.copyStage == 0)
        return false;
    if (pages.copyStage == 3)
    {
        if (digit == 9)
            commitCopy();
        else if (digit == 7)
            closeCopySegmentPage();
        return true;
    }
    // Digits are swallowed while the notice shows, because the timer restarts the source entry
    // from its first digit when it ends.
    if (copySourceEmptyShown)
        return true;
    // The count is 0 or 1 here, as the second digit resets it below; that keeps the index inside
    // the two-element array.
    copyDigits[static_cast<size_t> (copyDigitCount++)] = digit;
    if (copyDigitCount < 2)
    {
        showCopySegmentPage();
        return true;
    }
    // Both digits are needed, so segment 7 is typed as 0 then 7: 0 * 10 + 7 = 7.
    const auto number = juce::jlimit (0, 99, copyDigits[0] * 10 + copyDigits[1]);
    // Reset before the stage changes, so that the target entry starts empty and its prompt shows
    // no leftover digit.
    copyDigitCount = 0;
    if (pages.copyStage == 2)
    {
        copyTargetSegment = number;
        pages.copyStage = 3;
        showCopySegmentPage();
        return true;
    }
    copySourceSegment = number;
    if (links.sequencer().segmentHasEvents (number))
    {
        pages.copyStage = 2;
        showCopySegmentPage();
        return true;
    }
    copySourceEmptyShown = true;
    showCopySegmentPage();
    // The callback holds this object weakly and checks the stage, so it does nothing if the page
    // has gone or moved on. Otherwise it returns to an empty source prompt.
    copyPageTimer = std::make_unique<TransientLcdTimer> ([safe = juce::WeakReference<MasterControlSegmentPages> (this)]
                                                         {
                                                             if (safe == nullptr || safe->pages.copyStage != 1)
                                                                 return;
                                                             safe->copySourceEmptyShown = false;
                                                             safe->copyDigitCount = 0;
                                                             safe->showCopySegmentPage(); });
    copyPageTimer->startTimer (emptyNoticeMs);
    return true;
}

bool MasterControlSegmentPages::handleCopyPageNavKey (int key)
{
    if (pages.copyStage == 0)
        return false;
    // Enter answers yes at the confirmation only; on the number prompts it is consumed without
    // effect.
    if (key == enter && pages.copyStage == 3)
        commitCopy();
    return true;
}

// Turns the confirmed pair into one undoable command, then closes the page. A create() that
// returns null leaves the history untouched, and the page closes all the same.
void MasterControlSegmentPages::commitCopy()
{
    const auto source = copySourceSegment;
    const auto target = copyTargetSegment;
    const auto append = target == source || links.sequencer().segmentHasEvents (target);
    std::unique_ptr<juce::UndoableAction> command;
    juce::String label;
    // Runs when the command reports a change. It holds the pages weakly because the command lives
    // on in the history and may outlast them.
    const auto follow = [safe = juce::WeakReference<MasterControlSegmentPages> (this)]
    {
        if (safe != nullptr && safe->services.recompileSequence)
            safe->services.recompileSequence();
    };
    if (append)
    {
        const auto bars = links.sequencer().getSegment (source).getLengthBars() + links.sequencer().getSegment (target).getLengthBars();
        // The limit applies to the joined length: 60 + 39 = 99 bars passes, 60 + 40 = 100 is
        // refused. A segment appended to itself counts twice, so 50 bars is already too long.
        if (bars > maxSegmentBars)
        {
            // Leaves by clearing the flags instead of calling closeCopySegmentPage(), whose LCD
            // refresh would compete with the message shown next.
            pages.copyStage = 0;
            copySourceEmptyShown = false;
            screen.showMessage ("Segment too long (max 99 bars)");
            return;
        }
        if (auto appendCommand = SegmentAppendCommand::create (&links.sequencer(), source, target))
        {
            appendCommand->onChanged = follow;
            command = std::move (appendCommand);
        }
        label = "Append Segment";
    }
    else
    {
        if (auto duplicate = SegmentDuplicateCommand::create (&links.sequencer(), source, target))
        {
            duplicate->onChanged = follow;
            command = std::move (duplicate);
        }
        label = "Duplicate Segment";
    }
    if (command != nullptr)
        links.history().perform (command.release(), -1, label);
    closeCopySegmentPage();
}

//==============================================================================
// Erase.

void MasterControlSegmentPages::openErasePage()
{
    // Resets eraseStage as well, so the stage is set only after this call.
    cancelAllPagesForSegmentPage();
    pages.eraseStage = 1;
    eraseDigitCount = 0;
    erasePad = -1;
    eraseSegment = -1;
    showErasePage();
}

void MasterControlSegmentPages::closeErasePage()
{
    pages.eraseStage = 0;
    context.host.refreshLcdPage();
}

// Stage 1 offers a pad or a segment number, 2 confirms a whole segment, 3 confirms one pad's hits.
// Any other stage leaves the LCD untouched.
void MasterControlSegmentPages::showErasePage()
{
    juce::String lines[LCDDisplayComponent::lineCount];
    const auto stage = pages.eraseStage;
    if (stage == 1)
    {
        lines[0] = eraseDigitCount == 0 ? juce::String ("Erase") : "Erase Segment " + juce::String (eraseDigits[0]);
        lines[2] = "(Select Pad or";
        lines[3] = "Enter Segment #)";
    }
    else if (stage == 2)
    {
        lines[0] = "Erase Segment " + twoDigits (eraseSegment);
        lines[3] = "Confirm? (yes/no)";
    }
    else if (stage == 3)
    {
        lines[0] = "Erase " + padLabel (erasePad);
        lines[2] = "Confirm? (yes/no)";
        lines[3] = "Erase " + padLabel (erasePad) + " from Seg " + twoDigits (eraseSegment);
    }
    else
        return;
    screen.writePage (juce::StringArray (lines, LCDDisplayComponent::lineCount), 1);
    if (stage == 1)
        screen.blinkCursorAt (eraseDigitCount == 0 ? 13 : columnAfterCentred (lines[0]), 0);
}

// Works from any open stage, so pressing a pad at a whole-segment confirmation switches to erasing
// that pad, and another pad replaces the first. A closed page or an invalid pad is ignored.
void MasterControlSegmentPages::selectErasePad (int pad)
{
    if (pages.eraseStage == 0 || ! validPad (pad))
        return;
    // A bank in a multi mode plays its source pad on every pad: that pad's hits are meant.
    if (links.padManager() != nullptr)
        if (const auto* multi = links.padManager()->getBankMultiMode (pad / padsPerBank); multi != nullptr && multi->getActiveMode() != 0 && multi->getInstance (0) != nullptr)
            pad = (pad / padsPerBank) * padsPerBank + multi->getSourcePad();
    erasePad = pad;
    // The active segment is stored at the press and named in the prompt; a later change of the
    // active segment does not alter what gets erased.
    eraseSegment = juce::jlimit (0, 99, readActiveSegment (links.sequencer()));
    pages.eraseStage = 3;
    showErasePage();
}

bool MasterControlSegmentPages::handleEraseDigit (int digit)
{
    if (pages.eraseStage == 0)
        return false;
    if (pages.eraseStage == 1)
    {
        eraseDigits[static_cast<size_t> (eraseDigitCount++)] = digit;
        if (eraseDigitCount == 2)
        {
            // Two digits make the number, so 4 then 2 gives segment 42, and the entry moves on to
            // the confirmation.
            eraseSegment = juce::jlimit (0, 99, eraseDigits[0] * 10 + eraseDigits[1]);
            eraseDigitCount = 0;
            pages.eraseStage = 2;
        }
        showErasePage();
        return true;
    }
    if (digit == 9)
        executeErase();
    else if (digit == 7)
    {
        // Unlike on the Copy page, "no" returns to the first prompt instead of closing.
        pages.eraseStage = 1;
        // Needed because a pad can be pressed after a single digit: the count is then still 1, and
        // the next digit would complete the old entry.
        eraseDigitCount = 0;
        showErasePage();
    }
    return true;
}

bool MasterControlSegmentPages::handleEraseNavKey (int key)
{
    if (pages.eraseStage == 0)
        return false;
    if (key == enter && (pages.eraseStage == 2 || pages.eraseStage == 3))
        executeErase();
    return true;
}

// Serves both confirmations; the stage tells a whole segment (2) from one pad (3). The page closes
// whether or not anything was erased.
void MasterControlSegmentPages::executeErase()
{
    const auto stage = pages.eraseStage;
    const auto segment = eraseSegment;
    // The range check comes first, so neither lookup sees the -1 that stands for no segment
    // chosen.
    if (segment >= 0 && segment < 100 && links.sequencer().segmentHasEvents (segment))
    {
        auto& model = links.sequencer().getSegment (segment);
        SequenceEditCommand::Hits hits;
        for (int i = 0; i < model.getNumEvents(); ++i)
        {
            const auto hit = model.getEvent (i);
            if (stage == 2 || hit.eventPad == erasePad)
                hits.push_back (hit);
        }
        // A segment can have events and yet none on the chosen pad; no command is made then, and
        // the history gains no empty step.
        if (! hits.empty())
        {
            // Captured before the command runs, so the checkpoint holds the segment with its hits.
            // Clearing one pad relies on undo alone.
            if (stage == 2 && captureCheckpoint)
                captureCheckpoint ("Clear Segment " + twoDigits (segment));
            auto command = stage == 2 ? SequenceEditCommand::createClearSegment (&links.sequencer(), segment, std::move (hits))
                                      : SequenceEditCommand::createClearPadRow (&links.sequencer(), segment, std::move (hits));
            if (command != nullptr)
                links.history().perform (command.release(), -1, stage == 2 ? "Clear Segment" : "Clear Pad Row");
        }
    }
    pages.eraseStage = 0;
    context.host.refreshLcdPage();
}

//==============================================================================
// Live erase help.

void MasterControlSegmentPages::setLiveEraseHelpVisible (bool visible)
{
    if (pages.liveEraseHelpVisible == visible)
        return;
    // The shared flag changes before any drawing, so code run by the refresh already sees the new
    // state. An unchanged value returned above without a redraw.
    pages.liveEraseHelpVisible = visible;
    if (visible)
        showLiveEraseHelp();
    else
        context.host.refreshLcdPage();
}

void MasterControlSegmentPages::showLiveEraseHelp()
{
    // Separate from the visible flag: it stays set after the help is hidden, until
    // clearLiveEraseHelpShown() resets it.
    liveEraseHelpShown = true;
    screen.writePage ({ "[Live Erase]", "Hold a pad while", "recording to erase", "individual notes" }, 1);
}

void MasterControlSegmentPages::dismissLiveEraseHelp()
{
    // Ending live erase hides its help through the face; without that hookup the help only goes.
    if (onLiveEraseHelpDismissed)
        onLiveEraseHelpDismissed();
    // Cleared after the callback on purpose: a callback that calls setLiveEraseHelpVisible (false)
    // must still find the flag set, or that call would return early without refreshing the LCD.
    pages.liveEraseHelpVisible = false;
}
} // namespace tulo
