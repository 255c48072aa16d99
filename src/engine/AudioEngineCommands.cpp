/*
 * Turns pad presses, lifts, repeats, cuts and region changes into commands in a queue, which
 * drainPadCommands empties at the start of a block and applies to the voices. Callers check pad
 * and values before queueing, so the audio side runs commands without checking again. A press can
 * instead be captured by an installed hook, and its lift then goes to the matching release hook.
 * Hits and releases not marked direct are also recorded while recording is armed and the transport
 * plays.
 */
#include "engine/AudioEngine.h"

#include "engine/FifoSlots.h"
#include "engine/midi/PadNoteSink.h"

#include <cmath>

namespace tulo
{
namespace
{
    // A velocity or pitch that is not a number would reach the voices as NaN: such a call
    // is bad input and is dropped like a pad outside the range.
    bool usable (float value) noexcept { return std::isfinite (value); }
} // namespace

// A full queue loses the command and counts it. The result matters to stopAllRepeats, which has a
// second way through; queue ignores it.
bool AudioEngine::pushPadCommand (const PadCommand& command) noexcept
{
    const auto queued = pushToFifo (padCommandQueue, padCommands, command);
    if (! queued)
        droppedPadCommands.fetch_add (1, std::memory_order_relaxed);
    return queued;
}

void AudioEngine::queue (PadCommandKind kind, int pad, float velocity, float pitch, bool direct)
{
    PadCommand command;
    command.kind = kind;
    command.pad = pad;
    command.velocity = juce::jlimit (0.0f, 1.0f, velocity);
    command.pitch = pitch;
    command.direct = direct;
    pushPadCommand (command);
}

void AudioEngine::triggerPad (int pad, float velocity)
{
    if (validPad (pad) && usable (velocity))
        queue (PadCommandKind::trigger, pad, velocity);
}

void AudioEngine::releasePad (int pad)
{
    if (validPad (pad))
        queue (PadCommandKind::release, pad);
}

// The direct mark makes drainPadCommands play the hit without recording it.
void AudioEngine::triggerPadDirect (int pad, float velocity, float pitch)
{
    if (validPad (pad) && usable (velocity) && usable (pitch))
        queue (PadCommandKind::trigger, pad, velocity, pitch, true);
}

void AudioEngine::releasePadDirect (int pad)
{
    if (validPad (pad))
        queue (PadCommandKind::release, pad, 0.0f, 0.0f, true);
}

// A hook that answers true takes the press: nothing is counted or played, and padCaptured
// remembers it so that liftPad goes to the release hook.
void AudioEngine::pressPad (int pad, float velocity)
{
    if (validPad (pad) && padCaptureHook && padCaptureHook (pad))
    {
        padCaptured[(size_t) pad] = true;
        return;
    }
    padDown (pad, velocity);
}

void AudioEngine::padDown (int pad, float velocity)
{
    if (! validPad (pad) || ! usable (velocity))
        return;

    padStarts[(size_t) pad].fetch_add (1, std::memory_order_relaxed);
    padHits[(size_t) pad].fetch_add (1, std::memory_order_relaxed);
    // Set to 1, not added to, so a second press without a lift between them still needs only one
    // lift.
    padHeldCount[(size_t) pad].store (1, std::memory_order_relaxed);
    lastTriggeredPad.store (pad, std::memory_order_relaxed);
    triggerSequence.fetch_add (1, std::memory_order_relaxed);

    // With a repeat rate set, the held pad repeats until its lift instead of playing once.
    const auto interval = getRepeatRate();
    // Remembered per pad, because the rate may be changed or switched off before the lift.
    pressRepeats[(size_t) pad] = interval > 0.0;
    if (interval > 0.0)
        queueRepeatStart (pad, velocity, interval);
    else
        triggerPad (pad, velocity);
}

void AudioEngine::padUp (int pad)
{
    if (validPad (pad))
    {
        auto& held = padHeldCount[(size_t) pad];
        auto current = held.load (std::memory_order_relaxed);
        // Lowers the count without passing 0: a lift takes 1 to 0, and a surplus lift leaves 0. A
        // failed exchange reloads current and tries again.
        while (current > 0 && ! held.compare_exchange_weak (current, current - 1, std::memory_order_relaxed))
        {
        }
    }
    endPress (pad);
}

void AudioEngine::endPress (int pad)
{
    // The repeat the press started ends with it, even when the rate was switched off while
    // the pad was held.
    auto repeating = getRepeatRate() > 0.0;
    if (validPad (pad))
    {
        repeating = repeating || pressRepeats[(size_t) pad];
        pressRepeats[(size_t) pad] = false;
    }
    // Queued ahead of the release, and the queue keeps that order, so no repeat can strike again
    // after the pad is let go.
    if (repeating)
        stopRepeat (pad);
    releasePad (pad);
}

void AudioEngine::liftPad (int pad)
{
    if (validPad (pad))
    {
        if (padCaptured[(size_t) pad])
        {
            padCaptured[(size_t) pad] = false;
            if (capturedReleaseHook)
                capturedReleaseHook (pad);
            return;
        }
    }
    padUp (pad);
}

void AudioEngine::startRepeat (int pad, float velocity, int ticks)
{
    // 960 ticks make an interval of 1.0, so 240 ticks give 0.25. Zero or negative ticks are
    // dropped.
    if (validPad (pad) && ticks > 0 && usable (velocity))
        queueRepeatStart (pad, velocity, ticks / 960.0);
}

// Does not check the pad itself; padDown and startRepeat do so before calling.
void AudioEngine::queueRepeatStart (int pad, float velocity, double interval)
{
    PadCommand command;
    command.kind = PadCommandKind::repeatStart;
    command.pad = pad;
    command.velocity = juce::jlimit (0.0f, 1.0f, velocity);
    command.repeatInterval = interval;
    pushPadCommand (command);
}

void AudioEngine::stopRepeat (int pad)
{
    if (validPad (pad))
        queue (PadCommandKind::repeatStop, pad);
}

void AudioEngine::stopAllRepeats()
{
    PadCommand command;
    command.kind = PadCommandKind::repeatAllOff;
    // With the queue full, the flag carries the request, and drainPadCommands frees the slots
    // after its commands.
    if (! pushPadCommand (command))
        clearRepeatsPending.store (true);
}

void AudioEngine::cutPadFromEditor (int pad)
{
    if (validPad (pad))
        queue (PadCommandKind::cut, pad);
}

void AudioEngine::setPlayingRegion (int pad, float start, float end, float loop)
{
    if (! validPad (pad) || ! usable (start) || ! usable (end) || ! usable (loop))
        return;

    PadCommand command;
    command.kind = PadCommandKind::setRegion;
    command.pad = pad;
    command.regionStart = start;
    command.regionEnd = end;
    command.regionLoop = loop;
    pushPadCommand (command);
}

juce::int64 AudioEngine::editorPlayhead (int pad)
{
    return validPad (pad) ? voiceHost->newestPlayPosition (pad) : -1;
}

// Installs or removes an owner's hooks; passing neither hook means removal. The cached pair is
// refreshed last, so handBackFacePads still calls the outgoing release hook for pads that owner
// captured.
void AudioEngine::setPadActivityCallbacks (const void* owner, std::function<bool (int)> captureHook, std::function<void (int)> releaseHook)
{
    if (captureHook || releaseHook)
    {
        // Asked before install, after which the hooks are held in any case.
        const auto takesOver = padActivityHooks.isHeld();
        padActivityHooks.install (owner, { std::move (captureHook), std::move (releaseHook) });
        if (takesOver)
            handBackFacePads();
    }
    else
    {
        // An owner that did not hold the hooks only drops out of line.
        if (! padActivityHooks.remove (owner) && padActivityHooks.isHeld())
            return;
        handBackFacePads();
    }
    padCaptureHook = padActivityHooks.current().capture;
    capturedReleaseHook = padActivityHooks.current().release;
}

void AudioEngine::handBackFacePads()
{
    // Drop what waits for the outgoing hooks and give back every pad they had.
    midiPadCapture.store (false, std::memory_order_relaxed);
    padActivityQueue.finishedRead (padActivityQueue.getNumReady());
    for (int pad = 0; pad < numPads; ++pad)
    {
        if (padCaptured[(size_t) pad] && capturedReleaseHook)
            capturedReleaseHook (pad);
        // Uses endPress, not padUp, so the held count is left alone.
        if (pressedViaQueue[(size_t) pad])
            endPress (pad);
        padCaptured[(size_t) pad] = false;
        pressedViaQueue[(size_t) pad] = false;
    }
}

//==============================================================================
void AudioEngine::drainPadCommands (const TransportSnapshot& transport) noexcept
{
    // A stop of every voice asked for on the message thread lands here, at offset 0.
    if (stopAllVoicesRequested.exchange (false, std::memory_order_acq_rel))
        applyStopAllVoices();

    // Taken once: commands pushed while this block drains wait for the next one.
    const auto ready = padCommandQueue.getNumReady();
    int start1, size1, start2, size2;
    padCommandQueue.prepareToRead (ready, start1, size1, start2, size2);
    const auto offline = isOfflineRendering();
    const auto recording = isRecordArmed() && transport.playing;
    // Commands carry no time of their own, so everything drained in one block is recorded at the
    // tick of its offset 0.
    const auto tick = recording ? recordTickAt (0, transport.positionQuarterNotes, transport.bpm, 0.0) : 0;

    // A const local shared by both halves of the ring. The switch passes offset 0 to voices, which
    // puts queued hits at the start of the block.
    const auto run = [this, recording, tick, &transport] (const PadCommand& command)
    {
        switch (command.kind)
        {
            case PadCommandKind::trigger:
                triggerPadVoice (command.pad, command.velocity, command.pitch, 0, command.direct);
                if (recording && ! command.direct)
                {
                    auto event = buildRecordedHit (command.pad, command.velocity);
                    event.tick = tick;
                    pushRecordedEvent (event);
                }
                break;
            case PadCommandKind::release:
                releasePadVoices (command.pad, 0);
                if (recording && ! command.direct)
                {
                    RecordedEvent event;
                    event.pad = command.pad;
                    event.tick = tick;
                    pushRecordedEvent (event);
                }
                break;
            case PadCommandKind::cut:
                cutPad (command.pad);
                break;
            case PadCommandKind::setRegion:
                voiceHost->updatePadRange (command.pad, command.regionStart, command.regionEnd, command.regionLoop);
                break;
            case PadCommandKind::repeatStart:
                startRepeatSlot (command, transport);
                break;
            case PadCommandKind::repeatStop:
                stopRepeatSlots (command.pad);
                break;
            case PadCommandKind::repeatAllOff:
                freeAllRepeatSlots();
                break;
        }
    };

    // Offline, the commands are consumed but not run, so they do not pile up and sound later. With
    // five ready and three slots before the end of the ring, size1 is 3 and size2 is 2.
    if (! offline)
    {
        for (int i = 0; i < size1; ++i)
            run (padCommands[(size_t) (start1 + i)]);
        for (int i = 0; i < size2; ++i)
            run (padCommands[(size_t) (start2 + i)]);
    }

    // Comes after the loops, since it gives the slots back to the writer.
    padCommandQueue.finishedRead (size1 + size2);
    // Last, so that repeats started by commands in this same drain are freed too.
    if (clearRepeatsPending.exchange (false))
        freeAllRepeatSlots();
}

// Reaches sampled voices, a hosted instrument and the note sink alike, whichever of them the pad
// is sounding through.
void AudioEngine::cutPad (int pad) noexcept
{
    voiceHost->releasePad (pad);
    voiceHost->instruments().silencePad (pad);
    notifySink (0, pad, 0.0f, false, 0.0f);
}

void AudioEngine::notifySink (int offset, int pad, float velocity, bool noteOn, float pitch) noexcept
{
    if (padNoteSink != nullptr && ! isOfflineRendering())
        padNoteSink->padNote ({ offset, pad, velocity, noteOn, pitch });
}
} // namespace tulo
