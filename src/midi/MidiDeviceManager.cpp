/*
 * Maps MIDI inputs to fixed slots and carries their messages to the audio thread. On the message
 * thread a timer repeats syncDevices, which compares the backend's list with the entries and opens
 * or closes inputs. Device threads enter through pushMessage, which reserves room in the slot's
 * byte count before queuing in its collector; the audio thread resets that count and drains the
 * collector. Entries are not removed when a device goes, which is what keeps its slot for it.
 */
#include "midi/MidiDeviceManager.h"

#include "midi/SystemMidiDeviceBackend.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
MidiDeviceManager::MidiDeviceManager() : MidiDeviceManager (std::make_unique<SystemMidiDeviceBackend>())
{
}

MidiDeviceManager::MidiDeviceManager (std::unique_ptr<MidiDeviceBackend> deviceBackend) : backend (std::move (deviceBackend))
{
    jassert (backend != nullptr);
    // The callbacks are made once and live as long as the manager, since the backend needs each to
    // outlive the input opened with it.
    for (int slot = 0; slot < numSlots; ++slot)
        slotInputs[(size_t) slot] = std::make_unique<SlotInput> (*this, slot);

    for (auto& collector : collectors)
        collector.reset (defaultSampleRate);

    // One entry per slot at most, so adding one does not reallocate and pointers to entries stay
    // valid.
    entries.reserve (numSlots);
    entries.push_back ({ hostIdentifier, hostName, hostSlot, true });
}

MidiDeviceManager::~MidiDeviceManager()
{
    closeAll();
}

void MidiDeviceManager::openEnabledDevices()
{
    JUCE_ASSERT_MESSAGE_THREAD
    syncDevices();
    // Replacing the poller destroys the earlier one, which stops its timer, so two do not run side
    // by side.
    poller = std::make_unique<DeviceListPoller> (*this);
    poller->startTimer (deviceListPollMs);
}

void MidiDeviceManager::syncDevices()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto available = backend->listInputs();
    const auto isPresent = [&available] (const juce::String& identifier)
    {
        for (const auto& device : available)
            if (device.identifier == identifier)
                return true;
        return false;
    };

    // Departed devices are handled first. Only entries still active count, so a device that stays
    // away is reported once, not at each poll.
    for (auto& entry : entries)
    {
        if (entry.slot == hostSlot || ! entry.active || isPresent (entry.identifier))
            continue;
        entry.active = false;
        closeInput (entry.slot);
        // Called after the input is closed, so the receiver lets go of notes when that input
        // delivers no more.
        if (slotChanged)
            slotChanged (entry.slot);
    }

    for (const auto& device : available)
    {
        // The host's identifier is not a device's, whatever a platform lists.
        if (device.identifier.isEmpty() || device.identifier == hostIdentifier)
            continue;

        auto* entry = findDeviceEntry (device.identifier);
        if (entry == nullptr)
        {
            // Slots are not freed, so once all seven are taken a further new device fails here at
            // every sync; the list takes its identifier once.
            if (allocateSlot (device.identifier, device.name) < 0)
            {
                unusableDevices.addIfNotAlreadyThere (device.identifier);
                continue;
            }
            // allocateSlot appends, so the new entry is the last one.
            entry = &entries.back();
        }

        // Refreshed at each sync, because a device is known by its identifier and its display name
        // may change.
        entry->name = device.name;
        entry->active = true;

        auto& input = inputs[(size_t) entry->slot];
        if (input == nullptr)
        {
            // A device that will not open keeps its slot; a later sync tries again.
            input = backend->openInput (device.identifier, *slotInputs[(size_t) entry->slot]);
            if (input != nullptr)
                input->start();
        }
    }
}

void MidiDeviceManager::closeAll()
{
    // The poller goes first, as a later tick would open the inputs again. Entries keep their
    // slots, so a following sync reopens each device in its old one; slotChanged is not called
    // here.
    poller.reset();
    for (int slot = 1; slot < numSlots; ++slot)
        closeInput (slot);
    for (auto& entry : entries)
        if (entry.slot != hostSlot)
            entry.active = false;
}

void MidiDeviceManager::pushMessage (int slot, const juce::MidiMessage& message)
{
    if (slot < 0 || slot >= numSlots)
        return;

    const auto size = message.getRawDataSize();
    // Room is reserved before the push, so the count covers a message by the time a drain can find
    // it.
    if (size > maxMessageBytes || ! reserveRoom (slot, storedSize (size)))
    {
        droppedMessages.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    // The collector places messages by their time stamp in seconds; an unstamped one would
    // land a whole uptime in the past.
    const auto stamp = message.getTimeStamp() > 0.0 ? message.getTimeStamp() : juce::Time::getMillisecondCounterHiRes() * 0.001;
    if (! collectors[(size_t) slot].push (message.getRawData(), size, stamp))
        droppedMessages.fetch_add (1, std::memory_order_relaxed);
}

bool MidiDeviceManager::reserveRoom (int slot, int bytes) noexcept
{
    // The audio thread may zero the count between the load and the exchange. A failed exchange
    // reloads current, so the limit is checked again on the fresh value and the sum stored does
    // not pass blockBytes.
    auto& queued = queuedBytes[(size_t) slot];
    auto current = queued.load (std::memory_order_relaxed);
    do
    {
        if (current + bytes > blockBytes)
            return false;
    } while (! queued.compare_exchange_weak (current, current + bytes, std::memory_order_relaxed));
    return true;
}

void MidiDeviceManager::setSampleRate (double rate)
{
    // Written as a negated comparison so that NaN is turned away too; infinity falls to the second
    // test.
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return;

    sampleRate.store (rate, std::memory_order_relaxed);
    for (auto& collector : collectors)
        collector.reset (rate);
    // The reset emptied the collectors, so their byte counts start again from zero as well.
    for (auto& queued : queuedBytes)
        queued.store (0, std::memory_order_relaxed);
}

void MidiDeviceManager::removeNextBlockOfMessages (int slot, juce::MidiBuffer& destination, int numSamples) noexcept
{
    if (slot < 0 || slot >= numSlots || numSamples <= 0)
        return;
    // Zeroed before the drain: what a device adds meanwhile may come out now and still be
    // counted for the next block, so one drain holds two blocks' worth at most.
    queuedBytes[(size_t) slot].store (0, std::memory_order_relaxed);
    collectors[(size_t) slot].removeNextBlockOfMessages (destination, numSamples);
}

void MidiDeviceManager::discardPendingInput()
{
    // Draining also restarts each collector's clock, so the next block is not measured from
    // before the pause.
    for (size_t slot = 0; slot < collectors.size(); ++slot)
    {
        // The host's slot is drained along with the device slots.
        queuedBytes[slot].store (0, std::memory_order_relaxed);
        collectors[slot].removeNextBlockOfMessages (discarded, 1);
        discarded.clear();
    }
}

bool MidiDeviceManager::hasOpenInput (int slot) const noexcept
{
    // Tells more than an entry's active flag, which is also set for a present device that would
    // not open. False for the host slot, which has no input of its own.
    return slot >= 0 && slot < numSlots && inputs[(size_t) slot] != nullptr;
}

MidiDeviceManager::SlotEntry* MidiDeviceManager::findDeviceEntry (const juce::String& identifier) noexcept
{
    // Inactive entries match too, which is how a returning device finds its old slot.
    for (auto& entry : entries)
        if (entry.slot != hostSlot && entry.identifier == identifier)
            return &entry;
    return nullptr;
}

int MidiDeviceManager::allocateSlot (const juce::String& identifier, const juce::String& name)
{
    // Starts above the host's slot and takes the lowest free number; -1 when none is left.
    for (int slot = 1; slot < numSlots; ++slot)
    {
        const auto taken = std::any_of (entries.begin(), entries.end(), [slot] (const SlotEntry& e)
                                        { return e.slot == slot; });
        if (! taken)
        {
            entries.push_back ({ identifier, name, slot, true });
            return slot;
        }
    }
    return -1;
}

void MidiDeviceManager::closeInput (int slot)
{
    auto& input = inputs[(size_t) slot];
    if (input == nullptr)
        return;
    // Stopped before it is destroyed. The empty pointer left behind is what makes syncDevices try
    // to open the slot's device again.
    input->stop();
    input.reset();
}
} // namespace tulo
