#pragma once

#include "engine/RenderCounters.h"
#include "engine/midi/MidiIntentSource.h"
#include "midi/MappingChangeSet.h"
#include "midi/RoutingSnapshot.h"
#include "midi/SpscRing.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace tulo
{
class MidiClockSink;
class MidiInputDrain;
class MidiThruSink;

/** A controller message queued for the binding engine. */
struct BindingMessage
{
    std::int32_t port = 0;
    std::int32_t channel = 1; // 1 for system messages
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::int32_t sampleOffset = 0;
    std::int64_t tick = 0; // musical position at the clock's ticks per quarter
};

/** A copy of one routed message for the MIDI monitor. */
struct MonitorEvent
{
    std::int32_t port = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

/** The single entry point of MIDI input. Once per engine block it merges the host's MIDI
    with the device slots' messages and routes each through the port's and channel's route:
    pad and instrument intents for the engine, thru echoes, real-time messages for the clock
    sink and controller messages for the binding engine.

    The route and binding tables live in one immutable snapshot that the message thread
    replaces whole; old ones are retired until no block can still read them. */
class MidiRouter : public MidiIntentSource
{
public:
    static constexpr int maxIntents = 512;
    static constexpr int bindingQueueSize = 512;
    static constexpr int monitorQueueSize = 256;
    static constexpr double retireDelayMs = 4000.0;

    enum class PadMappingMode : std::int32_t
    {
        bankRelative = 0,
        absolute = 1
    };

    MidiRouter();
    ~MidiRouter() override;

    /** Audio thread, after `setClock`. The intents stay valid until the next call. */
    MidiIntentList process (const juce::MidiBuffer& hostMidi, int numSamples) override;
    /** Audio thread, before `process`. */
    void setClock (const MidiClockState& clock) override { clockState = clock; }

    /** While no block runs (the processor's prepare): restarts the device collectors at the
        engine's rate, reserves the merge buffers and forgets every held note. */
    void prepare (double sampleRate, int blockSize);

    /** False and no change for a bank outside 0..3. */
    bool setPadMapping (PadMappingMode mode, int bank) noexcept;
    PadMappingMode getPadMappingMode() const noexcept { return static_cast<PadMappingMode> (mappingMode.load (std::memory_order_relaxed)); }
    int getActiveBank() const noexcept { return activeBank.load (std::memory_order_relaxed); }
    /** The pad a note addresses under a mapping, or −1. */
    static int padForNote (int note, PadMappingMode mode, int bank) noexcept;

    /** Any thread: the next block releases the port's held instrument notes and forgets its
        pads. Ports outside 0..7 are ignored. */
    void markPortDirty (int port) noexcept;
    /** Any thread: a device slot changed; its port is marked dirty and thru is reset. */
    void handleSlotChanged (int slot);
    /** Any thread: the next block forgets every held note before it routes, sending nothing. */
    void resetHeldNotes() noexcept;
    /** Message thread: closes every device input and asks the next block to forget held notes. */
    void closeAllInputs();

    /** Before audio runs, or on the message thread while the old device is still alive. */
    void setInputDrain (MidiInputDrain* drain) noexcept { inputDrain.store (drain, std::memory_order_release); }
    void setThruSink (MidiThruSink* sink);
    void setClockSink (MidiClockSink* sink) noexcept { clockSink.store (sink, std::memory_order_release); }
    void setRenderEpoch (const RenderCounters* epoch);

    /** Message thread: copies the tables, applies the set and publishes the copy when any
        record took effect. False when any record was invalid (the valid ones still apply). */
    bool applyMappingChanges (const MappingChangeSet& changes);
    bool setBinding (MessageClass messageClass, int channel, int number, BindingEntry entry, int port);
    bool clearBinding (MessageClass messageClass, int channel, int number, int port);
    static bool isValidBindingAddress (int messageClass, int channel, int number, int port) noexcept;

    /** Message thread: the tables as last published. */
    const RoutingSnapshot& snapshot() const noexcept { return *owned; }

    /** Message thread (the binding engine's timer): up to 512 waiting messages, oldest first. */
    int popBindingMessages (BindingMessage* out, int maxMessages = bindingQueueSize) noexcept;
    /** Message thread (the activity view). */
    void setMonitorEnabled (bool enabled) noexcept { monitorOn.store (enabled, std::memory_order_relaxed); }
    int popMonitorEvents (MonitorEvent* out, int maxEvents) noexcept { return monitorRing.pop (out, maxEvents); }
    /** Message thread: one monitor at a time reads the ring; false while another holds it. */
    bool claimMonitor() noexcept
    {
        bool expected = false;
        return monitorClaimed.compare_exchange_strong (expected, true);
    }
    /** Only by the monitor whose claim succeeded. */
    void releaseMonitor() noexcept { monitorClaimed.store (false); }

    /** Message thread (the 100 ms housekeeping): the retired snapshots no block can still
        read, for the caller to delete once the lock is released. */
    std::vector<std::unique_ptr<RoutingSnapshot>> collectRetiredSnapshots (double nowMs);
    int getRetiredCount() const;

    int getIntentOverflows() const noexcept { return intentOverflows.load (std::memory_order_relaxed); }
    int getBindingOverflows() const noexcept { return bindingOverflows.load (std::memory_order_relaxed); }
    int getMonitorOverflows() const noexcept { return monitorOverflows.load (std::memory_order_relaxed); }

private:
    struct Retired
    {
        std::unique_ptr<RoutingSnapshot> snapshot;
        double deadlineMs = 0.0;
        std::uint64_t epochMark = 0;
    };

    static constexpr std::uint8_t heldFree = 255;
    static constexpr std::uint8_t heldConsumed = 254;
    static constexpr std::uint8_t heldInstrument = 64;
    static constexpr int heldPerPort = midiPorts::numChannels * midiPorts::numNumbers;

    void publish (std::unique_ptr<RoutingSnapshot> next);
    void requestThruReset();

    void releaseDirtyPorts() noexcept;
    void routeMessage (int port, const juce::uint8* bytes, int numBytes, int position, const RoutingSnapshot& routing,
                       int numSamples, MidiThruSink* thru) noexcept;
    /** True when it pushed a trigger or a release that sounds, so no marker is due. */
    bool routeNote (int port, int channel, RouteKind kind, bool noteOn, std::uint8_t note, std::uint8_t velocity, int offset,
                    const RoutingSnapshot& routing) noexcept;
    void pushIntent (const MidiIntent& intent) noexcept;
    void pushMarker (int offset) noexcept { pushIntent ({ offset, -1, 0.0f, false, -1 }); }
    std::int64_t tickAt (int offset) const noexcept;

    std::atomic<MidiInputDrain*> inputDrain { nullptr };
    std::atomic<const RoutingSnapshot*> live { nullptr };
    std::unique_ptr<RoutingSnapshot> owned;

    juce::CriticalSection retireLock;
    std::vector<Retired> retired;
    const RenderCounters* renderEpoch = nullptr;

    std::array<MidiIntent, maxIntents> intents {};
    int intentCount = 0;
    int blockDropped = 0;
    std::atomic<std::int32_t> intentOverflows { 0 };

    std::atomic<bool> monitorOn { false };
    std::atomic<bool> monitorClaimed { false };
    SpscRing<MonitorEvent, monitorQueueSize> monitorRing;
    std::atomic<std::int32_t> monitorOverflows { 0 };

    SpscRing<BindingMessage, bindingQueueSize> bindingQueue;
    std::atomic<std::int32_t> bindingOverflows { 0 };

    std::array<juce::MidiBuffer, midiPorts::numPorts> mergeBuffers; // index 0 unused: the host's MIDI is an argument

    MidiClockState clockState;
    std::atomic<MidiClockSink*> clockSink { nullptr };
    std::atomic<MidiThruSink*> thruSink { nullptr };

    std::atomic<std::int32_t> mappingMode { static_cast<std::int32_t> (PadMappingMode::absolute) };
    std::atomic<std::int32_t> activeBank { 0 };

    std::array<std::uint8_t, midiPorts::numPorts * heldPerPort> held {};
    std::atomic<std::uint32_t> dirtyPorts { 0 };
    std::atomic<bool> heldResetRequested { false };

    static_assert (std::atomic<const RoutingSnapshot*>::is_always_lock_free);
    static_assert (std::atomic<std::int32_t>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRouter)
};
} // namespace tulo
