/*
 * Keeps the routing and binding tables in snapshots that are replaced whole. applyMappingChanges
 * copies the current one, edits the copy and gives it to publish, which swaps the live pointer and
 * retires the previous snapshot; collectRetiredSnapshots later hands back those that have waited
 * long enough. Resets of held and thru notes are requested, not carried out here, except that
 * prepare clears the held table itself. The owned snapshot is replaced outside retireLock, so
 * calls that change mappings must not overlap.
 */
#include "midi/MidiRouter.h"

#include "engine/HighResolutionClock.h"
#include "midi/MidiClockSink.h"
#include "midi/MidiInputDrain.h"
#include "midi/MidiThruSink.h"
#include "state/MachineCounts.h"

#include <algorithm>

namespace tulo
{
namespace
{
    bool validPort (int port) noexcept { return port >= 0 && port < midiPorts::numPorts; }
} // namespace

MidiRouter::MidiRouter()
{
    held.fill (heldFree);
    // An empty snapshot goes live at once, so the live pointer is set before the first mapping
    // arrives; with no previous one, nothing is retired.
    publish (std::make_unique<RoutingSnapshot>());
}

MidiRouter::~MidiRouter()
{
    live.store (nullptr, std::memory_order_release);
    const juce::ScopedLock lock (retireLock);
    retired.clear();
}

void MidiRouter::prepare (double sampleRate, int)
{
    if (auto* drain = inputDrain.load (std::memory_order_acquire); drain != nullptr && sampleRate > 0.0)
        drain->setSampleRate (sampleRate);

    // The drain hands over at most this much a block, whatever its length, the longest
    // sysex included.
    for (auto& buffer : mergeBuffers)
    {
        buffer.clear();
        buffer.ensureSize ((size_t) MidiInputDrain::destinationBytes);
    }

    // No block runs during prepare, so the table is cleared here rather than by request.
    held.fill (heldFree);
    // The fill has already done what a waiting request asks for.
    heldResetRequested.store (false, std::memory_order_relaxed);
}

int MidiRouter::padForNote (int note, PadMappingMode mode, int bank) noexcept
{
    // Note 38 is offset 2: pad 2 in absolute mode, but padsPerBank + 2 in bank 1.
    const auto n = note - 36;
    if (n < 0)
        return -1;
    if (mode == PadMappingMode::absolute)
        return n < numPads ? n : -1;
    return n < padsPerBank ? std::clamp (bank, 0, numBanks - 1) * padsPerBank + n : -1;
}

bool MidiRouter::setPadMapping (PadMappingMode mode, int bank) noexcept
{
    if (bank < 0 || bank >= numBanks)
        return false;
    mappingMode.store (static_cast<std::int32_t> (mode), std::memory_order_relaxed);
    activeBank.store (bank, std::memory_order_relaxed);
    return true;
}

void MidiRouter::markPortDirty (int port) noexcept
{
    if (validPort (port))
        dirtyPorts.fetch_or (1u << port, std::memory_order_acq_rel);
}

void MidiRouter::handleSlotChanged (int slot)
{
    if (! validPort (slot))
        return;
    markPortDirty (slot);
    // A sink such as MidiOutputPort marks thru notes by channel and note without the input port,
    // so this ends the echoes of other ports too.
    requestThruReset();
}

void MidiRouter::resetHeldNotes() noexcept
{
    heldResetRequested.store (true, std::memory_order_release);
}

void MidiRouter::closeAllInputs()
{
    if (auto* drain = inputDrain.load (std::memory_order_acquire))
        drain->closeAll();
    resetHeldNotes();
}

void MidiRouter::setThruSink (MidiThruSink* sink)
{
    // The outgoing sink is asked to end its thru notes, since later note-offs go to the new one.
    // It must still exist here; setting the same sink again requests nothing.
    if (auto* previous = thruSink.exchange (sink, std::memory_order_acq_rel); previous != nullptr && previous != sink)
        previous->requestThruReset();
}

void MidiRouter::requestThruReset()
{
    if (auto* sink = thruSink.load (std::memory_order_acquire))
        sink->requestThruReset();
}

void MidiRouter::setRenderEpoch (const RenderCounters* epoch)
{
    const juce::ScopedLock lock (retireLock);
    renderEpoch = epoch;
}

//==============================================================================
bool MidiRouter::isValidBindingAddress (int messageClass, int channel, int number, int port) noexcept
{
    if (messageClass < 0 || messageClass >= midiPorts::numMessageClasses || ! validPort (port))
        return false;
    if (channel < 1 || channel > midiPorts::numChannels)
        return false;
    // For classes other than note and control change the number is not checked, and any value
    // passes.
    const auto perNumber = messageClass == static_cast<int> (MessageClass::note)
                           || messageClass == static_cast<int> (MessageClass::controlChange);
    return ! perNumber || (number >= 0 && number < midiPorts::numNumbers);
}

bool MidiRouter::applyMappingChanges (const MappingChangeSet& changes)
{
    auto next = std::make_unique<RoutingSnapshot> (*owned);
    bool applied = false, skipped = false;

    // Resets run before edits, so one change set can empty a port and fill it again; the other
    // order would wipe the new entries.
    for (const auto port : changes.routeResets)
    {
        if (! validPort (port))
        {
            skipped = true;
            continue;
        }
        std::fill_n (next->routes.begin() + port * midiPorts::numChannels, midiPorts::numChannels, RouteEntry {});
        applied = true;
    }

    for (const auto port : changes.bindingResets)
    {
        if (! validPort (port))
        {
            skipped = true;
            continue;
        }
        std::fill_n (next->bindings.begin() + port * RoutingSnapshot::bindingsPerPort, RoutingSnapshot::bindingsPerPort, BindingEntry {});
        applied = true;
    }

    for (const auto& edit : changes.routeEdits)
    {
        next->routes[(size_t) RoutingSnapshot::routeIndex (edit.port, edit.channel)] = RouteEntry::make (edit.kind, edit.instrumentPad, edit.thru);
        applied = true;
    }

    for (const auto& edit : changes.bindingEdits)
    {
        if (! isValidBindingAddress (edit.messageClass, edit.channel, edit.number, edit.port))
        {
            // A bad address costs only its own entry: a valid port reset with a binding edit on
            // channel 0 still publishes the reset, but the call returns false.
            skipped = true;
            continue;
        }
        next->bindings[(size_t) bindingKey (static_cast<MessageClass> (edit.messageClass), edit.channel, edit.number, edit.port)] = edit.entry;
        applied = true;
    }

    // The whole set goes live with one pointer swap; a set that changed nothing publishes nothing.
    if (applied)
    {
        publish (std::move (next));
        if (changes.touchesRoutes())
            requestThruReset();
    }
    return ! skipped;
}

bool MidiRouter::setBinding (MessageClass messageClass, int channel, int number, BindingEntry entry, int port)
{
    MappingChangeSet changes;
    changes.bindingEdits.push_back ({ port, static_cast<std::uint8_t> (messageClass), channel, number, entry });
    return applyMappingChanges (changes);
}

bool MidiRouter::clearBinding (MessageClass messageClass, int channel, int number, int port)
{
    return setBinding (messageClass, channel, number, {}, port);
}

void MidiRouter::publish (std::unique_ptr<RoutingSnapshot> next)
{
    // The index has to be complete before the store below, as readers may use the snapshot from
    // then on.
    next->rebuildIndex();
    auto previous = std::exchange (owned, std::move (next));
    live.store (owned.get(), std::memory_order_release);
    if (previous == nullptr)
        return;

    const juce::ScopedLock lock (retireLock);
    // A render already begun may still read the previous snapshot. With 10 started and 9 finished
    // the mark is 10, so the snapshot waits until 10 have finished; without counters the mark is 0
    // and the deadline alone decides.
    const auto mark = renderEpoch != nullptr ? renderEpoch->rendersStarted.load (std::memory_order_acquire) : 0;
    retired.push_back ({ std::move (previous), static_cast<double> (util::highResolutionTicks()) + retireDelayMs, mark });
}

std::vector<std::unique_ptr<RoutingSnapshot>> MidiRouter::collectRetiredSnapshots (double nowMs)
{
    // Freed snapshots leave in the returned vector, so their memory is released by the caller and
    // not while the lock is held.
    std::vector<std::unique_ptr<RoutingSnapshot>> freed;
    const juce::ScopedLock lock (retireLock);
    const auto finished = renderEpoch != nullptr ? renderEpoch->rendersFinished.load (std::memory_order_acquire) : 0;

    auto keep = retired.begin();
    for (auto& entry : retired)
    {
        if (nowMs < entry.deadlineMs || finished < entry.epochMark)
            *keep++ = std::move (entry);
        else
            freed.push_back (std::move (entry.snapshot));
    }
    retired.erase (keep, retired.end());
    return freed;
}

int MidiRouter::getRetiredCount() const
{
    const juce::ScopedLock lock (retireLock);
    return static_cast<int> (retired.size());
}

int MidiRouter::popBindingMessages (BindingMessage* out, int maxMessages) noexcept
{
    return bindingQueue.pop (out, std::min (maxMessages, bindingQueueSize));
}
} // namespace tulo
