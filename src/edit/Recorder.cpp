/*
 * Turns played pads and instrument notes into sequencer events while recording, and erases events
 * near the play position. A timer drains the engine's recorded events; a note-on fills a pending
 * slot, and the matching note-off, a retrigger or the stop hands that slot to writeOut, which fits
 * it into the loop and adds it through the history. All of a take's edits fall into one
 * transaction, open from startRecording to stopRecording. Changes only mark the segment dirty, and
 * the owner is told at the next loop pass or at the stop.
 */
#include "edit/Recorder.h"

#include "edit/EditHistory.h"
#include "edit/NoteDivisions.h"
#include "edit/SequenceEditCommand.h"
#include "engine/AudioEngine.h"
#include "engine/RecordedEvent.h"
#include "engine/sequencer/SequencerScheduler.h"
#include "state/SequencerModel.h"

#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    const juce::String recordLabel { "Record" };
    const juce::String eraseLabel { "Erase" };

    // The second modulo brings negative ticks into range: with a loop of 384, −10 gives 374. The
    // loop length must be above 0.
    std::int64_t wrapTick (std::int64_t tick, std::int64_t loopTicks) noexcept
    {
        return ((tick % loopTicks) + loopTicks) % loopTicks;
    }

    int toIntTick (std::int64_t tick) noexcept
    {
        return static_cast<int> (juce::jlimit<std::int64_t> (0, std::numeric_limits<int>::max(), tick));
    }

    /** "n/d": each part that is not a positive integer counts as 4. */
    std::pair<int, int> parseTimeSignature (const juce::String& text)
    {
        // "7/8" gives 7 and 8; "6" has no slash, so the denominator text is empty, reads as 0 and
        // becomes 4.
        const auto numerator = text.upToFirstOccurrenceOf ("/", false, false).getIntValue();
        const auto denominator = text.fromFirstOccurrenceOf ("/", false, false).getIntValue();
        return { numerator > 0 ? numerator : 4, denominator > 0 ? denominator : 4 };
    }
} // namespace

Recorder::Recorder (SequencerModel& s, EditHistory& h, AudioEngine& e, std::function<void()> recordedChange)
    : onRecordedChange (std::move (recordedChange)),
      sequencer (s),
      history (h),
      engine (e)
{
}

// Disarms the engine and closes the open transaction, but writes no held hits and does not call
// onRecordedChange; a take is finished properly through stopRecording.
Recorder::~Recorder()
{
    stopTimer();
    if (recording)
    {
        engine.setRecordArmed (false);
        history.endTransaction();
        recording = false;
    }
}

//==============================================================================
std::int64_t Recorder::playPositionTicks() const
{
    const auto ticks = engine.getPlayPositionQuarterNotes() * sequencer.getPpqResolution();
    // Rounding a value that is not finite or does not fit 64 bits has no usable result, so such a
    // position counts as 0. The limit lies just under the largest 64-bit integer, about 9.22e18.
    if (! std::isfinite (ticks) || std::abs (ticks) > 9.0e18)
        return 0;
    return static_cast<std::int64_t> (std::llround (ticks)); // halves away from zero
}

std::int64_t Recorder::segmentTicks (int segment) const
{
    auto& model = sequencer.getSegment (segment);
    // A result of 0 means there is no loop; callers must test for it before they divide or wrap.
    const auto bars = juce::jmax (0, model.getLengthBars());
    return static_cast<std::int64_t> (model.ticksPerBar (sequencer.getPpqResolution())) * bars;
}

int Recorder::activeSegmentClamped() const
{
    return juce::jlimit (0, numSegments - 1, readActiveSegment (sequencer));
}

//==============================================================================
void Recorder::startRecording()
{
    if (recording)
        return;

    // Fixed for the whole take, so choosing another segment while recording does not redirect the
    // hits.
    recordSegment = activeSegmentClamped();
    engine.applyMetronomeSettings (sequencer);

    auto position = playPositionTicks();
    // An external transport keeps its own position and time signature; only the internal one is
    // set up and started here.
    if (! engine.isFollowingExternalTransport())
    {
        const auto ppq = sequencer.getPpqResolution();
        auto& segment = sequencer.getSegment (recordSegment);
        const auto beatsPerBar = ppq > 0 ? static_cast<double> (segment.ticksPerBar (ppq)) / ppq : 4.0;

        const auto [numerator, denominator] = parseTimeSignature (segment.getTimeSignature());
        auto& transport = engine.getInternalTransport();
        transport.numerator.store (numerator);
        transport.denominator.store (denominator);

        if (transport.playing.load())
        {
            position = playPositionTicks();
        }
        else
        {
            // The count-in is negative time before tick 0, in quarter notes. One bar of 4/4 starts
            // at −4, which at 96 ticks per quarter note is tick −384.
            const auto countIn = -(sequencer.getCountInBars() * beatsPerBar);
            // The position is stored before playing is set, so the transport does not start from
            // its old place.
            transport.positionQuarterNotes.store (countIn);
            transport.playing.store (true);
            position = static_cast<std::int64_t> (std::llround (ppq * countIn));
        }
    }

    engine.setRecordArmed (true);
    history.beginTransaction (recordLabel);

    // Clears hits left from an earlier take, which would otherwise be written out in this one.
    padSlots.fill ({});
    instrumentSlots.fill ({});
    segmentDirty = false;

    const auto loopTicks = segmentTicks (recordSegment);
    // The pass the take starts in. It is the reference for timerCallback, which acts only when the
    // number changes.
    passIndex = loopTicks > 0 ? sequencer::floorDiv (position, loopTicks) : 0;

    recording = true;
    startTimer (timerIntervalMs);
}

void Recorder::stopRecording()
{
    if (! recording)
        return;

    stopTimer();
    // Takes in the last queued events while the recording flag is still set, since this call does
    // nothing without it. Note-offs found here end their hits at the true tick, before the rest
    // are cut at the current position.
    processRecordedEvents();

    // Whatever is still held ends where the transport is now.
    const auto now = playPositionTicks();
    const auto endHeld = [this, now] (auto& slots)
    {
        for (auto& slot : slots)
            if (slot.active)
            {
                // If the transport has jumped back before the hit's start, the length becomes 0
                // rather than negative.
                writeOut (slot, juce::jmax (now, slot.start) - slot.start);
                slot.active = false;
            }
    };
    endHeld (padSlots);
    endHeld (instrumentSlots);

    engine.setRecordArmed (false);
    // Comes after the held hits are written, so that they belong to the same undo step.
    history.endTransaction();

    recording = false;
    if (std::exchange (segmentDirty, false) && onRecordedChange)
        onRecordedChange();
}

void Recorder::timerCallback()
{
    processRecordedEvents();

    const auto loopTicks = segmentTicks (recordSegment);
    if (! recording || loopTicks <= 0)
        return;

    const auto pass = sequencer::floorDiv (playPositionTicks(), loopTicks);
    if (pass > passIndex)
    {
        const auto previous = std::exchange (passIndex, pass);
        // The new pass plays what was recorded in the last one; a hit at the loop start has
        // just gone by, so the rebuilt playback is asked to play it at once.
        if (segmentDirty && onRecordedChange && pass >= 0)
        {
            // A take that comes out of the count-in has a negative previous pass, so there is no
            // finished pass whose loop start needs replaying.
            if (previous >= 0)
                engine.getScheduler().requestLoopStartRetrigger();
            onRecordedChange();
            segmentDirty = false;
        }
    }
    else if (pass < passIndex)
    {
        passIndex = pass; // the position jumped back
    }
}

//==============================================================================
void Recorder::processRecordedEvents()
{
    if (! recording)
        return;

    std::array<RecordedEvent, drainBatchSize> batch;
    int count = 0;
    do
    {
        // A full batch may mean that more events wait, so draining goes on until a batch comes
        // back short.
        count = engine.drainRecordedEvents (batch);
        for (int i = 0; i < count; ++i)
            handleEvent (batch[(size_t) i]);
    } while (count == drainBatchSize);

    engine.clearRecordedEventOverflow();
}

void Recorder::handleEvent (const RecordedEvent& event)
{
    // The pad number indexes padSlots later, so an event outside the range is dropped here.
    if (! validPad (event.pad))
        return;

    if (event.pitched)
        handleInstrumentNote (event);
    else
        handlePadHit (event);
}

void Recorder::handleInstrumentNote (const RecordedEvent& event)
{
    // The rounded pitch only pairs a note-off with its note-on; the slot keeps the exact pitch for
    // the recorded event.
    const auto note = static_cast<int> (std::lround (event.pitch));
    PendingHit* found = nullptr;
    for (auto& slot : instrumentSlots)
        if (slot.active && slot.playedPad == event.pad && slot.note == note)
        {
            found = &slot;
            break;
        }

    if (! event.noteOn)
    {
        if (found != nullptr)
        {
            writeOut (*found, event.tick - found->start);
            found->active = false;
        }
        return;
    }

    // A re-triggered note ends its earlier hit here; its slot is free again, so that the
    // earlier hit is not written a second time at its release or at the stop.
    if (found != nullptr)
    {
        writeOut (*found, event.tick - found->start);
        found->active = false;
    }

    PendingHit* slot = nullptr;
    for (auto& candidate : instrumentSlots)
        if (! candidate.active)
        {
            slot = &candidate;
            break;
        }

    if (slot == nullptr)
    {
        // Every slot holds a note: the oldest ends now.
        slot = &instrumentSlots.front();
        for (auto& candidate : instrumentSlots)
            if (candidate.start < slot->start)
                slot = &candidate;
        // The stolen note is written with at least one tick. Its own note-off finds no slot later
        // and is ignored.
        writeOut (*slot, juce::jmax<std::int64_t> (event.tick - slot->start, 1));
    }

    *slot = {};
    slot->active = true;
    slot->start = event.tick;
    slot->velocity = event.velocity;
    slot->recordPad = validPad (event.targetPad) ? event.targetPad : event.pad;
    slot->pitchOffset = event.pitch;
    slot->playedPad = event.pad;
    slot->note = note;
}

void Recorder::handlePadHit (const RecordedEvent& event)
{
    // Each pad has one slot, found by the pad that was played, not by the pad it records to.
    auto& slot = padSlots[(size_t) event.pad];

    if (! event.noteOn)
    {
        if (slot.active)
        {
            writeOut (slot, event.tick - slot.start);
            slot.active = false;
        }
        return;
    }

    // A second note-on without a release ends the first hit at the new hit's tick. The slot is
    // refilled below, so it need not be marked free.
    if (slot.active)
        writeOut (slot, event.tick - slot.start);

    // A note-on carries the pad it records; one without (a stray record) records itself.
    const auto recordPad = validPad (event.targetPad) ? event.targetPad : event.pad;

    // One sound plays one hit at a time: another pad that records the same sound ends its hit.
    for (auto& other : padSlots)
        if (&other != &slot && other.active && other.recordPad == recordPad)
        {
            writeOut (other, event.tick - other.start);
            other.active = false;
        }

    // The reset clears the overrides of the previous hit; the optional values below are set only
    // if this event carries them.
    slot = {};
    slot.active = true;
    slot.start = event.tick;
    slot.velocity = event.velocity;
    slot.recordPad = recordPad;
    slot.pitchOffset = event.pitch;
    if (event.hasStart)
        slot.startOverride = event.start;
    if (event.hasEnd)
        slot.endOverride = event.end;
    if (event.hasPadPitch)
        slot.capturedBasePitch = event.padPitch;
}

//==============================================================================
bool Recorder::hasSequenceRoom()
{
    // Without both callbacks, or in memory mode 0, recording has no limit.
    if (! memoryMode || ! eventAllowance || memoryMode() == 0)
        return true;

    if (eventAllowance() <= 0)
    {
        // Reports once for a run of refused hits, not for each one. The flag clears as soon as a
        // hit finds room again, so the next shortage is reported anew.
        if (! fullReported && onSequenceFull)
            onSequenceFull();
        fullReported = true;
        return false;
    }

    fullReported = false;
    return true;
}

void Recorder::writeOut (const PendingHit& pending, std::int64_t length)
{
    if (! hasSequenceRoom())
        return;

    const auto loopTicks = segmentTicks (recordSegment);
    const auto heldFrom = juce::jmax<std::int64_t> (pending.start, 0); // the count-in part is cut off
    const auto end = pending.start + length;
    auto t = heldFrom;
    // A hit from −48 with length 96 starts at 0 and keeps 48 ticks. One released before tick 0
    // gets a negative gate here, which is raised to 1 below, so it is still recorded at the loop
    // start.
    std::int64_t gate = end - heldFrom;

    if (loopTicks > 0)
    {
        t = wrapTick (t, loopTicks);

        const auto ppq = sequencer.getPpqResolution();
        const auto code = sequencer.getSegment (recordSegment).getQuantize();
        // A step of 0 leaves the hit where it was played. Code 9 uses the sequencer's grid, for
        // example 960 / 96 = 10 ticks; codes 1 to 8 use note divisions, and other codes do not
        // quantize.
        std::int64_t step = 0;
        if (code == 9)
            step = ppq > 0 ? juce::jmax (ppq / juce::jmax (sequencer.getGridPpq(), 1), 1) : 0;
        else if (code >= 1 && code <= 8)
            step = sequencer::divisionTicks (code, ppq);

        if (step > 0)
        {
            // With a step of 24, tick 35 goes to 24 and tick 36 to 48. In a loop of 384, tick 380
            // rounds to 384, which is past the end and so becomes the loop start.
            t = (t + step / 2) / step * step; // nearest, halves up
            if (t >= loopTicks)
                t = 0;
        }

        gate = gate < 1 ? 1 : juce::jmin (gate, loopTicks);
        // Since t is below loopTicks, at least one tick remains. At tick 360 of 384 a gate of 100
        // becomes 24.
        gate = juce::jmin (gate, loopTicks - t); // a hold never runs past the loop end
    }

    SequencerEvent hit;
    hit.eventPad = pending.recordPad;
    hit.tick = toIntTick (t);
    hit.velocity = pending.velocity;
    hit.gateLength = toIntTick (juce::jmax<std::int64_t> (gate, 1));
    hit.pitchOffset = pending.pitchOffset;
    hit.startOverride = pending.startOverride;
    hit.endOverride = pending.endOverride;
    hit.capturedBasePitch = pending.capturedBasePitch;
    hit.eventId = sequencer.nextEventId++;

    // A hit on the same tick with the same pitch and region replaces the one there.
    SequenceEditCommand::Hits replaced;
    const auto& segment = sequencer.getSegment (recordSegment);
    for (int i = 0; i < segment.getNumEvents(); ++i)
    {
        const auto existing = segment.getEvent (i);
        // Velocity and gate are not compared, so the newest hit's values win. Pitches must match
        // exactly, which lets different notes share a tick.
        if (existing.eventPad == hit.eventPad && existing.tick == hit.tick && existing.pitchOffset == hit.pitchOffset
            && existing.startOverride == hit.startOverride && existing.endOverride == hit.endOverride)
            replaced.push_back (existing);
    }

    // The old hits are erased before the new one is added, as two history actions inside the
    // take's open transaction.
    if (! replaced.empty())
        history.perform (SequenceEditCommand::createErase (&sequencer, recordSegment, std::move (replaced)).release(), hit.eventPad, recordLabel);

    history.perform (SequenceEditCommand::createAddHit (&sequencer, recordSegment, hit).release(), hit.eventPad, recordLabel);
    segmentDirty = true;
}

//==============================================================================
void Recorder::eraseHeldPads (int pad, std::int64_t tick)
{
    // While recording, erasing works on the segment being recorded, even if another one has become
    // active.
    const auto segmentIndex = recording ? recordSegment : activeSegmentClamped();
    if (! sequencer.hasSegment (segmentIndex))
        return; // nothing to erase, and no empty segment made for it
    const auto loopTicks = segmentTicks (segmentIndex);
    if (loopTicks < 1)
        return;

    // Three grid steps to either side: at 960 ticks per quarter note and a grid of 96 that is 30
    // ticks. The lower limit of 1 prevents a division by zero.
    const std::int64_t window = 3 * sequencer.getPpqResolution() / juce::jmax (sequencer.getGridPpq(), 1);
    const auto position = wrapTick (tick, loopTicks);

    SequenceEditCommand::Hits erased;
    const auto& segment = sequencer.getSegment (segmentIndex);
    for (int i = 0; i < segment.getNumEvents(); ++i)
    {
        const auto event = segment.getEvent (i);
        if (event.eventPad != pad || event.tick < 0 || event.tick >= loopTicks)
            continue;

        const auto distance = std::abs (position - static_cast<std::int64_t> (event.tick));
        // Distance is measured around the loop. In a loop of 3840, position 5 and an event at 3830
        // are 3825 apart one way and 15 the other, so the event is erased.
        if (juce::jmin (distance, loopTicks - distance) <= window)
            erased.push_back (event);
    }

    if (erased.empty())
        return;

    history.perform (SequenceEditCommand::createErase (&sequencer, segmentIndex, std::move (erased)).release(), pad, eraseLabel);
    // During a take the owner hears of the erase at the next pass or at the stop, together with
    // the recorded hits; otherwise it is told at once.
    if (recording)
        segmentDirty = true;
    else if (onRecordedChange)
        onRecordedChange();
}

void Recorder::erasePadAtPlayPosition (int pad)
{
    if (validPad (pad))
        eraseHeldPads (pad, playPositionTicks());
}
} // namespace tulo
