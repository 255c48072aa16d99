#pragma once

#include "midi/ControlRegistry.h"
#include "midi/MidiRouter.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace tulo
{
class MidiLearnSink;

/** How a relative binding reads an encoder's step from a 7-bit value. */
enum class RelativeEncoding : std::uint8_t
{
    twosComplement = 0,
    signMagnitude = 1,
    binaryOffset = 2
};

/** What the engine remembers of one binding slot between messages. */
struct BindingState
{
    bool pickedUp = false;
    bool sideKnown = false;
    bool wasAbove = false;
    bool hold = false;
    double holdDeadline = 0.0;
    bool toggle = false;
    bool msbPending = false;
    std::uint8_t msb = 0;
    double msbDeadline = 0.0;
    bool queued = false;
};

/** Turns the controller messages the router queued into control changes: every tick it
    offers each message to MIDI learn, looks up its binding and sets the bound control by the
    binding's mode. Message thread only. */
class BindingEngine final : private juce::Timer
{
public:
    static constexpr int messagesPerTick = MidiRouter::bindingQueueSize;
    static constexpr double holdTimeMs = 250.0;
    static constexpr int tickIntervalMs = 16;

    BindingEngine (MidiRouter& router, ControlRegistry& registry);
    ~BindingEngine() override;

    /** Milliseconds; an empty function restores the high-resolution counter. */
    void setClock (std::function<double()> milliseconds);

    void start() { startTimer (tickIntervalMs); }
    void stop() { stopTimer(); }

    /** One tick: expire holds and unpaired high bytes, then handle up to 512 messages. */
    void timerCallback() override;

    /** The messages handled since construction. */
    std::uint64_t getHandledCount() const noexcept { return handledCount; }

    MidiLearnSink* learnSink = nullptr;
    /** After an absolute or toggle change: the control's handle and the value set. */
    std::function<void (ControlAddressId, float)> onValueApplied;
    /** At the end of every tick, also when no message came. */
    std::function<void()> onMessagesHandled;

private:
    void processPending();
    void handleMessage (const BindingMessage& message);
    void handleLsb (const BindingMessage& message, int raw);
    void applyValue (const BindingEntry& entry, std::uint64_t key, BindingState& state, const ControlDescriptor& control,
                     float value);
    void markHeld (std::uint64_t key, BindingState& state);
    void queueKey (std::uint64_t key, BindingState& state);
    double now() const { return clock(); }

    MidiRouter& router;
    ControlRegistry& registry;
    std::function<double()> clock;
    std::unordered_map<std::uint64_t, BindingState> states;
    std::array<BindingMessage, messagesPerTick> buffer {};
    std::vector<std::uint64_t> pending;
    std::uint64_t handledCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BindingEngine)
};
} // namespace tulo
