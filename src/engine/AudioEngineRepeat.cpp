/*
 * Turns held pads into a stream of hits timed to the sample. A slot keeps one pad's velocity,
 * interval and phase: a beat position while the transport plays, a sample countdown while it
 * stands still. buildBlockTriggers turns the slots into one block's trigger list, sorted by
 * offset, and carries their phase on to the next block. startRepeatFromHit and endRepeatForHit
 * then edit that same list, removing entries only from firstUnread on.
 */
#include "engine/AudioEngine.h"

#include "state/BankMultiMode.h"
#include "state/PadManager.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    // Casting a double outside int's range is undefined, so large values are pinned first. NaN
    // fails the range test too and becomes -2000000000, which a jlimit then lifts to its lower
    // bound.
    int truncateToInt (double value) noexcept
    {
        if (! (value > -2.0e9 && value < 2.0e9))
            return value > 0.0 ? 2000000000 : -2000000000;
        return static_cast<int> (value);
    }
} // namespace

// Rounds up to the next grid line; a position on a line stays there. The small tolerance absorbs
// rounding error: 1.0000000001 at interval 0.25 gives 1.0, where a bare ceil would skip to 1.25.
// The interval must not be zero.
double gridCeil (double position, double interval) noexcept
{
    return std::ceil (position / interval - 1.0e-9) * interval;
}

// NaN, infinite, zero and negative rates are all stored as 0, which startRepeatFromHit takes as no
// repeat.
void AudioEngine::setRepeatRate (double quarterNotes) noexcept
{
    repeatInterval.store (std::isfinite (quarterNotes) && quarterNotes > 0.0 ? quarterNotes : 0.0, std::memory_order_relaxed);
}

bool AudioEngine::padHasSound (int pad) const noexcept
{
    if (! validPad (pad))
        return false;

    const auto* mode = padManager.getBankMultiMode (pad / padsPerBank);
    // While a multi mode is active the sample is looked up on the bank's source pad, not the pad
    // itself. With 16 pads per bank, pad 18 and source pad 3, that is 1 * 16 + 3 = 19.
    const auto soundPad = mode != nullptr && mode->getActiveMode() != 0 ? (pad / padsPerBank) * padsPerBank + mode->getSourcePad() : pad;
    if (const auto* parameters = padManager.getPadParametersByIndex (soundPad))
    {
        PadLiveSnapshot::SampleIdText text;
        if (parameters->getLiveSnapshot().readSampleId (text) > 0)
            return true;
    }
    return voiceHost->instruments().hasInstrument (pad) || multiModeSourcePad (pad) >= 0;
}

// The pad's own slot wins over a free one, so a second press reuses it and a pad never fills two.
// Returns -1 when the pad has no slot and none is free (a negative pad marks a free slot).
int AudioEngine::findRepeatSlot (int pad) const noexcept
{
    for (int i = 0; i < (int) repeatSlots.size(); ++i)
        if (repeatSlots[(size_t) i].pad == pad)
            return i;
    for (int i = 0; i < (int) repeatSlots.size(); ++i)
        if (repeatSlots[(size_t) i].pad < 0)
            return i;
    return -1;
}

void AudioEngine::freeRepeatSlots (int pad) noexcept
{
    for (auto& slot : repeatSlots)
        if (slot.pad == pad)
            slot = {};
}

void AudioEngine::stopRepeatSlots (int pad) noexcept
{
    // A press lifted before its first hit fired (both drained in one block) still sounds
    // once, as a tap does with note repeat off.
    for (const auto& slot : repeatSlots)
        if (slot.pad == pad && slot.firePending)
            triggerPadVoice (pad, slot.velocity, 0.0f, 0, false);
    // Must come after the loop, since freeing a slot wipes its firePending.
    freeRepeatSlots (pad);
}

void AudioEngine::freeAllRepeatSlots() noexcept
{
    repeatSlots.fill ({});
}

void AudioEngine::startRepeatSlot (const PadCommand& command, const TransportSnapshot& transport) noexcept
{
    if (! validPad (command.pad) || ! (command.repeatInterval > 0.0))
        return;

    const auto index = findRepeatSlot (command.pad);
    if (index < 0)
    {
        // Every slot busy: the press plays once, as a trigger would.
        triggerPadVoice (command.pad, command.velocity, 0.0f, 0, false);
        if (isRecordArmed() && transport.playing)
        {
            auto event = buildRecordedHit (command.pad, command.velocity);
            event.tick = recordTickAt (0, transport.positionQuarterNotes, transport.bpm, 0.0);
            pushRecordedEvent (event);
        }
        return;
    }

    auto& slot = repeatSlots[(size_t) index];
    slot.pad = command.pad;
    slot.velocity = command.velocity;
    slot.interval = command.repeatInterval;
    slot.synced = transport.playing;
    // With the transport stopped, the first hit falls at the start of the next block built. While
    // it plays, the hit waits for the grid: a press at 1.1 with interval 0.25 first sounds at
    // 1.25.
    slot.firePending = ! transport.playing;
    slot.samplesUntilNext = 0.0;
    if (transport.playing)
        slot.nextBeat = gridCeil (transport.positionQuarterNotes, slot.interval);
}

void AudioEngine::buildBlockTriggers (const TransportState& transport, int n, double rate) noexcept
{
    blockTriggerCount = 0;
    if (n < 1 || rate <= 0.0)
        return;

    const auto capacity = static_cast<int> (blockTriggers.size());
    const auto append = [this, capacity] (const RepeatSlot& slot, int offset)
    {
        if (blockTriggerCount < capacity)
            blockTriggers[(size_t) blockTriggerCount++] = { slot.pad, slot.velocity, offset };
    };

    for (auto& slot : repeatSlots)
    {
        if (slot.pad < 0)
            continue;
        if (! (slot.interval > 0.0) || ! padHasSound (slot.pad))
        {
            slot = {};
            continue;
        }

        const auto tempo = transport.bpm;
        // The transport started under a held pad: the grid takes over from the sample countdown,
        // and a hit still pending is dropped in favour of the next grid line.
        if (transport.playing && ! slot.synced)
        {
            slot.synced = true;
            slot.firePending = false;
            slot.nextBeat = gridCeil (transport.ppqPosition, slot.interval);
        }
        else if (! transport.playing && slot.synced)
        {
            slot.synced = false;
            slot.firePending = false;
            // After a stop the next hit comes one full step into this block. At 120 bpm, 48000 Hz
            // and interval 0.25 that is 0.5 * 0.25 * 48000 = 6000 samples.
            slot.samplesUntilNext = tempo > 0.0 ? 60.0 / tempo * slot.interval * rate : 0.0;
        }

        if (! (tempo > 0.0))
            continue;

        if (slot.synced)
        {
            const auto perSample = tempo / (rate * 60.0);
            const auto position = transport.ppqPosition;
            const auto end = position + n * perSample;
            // A beat up to one interval late is still played, clamped to offset 0; anything
            // further off is placed on the grid again. Looping from 4.0 back to 0.0 leaves
            // nextBeat near 4.0, far past the block's end, and without this the pad would stay
            // silent until then.
            if (position - slot.interval > slot.nextBeat || slot.nextBeat > end + slot.interval)
                slot.nextBeat = gridCeil (position, slot.interval); // the transport jumped
            while (slot.nextBeat < end && blockTriggerCount < capacity)
            {
                append (slot, juce::jlimit (0, n - 1, truncateToInt ((slot.nextBeat - position) / perSample)));
                slot.nextBeat += slot.interval;
            }
        }
        else
        {
            // At least one sample per step, so the loop below always moves forward.
            const auto step = juce::jmax (60.0 / tempo * slot.interval * rate, 1.0);
            if (slot.firePending)
            {
                slot.firePending = false;
                slot.samplesUntilNext = 0.0;
            }
            auto m = slot.samplesUntilNext;
            while (m < n && blockTriggerCount < capacity)
            {
                append (slot, juce::jlimit (0, n - 1, truncateToInt (m)));
                m += step;
            }
            // Carries the remaining distance into the next block: a step of 6000 in blocks of 512
            // leaves 5488, and eleven blocks after the hit 368, the next hit's offset. If the list
            // filled up early, the backlog is held to one step.
            slot.samplesUntilNext = juce::jmax (-step, m - n);
        }
    }

    // Slots append one after another, so hits of different pads are not yet in time order.
    sortTriggers (0);
}

void AudioEngine::sortTriggers (int from) noexcept
{
    // At most 64 entries, nearly sorted: an insertion sort, stable and allocation-free.
    for (int i = juce::jmax (from, 0) + 1; i < blockTriggerCount; ++i)
    {
        const auto entry = blockTriggers[(size_t) i];
        auto j = i;
        // Stopping at from keeps new entries out of the part already read; the strict comparison
        // leaves equal offsets in their order.
        while (j > from && blockTriggers[(size_t) j - 1].offset > entry.offset)
        {
            blockTriggers[(size_t) j] = blockTriggers[(size_t) j - 1];
            --j;
        }
        blockTriggers[(size_t) j] = entry;
    }
}

void AudioEngine::removeUnreadTriggers (int pad, int firstUnread) noexcept
{
    auto write = juce::jmax (0, firstUnread);
    for (int read = write; read < blockTriggerCount; ++read)
        if (blockTriggers[(size_t) read].pad != pad)
            blockTriggers[(size_t) write++] = blockTriggers[(size_t) read];
    // With firstUnread past the end, write starts beyond the count, and without jmin the list
    // would grow over stale entries.
    blockTriggerCount = juce::jmin (blockTriggerCount, write);
}

// Returns true once a slot has taken the hit over; on false neither slots nor list have changed,
// so the caller still has a plain hit to deal with.
bool AudioEngine::startRepeatFromHit (int pad, float velocity, int offset, const TransportState& transport, int n,
                                      double rate, int firstUnread) noexcept
{
    const auto interval = getRepeatRate();
    const auto tempo = transport.bpm;
    if (! (interval > 0.0) || ! validPad (pad) || ! (tempo > 0.0) || rate <= 0.0 || n < 1)
        return false;
    if (! padHasSound (pad))
        return false;

    const auto index = findRepeatSlot (pad);
    if (index < 0)
        return false;

    freeRepeatSlots (pad);
    // Drops hits the pad's earlier phase had left in this block, which would otherwise sound
    // alongside the new ones.
    removeUnreadTriggers (pad, firstUnread);
    auto& slot = repeatSlots[(size_t) index];
    slot = {};
    slot.pad = pad;
    slot.velocity = velocity;
    slot.interval = interval;

    const auto capacity = static_cast<int> (blockTriggers.size());
    const auto press = juce::jlimit (0, n - 1, offset);
    if (transport.playing)
    {
        slot.synced = true;
        const auto perSample = tempo / (rate * 60.0);
        const auto position = transport.ppqPosition;
        slot.nextBeat = gridCeil (position + press * perSample, interval);
        while (slot.nextBeat < position + n * perSample && blockTriggerCount < capacity)
        {
            // The lower bound is the press itself, because gridCeil's tolerance and the truncation
            // can land a sample early.
            const auto at = juce::jlimit (press, n - 1, truncateToInt ((slot.nextBeat - position) / perSample));
            blockTriggers[(size_t) blockTriggerCount++] = { pad, velocity, at };
            slot.nextBeat += interval;
        }
    }
    else
    {
        slot.synced = false;
        const auto step = juce::jmax (60.0 / tempo * interval * rate, 1.0);
        // Without a running grid the first hit is the press itself, and later ones count from it.
        auto m = static_cast<double> (press);
        while (m < n && blockTriggerCount < capacity)
        {
            blockTriggers[(size_t) blockTriggerCount++] = { pad, velocity, truncateToInt (m) };
            m += step;
        }
        slot.samplesUntilNext = juce::jmax (-step, m - n);
    }

    sortTriggers (firstUnread);
    return true;
}

// Freeing the slot stops later blocks, and the removal takes back hits already listed for this
// one. Unlike stopRepeatSlots, it fires no pending hit.
void AudioEngine::endRepeatForHit (int pad, int firstUnread) noexcept
{
    freeRepeatSlots (pad);
    removeUnreadTriggers (pad, firstUnread);
}
} // namespace tulo
