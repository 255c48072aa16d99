/*
 * Drains the router's queued controller messages on each timer tick and turns them into changes of
 * registered controls. A message is offered to MIDI learn, then matched to a binding, whose mode
 * decides how the raw number becomes a control value. What has to outlive a message is kept per
 * slot in `states`, and slots with a running deadline are also listed in `pending`. That list is
 * swept at the start of a tick, before new messages are read. Changes made through a binding go
 * through `markHeld`, which keeps soft takeover from interrupting a movement in progress.
 */
#include "midi/BindingEngine.h"

#include "midi/MidiLearnSink.h"

#include <cmath>

namespace tulo
{
namespace
{
    std::function<double()> defaultClock()
    {
        return []
        { return juce::Time::getMillisecondCounterHiRes(); };
    }

    /** The encoder step of a 7-bit value, 0 for none. */
    int relativeStep (int v, std::uint8_t encoding) noexcept
    {
        // One step down arrives as 127, 65 or 63 depending on the encoding: 127 - 128, magnitude 1
        // with the 0x40 bit set, and 63 - 64. An unknown encoding leaves the switch and gives 0,
        // which the caller treats as no movement.
        switch (static_cast<RelativeEncoding> (encoding))
        {
            case RelativeEncoding::twosComplement:
                if (v >= 1 && v <= 63)
                    return v;
                return v >= 65 ? v - 128 : 0;
            case RelativeEncoding::signMagnitude:
            {
                const auto magnitude = v & 0x3F;
                return (v & 0x40) != 0 ? -magnitude : magnitude;
            }
            case RelativeEncoding::binaryOffset: return v - 64;
        }
        return 0;
    }

    BindingMode modeOf (const BindingEntry& entry) noexcept
    {
        // The mode is a stored byte, so it is range-checked before the cast. A mode numbered above
        // `trigger` would be read as `absolute7Bit`.
        return entry.mode <= static_cast<std::uint8_t> (BindingMode::trigger) ? static_cast<BindingMode> (entry.mode)
                                                                              : BindingMode::absolute7Bit;
    }
} // namespace

BindingEngine::BindingEngine (MidiRouter& routerToUse, ControlRegistry& registryToUse)
    : router (routerToUse), registry (registryToUse), clock (defaultClock())
{
    // A controller's slots get their state on first use; this keeps a busy surface from
    // rehashing while it plays.
    states.reserve (1024);
    pending.reserve (1024);
}

BindingEngine::~BindingEngine()
{
    // Stop here, because the base class is destroyed after the members that the callback uses.
    stopTimer();
}

void BindingEngine::setClock (std::function<double()> milliseconds)
{
    clock = milliseconds ? std::move (milliseconds) : defaultClock();
}

void BindingEngine::timerCallback()
{
    // Expiry comes first, so messages of this tick don't see a hold or a waiting high half whose
    // time has run out.
    processPending();
    const auto count = router.popBindingMessages (buffer.data(), messagesPerTick);
    for (int i = 0; i < count; ++i)
        handleMessage (buffer[(size_t) i]);
    handledCount += static_cast<std::uint64_t> (count);
    if (onMessagesHandled)
        onMessagesHandled();
}

void BindingEngine::processPending()
{
    if (pending.empty())
        return;

    const auto t = now();
    size_t kept = 0;
    // Compacts the list in place: `kept` never passes the read position, so no unread key is
    // overwritten.
    for (const auto key : pending)
    {
        const auto found = states.find (key);
        if (found == states.end())
            continue;
        auto& state = found->second;
        if (state.msbPending && t >= state.msbDeadline)
            state.msbPending = false;
        auto keep = false;
        if (state.hold)
        {
            // Once the hold runs out the pickup is forgotten too, so a soft-takeover fader has to
            // meet the control's value again after 250 ms without an applied change.
            if (t < state.holdDeadline)
                keep = true;
            else
                state.hold = state.pickedUp = state.sideKnown = false;
        }
        // Two deadlines share one list entry, which stays until both are done. Clearing `queued`
        // then lets `queueKey` list the slot again.
        keep = keep || state.msbPending;
        if (keep)
            pending[kept++] = key;
        else
            state.queued = false;
    }
    pending.resize (kept);
}

void BindingEngine::queueKey (std::uint64_t key, BindingState& state)
{
    // `queued` mirrors membership in `pending`, so a slot is listed once however often its
    // deadlines are renewed.
    if (state.queued)
        return;
    state.queued = true;
    pending.push_back (key);
}

void BindingEngine::markHeld (std::uint64_t key, BindingState& state)
{
    // Each applied change restarts the 250 ms, so a movement with shorter gaps stays in control
    // throughout.
    state.hold = true;
    state.holdDeadline = now() + holdTimeMs;
    queueKey (key, state);
}

void BindingEngine::handleMessage (const BindingMessage& m)
{
    const auto high = m.status & 0xF0;
    MessageClass messageClass;
    // Stays 0 for program change, channel pressure and pitch bend, which therefore have one slot
    // per channel and port.
    int number = 0;
    switch (high)
    {
        case 0x80:
        case 0x90:
            messageClass = MessageClass::note;
            number = m.data1;
            break;
        case 0xB0:
            messageClass = MessageClass::controlChange;
            number = m.data1;
            break;
        case 0xC0: messageClass = MessageClass::programChange; break;
        case 0xD0: messageClass = MessageClass::channelPressure; break;
        case 0xE0: messageClass = MessageClass::pitchBend; break;
        default: return;
    }
    // Checked before the values are used for the binding lookup and the slot key.
    if (m.port < 0 || m.port >= midiPorts::numPorts || m.channel < 1 || m.channel > midiPorts::numChannels
        || number >= midiPorts::numNumbers)
        return;

    const auto isNote = messageClass == MessageClass::note;
    // A note-on with velocity 0 is a release by MIDI convention.
    const auto noteOn = high == 0x90 && m.data2 > 0;
    if (learnSink != nullptr)
    {
        LearnMessage learn;
        learn.port = m.port;
        learn.messageClass = static_cast<std::uint8_t> (messageClass);
        learn.channel = m.channel;
        learn.number = number;
        learn.isNoteOn = noteOn;
        learn.value = messageClass == MessageClass::controlChange ? m.data2 : -1;
        // Learn comes before the lookup, so it also sees messages that have no binding. One it
        // takes changes no control.
        if (learnSink->handleLearnMessage (learn))
            return;
    }

    const auto entry = router.snapshot().binding (messageClass, m.channel, number, m.port);
    if (! entry.isPresent())
        return;
    const auto* control = registry.controlForId (entry.handle);
    if (control == nullptr)
        return;

    const auto key = static_cast<std::uint64_t> (bindingKey (messageClass, m.channel, number, m.port));
    // Creates a default state on first use. References into an unordered_map survive rehashing, so
    // this one stays valid if further slots are added.
    auto& state = states[key];

    int raw = m.data2;
    int rawMax = 127;
    if (messageClass == MessageClass::programChange || messageClass == MessageClass::channelPressure)
        raw = m.data1;
    else if (messageClass == MessageClass::pitchBend)
    {
        // Pitch bend sends its low seven bits first: data1 0 and data2 64 give 8192, the centre.
        raw = m.data2 * 128 + m.data1;
        rawMax = 16383;
    }

    const auto mode = modeOf (entry);
    const auto valueMode = mode == BindingMode::absolute7Bit || mode == BindingMode::absolute14Bit || mode == BindingMode::relative;
    // Letting go of a key is no new value; without this check a note-on of velocity 0 would send
    // the control to the end of its range.
    if (valueMode && isNote && ! noteOn)
        return;

    const auto invert = (entry.flags & BindingEntry::invert) != 0;
    const auto pressed = isNote ? noteOn : raw != 0;

    switch (mode)
    {
        case BindingMode::absolute14Bit:
            // Only control change splits a value into two messages. Pitch bend already has all 14
            // bits in `raw` and goes straight to `applyValue`.
            if (messageClass == MessageClass::controlChange)
            {
                if ((entry.flags & BindingEntry::isLsbHalf) != 0)
                {
                    handleLsb (m, raw);
                    return;
                }
                // The high half moves the control at once; a low half that follows in time
                // refines it.
                state.msbPending = true;
                state.msb = static_cast<std::uint8_t> (raw & 0x7F);
                // If no low half comes before this deadline, `processPending` drops the wait and
                // the coarse value stands.
                state.msbDeadline = now() + holdTimeMs;
                queueKey (key, state);
            }
            applyValue (entry, key, state, *control, control->valueFromMidi (raw, rawMax, invert));
            return;

        case BindingMode::absolute7Bit:
            applyValue (entry, key, state, *control, control->valueFromMidi (raw, rawMax, invert));
            return;

        case BindingMode::relative:
        {
            auto step = relativeStep (raw & 0x7F, entry.encoding);
            if (step == 0 || ! control->setValue || ! control->getValue)
                return;
            const auto range = control->maxValue - control->minValue;
            // One encoder step moves a stepped control to its next position, so 5 steps over 0 to
            // 1 give 0.25. A continuous control moves by 1/127 of its range.
            const auto unit = control->steps > 1 ? range / static_cast<float> (control->steps - 1) : range / 127.0f;
            if (invert)
                step = -step;
            const auto current = control->getValue();
            markHeld (key, state);
            control->setValue (juce::jlimit (control->minValue, control->maxValue, current + static_cast<float> (step) * unit));
            return;
        }

        case BindingMode::toggle:
        {
            if (! pressed)
                return;
            // The control's own value decides where there is a getter, so a change made elsewhere
            // is respected: at 0.3 in a range of 0 to 1 it counts as off and the press turns it
            // on. Without a getter the remembered state is used.
            const auto previous = control->getValue ? control->getValue() > (control->minValue + control->maxValue) * 0.5f
                                                    : state.toggle;
            state.toggle = ! previous;
            if (! control->setValue)
                return;
            markHeld (key, state);
            const auto value = state.toggle ? control->maxValue : control->minValue;
            const auto handle = entry.handle;
            control->setValue (value);
            if (onValueApplied)
                onValueApplied (handle, value);
            return;
        }

        case BindingMode::momentary:
            if (! control->setValue)
                return;
            markHeld (key, state);
            // Press and release both write, so the control stays up just as long as the key is
            // down.
            control->setValue (pressed ? control->pressValue (raw, rawMax) : control->minValue);
            return;

        case BindingMode::trigger:
            // Acts on the press; a release writes the minimum for controls with `resetOnRelease`
            // and otherwise does nothing.
            if (pressed)
            {
                if (! control->setValue)
                    return;
                markHeld (key, state);
                control->setValue (control->pressValue (raw, rawMax));
            }
            else if (control->resetOnRelease && control->setValue)
            {
                markHeld (key, state);
                control->setValue (control->minValue);
            }
            return;
    }
}

void BindingEngine::handleLsb (const BindingMessage& m, int raw)
{
    const auto number = static_cast<int> (m.data1);
    // A low half is numbered 32 above its high half, so controller 39 completes controller 7.
    // Numbers below 32 have no partner.
    if (number < 32)
        return;
    const auto highKey = static_cast<std::uint64_t> (bindingKey (MessageClass::controlChange, m.channel, number - 32, m.port));
    const auto found = states.find (highKey);
    // A low half with no high half waiting is dropped, as it says nothing about the coarse
    // position.
    if (found == states.end() || ! found->second.msbPending)
        return;
    auto& highState = found->second;
    const auto highEntry = router.snapshot().binding (MessageClass::controlChange, m.channel, number - 32, m.port);
    // Cleared before the checks below, so a high half is combined at most once even if the binding
    // no longer fits.
    highState.msbPending = false;
    if (! highEntry.isPresent() || modeOf (highEntry) != BindingMode::absolute14Bit
        || (highEntry.flags & BindingEntry::isLsbHalf) != 0)
        return;
    const auto* control = registry.controlForId (highEntry.handle);
    if (control == nullptr)
        return;
    // High 64 and low 0 give 8192, about 0.5 of the range; 127 and 127 give 16383, exactly 1.0.
    const auto combined = std::min (highState.msb * 128 + (raw & 0x7F), 16383);
    auto n = static_cast<float> (combined) / 16383.0f;
    if ((highEntry.flags & BindingEntry::invert) != 0)
        n = 1.0f - n;
    // Uses the high half's slot and state, so both halves share one pickup and one hold.
    applyValue (highEntry, highKey, highState, *control, control->fromNormalisedValue (n));
}

// Sets an absolute value, subject to soft takeover: the fader is ignored until it meets or crosses
// the control's value. With the control at 0.6, a fader at 0.2 records that the control is above,
// 0.5 is still below it and is ignored, and 0.7 crosses and takes over. A control without a getter
// is set at once.
void BindingEngine::applyValue (const BindingEntry& entry, std::uint64_t key, BindingState& state,
                                const ControlDescriptor& control, float value)
{
    if (! control.setValue)
        return;

    if ((entry.flags & BindingEntry::softTakeover) != 0 && control.getValue && ! state.pickedUp && ! state.hold)
    {
        const auto current = control.getValue();
        // Comparisons with NaN are false, which could pass for a crossing below.
        if (std::isnan (current) || std::isnan (value))
            return;
        if (! state.sideKnown)
        {
            // The first movement only tells on which side of the control the fader stands.
            state.sideKnown = true;
            state.wasAbove = current > value;
            if (value != current)
                return;
            state.pickedUp = true;
        }
        else if (value == current)
            state.pickedUp = true;
        else if ((current > value) == state.wasAbove)
            return;
        else
            state.pickedUp = true;
    }

    // Reached for applied values only, so ignored fader movements do not start or extend a hold.
    markHeld (key, state);
    const auto handle = entry.handle;
    control.setValue (value);
    if (onValueApplied)
        onValueApplied (handle, value);
}
} // namespace tulo
