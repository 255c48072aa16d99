/*
 * Merges one block's MIDI from the host and the device ports into position order and turns it into
 * a list of intents for the engine. Each message goes through `routeMessage`, which feeds the
 * monitor, thru and clock sinks and the binding queue, and hands pad notes and note-offs to
 * `routeNote`. What ties a note-off to its note-on is the `held` table, one byte per port, channel
 * and note: below 64 a pad, from 64 an instrument's pad plus 64, 254 a note that played nothing,
 * 255 free. Releases therefore follow what was actually started, even after the route or bank has
 * changed.
 */
#include "midi/MidiClockSink.h"
#include "midi/MidiInputDrain.h"
#include "midi/MidiRouter.h"
#include "midi/MidiThruSink.h"
#include "state/MachineCounts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    constexpr float velocityScale = 1.0f / 127.0f;

    /** The thru bit of a status byte, or 0 for messages never echoed (sysex, active sensing…). */
    std::uint8_t thruBitOf (std::uint8_t status) noexcept
    {
        if (status >= 0x80 && status <= 0x9F)
            return ThruMask::notes;
        if (status >= 0xA0 && status <= 0xEF)
            return ThruMask::controllers;
        // 0xFE and 0xFF fall outside this range, so active sensing and reset are not echoed.
        if (status == 0xF2 || (status >= 0xF8 && status <= 0xFD))
            return ThruMask::realtime;
        return 0;
    }
} // namespace

MidiIntentList MidiRouter::process (const juce::MidiBuffer& hostMidi, int numSamples)
{
    // The returned list points into `intents`, so this reset is what ends the previous list's
    // validity.
    intentCount = 0;
    blockDropped = 0;
    // An empty block leaves before the flags below are taken, so a pending release or reset waits
    // for the next block with samples.
    if (numSamples <= 0)
        return { intents.data(), 0, 0 };

    // Dirty ports come before the reset because they read the table it wipes: with both pending,
    // the instrument note-offs still go out.
    releaseDirtyPorts();
    if (heldResetRequested.exchange (false, std::memory_order_acq_rel))
        held.fill (heldFree);

    // Loaded once, so the whole block is routed by the same tables even if a new snapshot is
    // published meanwhile.
    const auto* routing = live.load (std::memory_order_acquire);
    if (routing == nullptr)
        return { intents.data(), intentCount, blockDropped };

    auto* drain = inputDrain.load (std::memory_order_acquire);
    for (int port = 1; port < midiPorts::numPorts; ++port)
    {
        // The buffers outlive the block; without this clear, last block's messages would be routed
        // again, also when there is no drain.
        mergeBuffers[(size_t) port].clear();
        if (drain != nullptr)
            drain->removeNextBlockOfMessages (port, mergeBuffers[(size_t) port], numSamples);
    }

    // Merge by position; on a tie the lower port goes first, and one source keeps its order.
    // Each source's next position is kept beside it, so a choice reads no event, and a
    // source that stays first runs on without one (a busy port sends runs of events). The
    // positions are widened so that no real one equals the mark of a finished source.
    constexpr auto finished = std::numeric_limits<std::int64_t>::max();
    std::array<juce::MidiBufferIterator, midiPorts::numPorts> next, end;
    std::array<std::int64_t, midiPorts::numPorts> position;
    next[0] = hostMidi.cbegin();
    end[0] = hostMidi.cend();
    for (size_t port = 1; port < next.size(); ++port)
    {
        next[port] = mergeBuffers[port].cbegin();
        end[port] = mergeBuffers[port].cend();
    }
    // An empty source is marked finished here, so its end iterator is never dereferenced.
    for (size_t port = 0; port < next.size(); ++port)
        position[port] = next[port] == end[port] ? finished : (*next[port]).samplePosition;

    auto* thru = thruSink.load (std::memory_order_acquire);
    for (;;)
    {
        size_t chosen = 0;
        for (size_t port = 1; port < position.size(); ++port)
            if (position[port] < position[chosen])
                chosen = port;
        if (position[chosen] == finished)
            break;

        // The chosen source goes on while it stays first: before every lower port, and not
        // after any higher one.
        auto bound = finished;
        // With port 2 chosen at 10, port 1 at 12 and port 3 at 10, the bound is min(12, 10 + 1) =
        // 11: port 2 may send more events at 10, then port 3 gets its turn.
        for (size_t port = 0; port < position.size(); ++port)
            if (port != chosen && position[port] != finished)
                bound = std::min (bound, position[port] + (port < chosen ? 0 : 1));

        // A reference, so the source resumes where it stopped when it is chosen again.
        auto& it = next[chosen];
        const auto stop = end[chosen];
        const auto messagePort = static_cast<int> (chosen);
        for (;;)
        {
            const auto event = *it;
            ++it;
            routeMessage (messagePort, event.data, event.numBytes, event.samplePosition, *routing, numSamples, thru);
            if (it == stop)
            {
                position[chosen] = finished;
                break;
            }
            const std::int64_t following = (*it).samplePosition;
            position[chosen] = following;
            if (following >= bound)
                break;
        }
    }

    return { intents.data(), intentCount, blockDropped };
}

void MidiRouter::releaseDirtyPorts() noexcept
{
    // Takes and clears the bits in one step; a port marked during the loop below is handled in the
    // next block.
    const auto dirty = dirtyPorts.exchange (0, std::memory_order_acq_rel);
    if (dirty == 0)
        return;

    for (int port = 0; port < midiPorts::numPorts; ++port)
    {
        if ((dirty & (1u << port)) == 0)
            continue;
        for (int i = 0; i < heldPerPort; ++i)
        {
            auto& entry = held[(size_t) (port * heldPerPort + i)];
            // Kept, so that the later note-off of a note that played nothing stays silent.
            if (entry == heldConsumed)
                continue;
            // Instruments get their note-off; pads are forgotten, as their device is gone.
            if (entry >= heldInstrument && entry != heldFree)
                pushIntent ({ 0, entry - heldInstrument, 0.0f, false, i % midiPorts::numNumbers });
            entry = heldFree;
        }
    }
}

// When the list is full the new intent is lost and the earlier ones stay. The loss counts both for
// this block and in the running total.
void MidiRouter::pushIntent (const MidiIntent& intent) noexcept
{
    if (intentCount >= maxIntents)
    {
        ++blockDropped;
        intentOverflows.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    intents[(size_t) intentCount++] = intent;
}

std::int64_t MidiRouter::tickAt (int offset) const noexcept
{
    // At 120 bpm and 48000 Hz, offset 12000 adds 12000 / 48000 × 120 / 60 = 0.5 quarter, or 48
    // ticks at 96 per quarter. Without a usable tempo or rate, every offset gets the block's start
    // position.
    auto t = clockState.ppqPosition;
    if (offset > 0 && clockState.bpm > 0.0 && clockState.sampleRate > 0.0)
        t += offset / clockState.sampleRate * clockState.bpm / 60.0;
    return static_cast<std::int64_t> (std::llround (t * clockState.ticksPerQuarter));
}

void MidiRouter::routeMessage (int port, const juce::uint8* bytes, int numBytes, int position, const RoutingSnapshot& routing,
                               int numSamples, MidiThruSink* thru) noexcept
{
    if (numBytes <= 0)
        return;
    const auto status = bytes[0];
    const auto data1 = numBytes > 1 ? bytes[1] : std::uint8_t { 0 };
    const auto data2 = numBytes > 2 ? bytes[2] : std::uint8_t { 0 };

    // Copied before any routing, so the monitor also shows messages that their route ignores.
    if (monitorOn.load (std::memory_order_relaxed) && ! monitorRing.push ({ port, status, data1, data2 }))
        monitorOverflows.fetch_add (1, std::memory_order_relaxed);

    // Positions outside the block are pulled to its first or last sample, so every intent lands
    // inside it.
    const auto offset = std::clamp (position, 0, std::max (numSamples - 1, 0));
    const auto channel = status >= 0xF0 ? 1 : (status & 0x0F) + 1;
    const auto route = routing.route (port, channel);

    // Thru depends only on the route's mask, not on its kind. Longer messages are left out because
    // the sink takes just three bytes.
    if (thru != nullptr && numBytes <= 3)
        if (const auto bit = thruBitOf (status); bit != 0 && (route.thru() & bit) != 0)
            thru->handleThru (offset, status, data1, data2);

    // These reach the clock sink whatever the route's kind, and never get to the pads or bindings.
    if (status >= 0xF8 || status == 0xF2)
    {
        if (auto* clock = clockSink.load (std::memory_order_acquire))
            clock->handleClockMessage (status, data1, data2, offset);
        pushMarker (offset);
        return;
    }

    const auto kind = route.kind();
    const auto type = status & 0xF0;
    // A note-on with velocity 0 is a note-off by MIDI convention.
    const auto isNoteOn = type == 0x90 && data2 > 0;
    const auto isNoteOff = type == 0x80 || (type == 0x90 && data2 == 0);

    bool sounded = false;
    if (isNoteOn || isNoteOff)
    {
        // An instrument note-on goes to the pad's instrument and nowhere else.
        if (isNoteOn && kind == RouteKind::instrument && port < midiPorts::numPorts && data1 < 128 && route.instrumentPad() < numPads)
        {
            const auto pad = route.instrumentPad();
            // Pad 5 is stored as 69, so the note-off finds this pad even if the route names
            // another one by then.
            held[(size_t) (port * heldPerPort + (channel - 1) * midiPorts::numNumbers + data1)] = static_cast<std::uint8_t> (heldInstrument + pad);
            pushIntent ({ offset, pad, data2 * velocityScale, true, data1 });
            return;
        }
        sounded = routeNote (port, channel, kind, isNoteOn, data1, data2, offset, routing);
    }

    // Notes are queued here too, including those that have just triggered a pad.
    if (kind == RouteKind::controlBindings || kind == RouteKind::padTriggerAndControls)
    {
        const BindingMessage message { port, channel, status, data1, data2, offset, tickAt (offset) };
        if (! bindingQueue.push (message))
            bindingOverflows.fetch_add (1, std::memory_order_relaxed);
    }

    if (! sounded)
        pushMarker (offset);
}

// Handles pad notes, every note-off and note-ons that play nothing. A note-on records its outcome
// in `held`; a note-off takes that record and frees it.
bool MidiRouter::routeNote (int port, int channel, RouteKind kind, bool noteOn, std::uint8_t note, std::uint8_t velocity,
                            int offset, const RoutingSnapshot& routing) noexcept
{
    // A note without a slot in the table can still address a pad, but nothing is remembered for
    // its release.
    const auto hasKey = port < midiPorts::numPorts && note < 128;
    auto* entry = hasKey ? &held[(size_t) (port * heldPerPort + (channel - 1) * midiPorts::numNumbers + note)] : nullptr;
    const auto mode = getPadMappingMode();
    const auto bank = getActiveBank();
    const auto padRoute = kind == RouteKind::padTrigger || kind == RouteKind::padTriggerAndControls;

    if (padRoute && noteOn)
    {
        auto pad = padForNote (note, mode, bank);
        // A bound note belongs to its binding: it plays no pad and is recorded as consumed, which
        // silences its note-off as well.
        if (kind == RouteKind::padTriggerAndControls && routing.binding (MessageClass::note, channel, note, port).isPresent())
            pad = -1;

        if (entry != nullptr)
        {
            // The key may still hold an instrument from an earlier route; its note-off must go out
            // before the entry is overwritten, or that note would hang.
            if (*entry >= heldInstrument && *entry != heldFree && *entry != heldConsumed)
                pushIntent ({ offset, *entry - heldInstrument, 0.0f, false, note });
            *entry = pad >= 0 ? static_cast<std::uint8_t> (pad) : heldConsumed;
        }
        if (pad < 0)
            return false;
        // Pad intents carry −1 as their note, while instrument intents carry the real one.
        pushIntent ({ offset, pad, velocity * velocityScale, true, -1 });
        return true;
    }

    if (padRoute)
    {
        // The record wins over the current mapping: a note that started pad 3 releases pad 3 after
        // a bank change.
        if (entry != nullptr && *entry != heldFree)
        {
            const auto was = std::exchange (*entry, heldFree);
            if (was == heldConsumed)
                return false;
            if (was >= heldInstrument)
                pushIntent ({ offset, was - heldInstrument, 0.0f, false, note });
            else
                pushIntent ({ offset, was, velocity * velocityScale, false, -1 });
            return true;
        }
        // With nothing on record, for example after a reset, the release goes to the pad the note
        // addresses now.
        const auto pad = padForNote (note, mode, bank);
        if (pad < 0)
            return false;
        pushIntent ({ offset, pad, velocity * velocityScale, false, -1 });
        return true;
    }

    if (noteOn)
    {
        // An instrument route without a pad, or a route that plays nothing: its note-off stays silent too.
        if (entry != nullptr)
            *entry = heldConsumed;
        return false;
    }

    if (entry == nullptr)
        return false;
    // An instrument note is released here even when its route has since been changed to one that
    // plays nothing.
    const auto was = std::exchange (*entry, heldFree);
    if (was >= heldInstrument && was != heldConsumed && was != heldFree)
    {
        pushIntent ({ offset, was - heldInstrument, 0.0f, false, note });
        return true;
    }
    return false;
}
} // namespace tulo
