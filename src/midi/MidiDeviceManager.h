#pragma once

#include "midi/DeviceMidiCollector.h"
#include "midi/MidiDeviceBackend.h"
#include "midi/MidiInputDrain.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** Gives every MIDI input a port number that stays put for the program's run: slot 0 is the
    host's MIDI, slots 1 to 7 the hardware inputs it opens itself, in the order the devices
    were first seen. A device keeps its slot while unplugged and gets it back when it
    returns; an eighth device finds none and is listed as unusable.

    Each slot has a collector that turns the device threads' messages into sample positions
    of the next audio block; the audio thread drains them without a lock.
    Entries, inputs and the device-list polling belong to the message thread. */
class MidiDeviceManager final : public MidiInputDrain
{
public:
    static constexpr int numSlots = 8;
    static constexpr int hostSlot = 0;
    static constexpr double defaultSampleRate = 44100.0;
    // The framework offers no device-list notification here: the list is polled.
    static constexpr int deviceListPollMs = 500;
    static constexpr const char* hostIdentifier = "tulo.host";
    static constexpr const char* hostName = "Host";

    struct SlotEntry
    {
        juce::String identifier;
        juce::String name;
        std::int32_t slot = 0;
        bool active = false;
    };

    /** Hands one device's messages to its slot; device threads. */
    class SlotInput final : public juce::MidiInputCallback
    {
    public:
        SlotInput (MidiDeviceManager& owner, int slotIndex) : manager (owner), slot (slotIndex) {}

        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override { manager.pushMessage (slot, message); }
        void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

    private:
        MidiDeviceManager& manager;
        const int slot;
    };

    /** Opens devices through the platform's MIDI inputs. */
    MidiDeviceManager();
    explicit MidiDeviceManager (std::unique_ptr<MidiDeviceBackend> backend);
    ~MidiDeviceManager() override;

    /** Syncs once, then follows the device list on the message thread; a later call starts
        the following afresh. */
    void openEnabledDevices();
    /** Matches the slots to the devices present now: gone devices close and report their slot,
        new ones take the lowest free slot, returning ones reopen in theirs. */
    void syncDevices();
    /** Stops following the device list, closes every input and marks every device absent. */
    void closeAll() override;
    bool isFollowingDeviceList() const noexcept { return poller != nullptr; }

    /** Device threads, one at a time for a slot: queues a message for the slot's next block;
        slots outside 0..7 are dropped. A message without a time stamp is placed by its
        arrival. A message longer than `maxMessageBytes`, or one past what a block takes
        (`blockBytes`, a burst while no block drains), is dropped and counted, so that the
        drain never grows the audio thread's buffers. */
    void pushMessage (int slot, const juce::MidiMessage& message);

    /** Any thread: the messages dropped as too long or past a block's room. */
    std::uint32_t getDroppedMessageCount() const noexcept { return droppedMessages.load (std::memory_order_relaxed); }

    /** Sets the rate the collectors place messages at and empties them; a rate that is not
        above 0 changes nothing. Not while a block drains. */
    void setSampleRate (double rate) override;
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    /** Audio thread: moves the slot's messages into the destination, positioned within the
        block. Allocates nothing while the destination has room. */
    void removeNextBlockOfMessages (int slot, juce::MidiBuffer& destination, int numSamples) noexcept override;

    /** The thread that owns the engine while no block drains: drops whatever is pending. */
    void discardPendingInput() override;

    const std::vector<SlotEntry>& getSlotEntries() const noexcept { return entries; }
    const juce::StringArray& getUnusableDevices() const noexcept { return unusableDevices; }
    bool hasOpenInput (int slot) const noexcept;

    /** Called with a slot whose device went away, so that its held notes can be let go. */
    void setSlotChangedCallback (std::function<void (int)> callback) { slotChanged = std::move (callback); }

private:
    class DeviceListPoller final : public juce::Timer
    {
    public:
        explicit DeviceListPoller (MidiDeviceManager& m) : manager (m) {}
        void timerCallback() override { manager.syncDevices(); }

    private:
        MidiDeviceManager& manager;
    };

    /** Counts the bytes towards the slot's next block; false when they do not fit. */
    bool reserveRoom (int slot, int bytes) noexcept;
    SlotEntry* findDeviceEntry (const juce::String& identifier) noexcept;
    int allocateSlot (const juce::String& identifier, const juce::String& name);
    void closeInput (int slot);

    std::vector<SlotEntry> entries;
    std::array<DeviceMidiCollector, numSlots> collectors;
    // Bytes queued in each collector since its last drain, as its destination will hold them.
    std::array<std::atomic<int>, numSlots> queuedBytes {};
    std::atomic<std::uint32_t> droppedMessages { 0 };
    std::array<std::unique_ptr<SlotInput>, numSlots> slotInputs;
    std::array<std::unique_ptr<MidiDeviceBackend::OpenInput>, numSlots> inputs;
    std::atomic<double> sampleRate { defaultSampleRate };
    juce::StringArray unusableDevices;
    std::unique_ptr<DeviceListPoller> poller;
    std::function<void (int)> slotChanged;

    std::unique_ptr<MidiDeviceBackend> backend;
    // Only the discarding thread writes it.
    juce::MidiBuffer discarded;

    JUCE_DECLARE_NON_COPYABLE (MidiDeviceManager)
};
} // namespace tulo
