/*
 * Erases recorded hits of held pads while the sequence plays. Arming opens or joins an undo step;
 * holding a pad then flags it in the engine, erases once at the play position and starts a timer
 * that repeats the erasing. Letting go of the last pad stops the timer but leaves the controller
 * armed, so several holds share a step. Stopping, or noticing that the recording pass has ended,
 * clears the slots and closes the step if it is still this controller's own.
 */
#include "ui/face/LiveEraseController.h"

#include "edit/EditHistory.h"
#include "edit/Recorder.h"
#include "engine/AudioEngine.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/SequencerModel.h"

#include <cmath>

namespace tulo
{
namespace
{
    const juce::String eraseLabel { "Erase" };

    bool validSlot (int slot) noexcept { return slot >= 0 && slot < LiveEraseController::numSlots; }
} // namespace

LiveEraseController::LiveEraseController (Recorder& recorderToUse, AudioEngine& engineToUse, EditHistory& historyToUse,
                                          SequencerModel& sequencerToUse, IPadManager& padManagerToUse)
    : recorder (recorderToUse), engine (engineToUse), history (historyToUse), sequencer (sequencerToUse), padManager (padManagerToUse)
{
    heldPads.fill (-1);
}

// Repeats the clean-up of stop() instead of calling it, because stop() would invoke onEnded during
// destruction.
LiveEraseController::~LiveEraseController()
{
    stopTimer();
    if (! armed)
        return;

    for (auto pad : heldPads)
        if (validPad (pad))
            engine.setPadLiveErase (pad, false);
    if (ownsOpenTransaction())
        history.endTransaction();
}

void LiveEraseController::arm()
{
    if (armed)
        return;

    armed = true;
    ownsTransaction = false;
    // Arming in the middle of a pass counts as having seen it, so its end is noticed even if no
    // pad was held before.
    sawRecording = recorder.isRecording();
    beginEraseTransaction();
    if (onStarted)
        onStarted();
}

void LiveEraseController::stop()
{
    if (! armed)
        return;

    stopTimer();
    for (int slot = 0; slot < numSlots; ++slot)
        clearSlot (slot);
    // Only the step this opened, and only while it is still the open one: a later "Record"
    // pass belongs to the recorder.
    if (ownsOpenTransaction())
        history.endTransaction();
    // The state is reset before onEnded runs, so the callback sees a disarmed controller and may
    // arm it again.
    armed = false;
    ownsTransaction = false;
    sawRecording = false;
    if (onEnded)
        onEnded();
}

bool LiveEraseController::holdPad (int slot, int pad)
{
    // The pass check comes last because it can itself call stop(), and with it onEnded, before
    // this returns false.
    if (! armed || ! validSlot (slot) || ! validPad (pad) || recordingPassEnded())
        return false;

    // Pads 3 and 11 share slot 3. Moving from one to the other has to clear the old pad's engine
    // flag here, since the slot forgets that pad below.
    const auto previous = heldPads[(size_t) slot];
    if (validPad (previous) && previous != pad)
        engine.setPadLiveErase (previous, false);
    engine.setPadLiveErase (pad, true);
    heldPads[(size_t) slot] = pad;

    beginEraseTransaction();
    // The first erasure happens at once instead of waiting up to a full timer interval. With an
    // empty segment the pad still counts as held, and the ticks begin erasing once events appear.
    if (activeSegmentHasEvents())
        recorder.erasePadAtPlayPosition (pad);

    if (! isTimerRunning())
        startTimer (tickIntervalMs);
    return true;
}

bool LiveEraseController::holdAbsolutePad (int pad)
{
    return validPad (pad) && holdPad (pad % numSlots, pad);
}

// With 8 slots, slot 2 in bank 1 is pad 2 + 8 * 1 = 10.
bool LiveEraseController::holdSlot (int slot)
{
    return validSlot (slot) && holdPad (slot, slot + numSlots * padManager.getActiveBank());
}

void LiveEraseController::releasePad (int pad)
{
    // A late release of a pad that was already replaced in its slot must not clear the new one.
    if (! validPad (pad) || heldPads[(size_t) (pad % numSlots)] != pad)
        return;
    clearSlot (pad % numSlots);
    stopTimerWhenIdle();
}

void LiveEraseController::releaseSlot (int slot)
{
    if (! validSlot (slot) || heldPads[(size_t) slot] < 0)
        return;
    clearSlot (slot);
    stopTimerWhenIdle();
}

int LiveEraseController::getHeldPad (int slot) const noexcept
{
    return validSlot (slot) ? heldPads[(size_t) slot] : -1;
}

void LiveEraseController::timerCallback()
{
    if (! armed || ! activeSegmentHasEvents())
        return;
    if (recordingPassEnded())
        return;

    // The step may have been closed since the last tick, so one is opened again before erasing.
    beginEraseTransaction();
    // Read once, so that the held pads are erased at the same position.
    const auto tick = currentTick();
    for (auto pad : heldPads)
        if (validPad (pad))
            recorder.eraseHeldPads (pad, tick);
}

//==============================================================================
void LiveEraseController::beginEraseTransaction()
{
    if (ownsOpenTransaction() || history.isTransactionOpen())
        return; // an open "Record" pass takes the erasures; it is not this one's to close

    history.beginTransaction (eraseLabel);
    ownsTransaction = true;
    ownedTransaction = history.getTransactionSerial();
}

// A query with a side effect: it notes a running pass, and on the first call after that pass ends
// it stops the controller. Without a pass seen it returns false, so erasing during plain playback
// goes on.
bool LiveEraseController::recordingPassEnded()
{
    if (recorder.isRecording())
    {
        sawRecording = true;
        return false;
    }
    if (! sawRecording)
        return false;

    // The pass this erased in is over: erasing on would open a step nothing closes.
    stop();
    return true;
}

// The flag alone is not enough: the history may have closed this step and opened another since.
// The serial tells them apart.
bool LiveEraseController::ownsOpenTransaction() const noexcept
{
    return ownsTransaction && history.isTransactionOpen() && history.getTransactionSerial() == ownedTransaction;
}

void LiveEraseController::clearSlot (int slot)
{
    auto& held = heldPads[(size_t) slot];
    if (validPad (held))
        engine.setPadLiveErase (held, false);
    held = -1;
}

void LiveEraseController::stopTimerWhenIdle()
{
    for (auto pad : heldPads)
        if (pad >= 0)
            return;
    stopTimer();
}

std::int64_t LiveEraseController::currentTick() const
{
    const auto ticks = engine.getPlayPositionQuarterNotes() * sequencer.getPpqResolution();
    // Rounding a value that does not fit 64 bits has no defined result, so such values and
    // non-finite ones become tick 0. Normally 2.5 quarter notes at a resolution of 96 give tick
    // 240.
    if (! std::isfinite (ticks) || std::abs (ticks) > 9.0e18)
        return 0;
    return static_cast<std::int64_t> (std::llround (ticks));
}

bool LiveEraseController::activeSegmentHasEvents() const
{
    return sequencer.segmentHasEvents (readActiveSegment (sequencer));
}
} // namespace tulo
