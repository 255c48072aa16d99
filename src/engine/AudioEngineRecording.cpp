/*
 * Moves pad presses and recorded notes through two queues. Pad activity is pushed as records and,
 * when drained, becomes padDown and padUp calls or goes to the capture hooks. A recorded hit is
 * shaped by buildRecordedHit, timed with recordTickAt and passed to pushRecordedEvent, which pairs
 * held notes with their ends; it then waits until drainRecordedEvents copies it out. padCaptured,
 * pressedViaQueue and lastRecordedNote carry what is known about a pad from its press to its
 * release.
 */
#include "engine/AudioEngine.h"

#include "engine/FifoSlots.h"
#include "state/BankMultiMode.h"
#include "state/PadManager.h"

#include <cmath>

namespace tulo
{
bool AudioEngine::pushPadActivity (const PadActivityRecord& record) noexcept
{
    return pushToFifo (padActivityQueue, padActivityRecords, record);
}

void AudioEngine::drainPadActivity()
{
    const auto ready = padActivityQueue.getNumReady();
    int start1, size1, start2, size2;
    padActivityQueue.prepareToRead (ready, start1, size1, start2, size2);

    const auto handle = [this] (const PadActivityRecord& record)
    {
        const auto pad = record.pad;
        if (! validPad (pad))
            return;

        if (record.down)
        {
            // A press that the hook takes does not reach padDown. The flag then sends its release
            // to capturedReleaseHook and not to padUp.
            if (padCaptureHook && padCaptureHook (pad))
            {
                padCaptured[(size_t) pad] = true;
                return;
            }
            pressedViaQueue[(size_t) pad] = true;
            padDown (pad, record.velocity);
            return;
        }

        if (padCaptured[(size_t) pad])
        {
            padCaptured[(size_t) pad] = false;
            if (capturedReleaseHook)
                capturedReleaseHook (pad);
            return;
        }
        // A release whose press did not come through this queue is dropped.
        if (pressedViaQueue[(size_t) pad])
        {
            pressedViaQueue[(size_t) pad] = false;
            padUp (pad);
        }
    };

    for (int i = 0; i < size1; ++i)
        handle (padActivityRecords[(size_t) (start1 + i)]);
    for (int i = 0; i < size2; ++i)
        handle (padActivityRecords[(size_t) (start2 + i)]);
    // The slots are given back after the handlers have run, so a writer cannot overwrite a record
    // that is still being read.
    padActivityQueue.finishedRead (size1 + size2);
}

//==============================================================================
std::int64_t AudioEngine::recordTickAt (int offset, double position, double tempo, double sampleRate) noexcept
{
    auto quarterNotes = position;
    if (offset > 0 && tempo > 0.0 && sampleRate > 0.0)
        quarterNotes += offset / sampleRate * tempo / 60.0;
    // At 120 bpm and 48000 Hz, offset 12000 from position 4.0 adds 0.5 quarter notes, so 960 * 4.5
    // gives tick 4320.
    const auto ticks = 960.0 * quarterNotes;
    // The bound lies inside the 64-bit range, because llround has no dependable result for a
    // larger or non-finite value. Such input gives tick 0.
    if (! std::isfinite (ticks) || std::abs (ticks) > 9.0e18)
        return 0;
    return static_cast<std::int64_t> (std::llround (ticks));
}

RecordedEvent AudioEngine::buildRecordedHit (int pad, float velocity) const noexcept
{
    RecordedEvent event;
    event.pad = pad;
    event.velocity = velocity;
    event.noteOn = true;
    event.targetPad = pad;
    if (! validPad (pad))
        return event;

    const auto bank = pad / padsPerBank;
    const auto* mode = padManager.getBankMultiMode (bank);
    const auto* instance = mode != nullptr ? mode->getInstance (pad % padsPerBank) : nullptr;

    if (const auto source = multiModeSourcePad (pad); source >= 0)
    {
        event.targetPad = source;
        event.pitch = instance != nullptr ? std::round (instance->getLiveSnapshot().pitch.get()) : 0.0f;
        event.pitched = true;
        event.heldByEngine = true;
        return event;
    }

    if (voiceHost->instruments().hasInstrument (pad))
        return event;

    if (mode != nullptr && mode->getActiveMode() != 0 && instance != nullptr)
    {
        const auto sourcePad = bank * padsPerBank + mode->getSourcePad();
        event.targetPad = sourcePad;
        if (const auto* source = padManager.getPadParametersByIndex (sourcePad))
        {
            const auto& own = instance->getLiveSnapshot();
            const auto& from = source->getLiveSnapshot();
            // The hit is stored as a difference from the source pad: own pitch 5 over source pitch
            // 2 is recorded as 3, and volume 0.5 with velocity 0.8 as 0.4.
            event.pitch = own.pitch.get() - from.pitch.get();
            event.velocity = own.volume.get() * velocity;
            // If one of the two points differs, both are recorded.
            if (own.startPoint.get() != from.startPoint.get() || own.endPoint.get() != from.endPoint.get())
            {
                event.hasStart = event.hasEnd = true;
                event.start = own.startPoint.get();
                event.end = own.endPoint.get();
            }
        }
    }

    // This has to follow the retargeting above, since the pitch stored is that of the pad the
    // event now points to.
    if (sp1200Mode != 0 || lockPitchOnRecord)
        if (const auto* target = padManager.getPadParametersByIndex (event.targetPad))
        {
            event.hasPadPitch = true;
            event.padPitch = target->getLiveSnapshot().pitch.get();
        }
    return event;
}

void AudioEngine::pushRecordedRaw (const RecordedEvent& event) noexcept
{
    if (! pushToFifo (recordedEventQueue, recordedEvents, event))
        recordedEventOverflow.fetch_add (1, std::memory_order_relaxed);
}

void AudioEngine::pushRecordedEvent (const RecordedEvent& event) noexcept
{
    if (! validPad (event.pad))
    {
        pushRecordedRaw (event);
        return;
    }

    auto& last = lastRecordedNote[(size_t) event.pad];
    auto toPush = event;
    if (event.noteOn)
    {
        // A new hit first ends the note still held, at the same tick and with the old pitch. A
        // held pitch 7 followed by a hit of pitch 3 at tick 960 gives an off with 7, then an on
        // with 3.
        if (last.held)
        {
            RecordedEvent off;
            off.pad = event.pad;
            off.tick = event.tick;
            off.pitch = last.pitch;
            off.pitched = true;
            pushRecordedRaw (off);
        }
        last = { event.heldByEngine, event.pitch };
    }
    else if (! event.heldByEngine && last.held)
    {
        // The release itself does not carry the pitch of the held note, so it is taken from the
        // stored hit.
        toPush.pitch = last.pitch;
        toPush.pitched = true;
        last.held = false;
    }
    pushRecordedRaw (toPush);
}

int AudioEngine::drainRecordedEvents (std::array<RecordedEvent, 256>& destination) noexcept
{
    // At most 256 events are copied; the rest stay queued for the next call.
    const auto n = juce::jmin (recordedEventQueue.getNumReady(), static_cast<int> (destination.size()));
    int start1, size1, start2, size2;
    recordedEventQueue.prepareToRead (n, start1, size1, start2, size2);
    for (int i = 0; i < size1; ++i)
        destination[(size_t) i] = recordedEvents[(size_t) (start1 + i)];
    for (int i = 0; i < size2; ++i)
        destination[(size_t) (size1 + i)] = recordedEvents[(size_t) (start2 + i)];
    recordedEventQueue.finishedRead (size1 + size2);
    return size1 + size2;
}
} // namespace tulo
