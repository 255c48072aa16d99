/*
 * Two stages share one message budget: the first compares the lights that are wanted with those
 * recorded as lit, the second compares each control's current value with the one last sent or
 * remembered. The timer runs both through runPass, while a change of backlight mode or light value
 * runs the light stage alone with a fresh budget. Whatever does not fit stays different from its
 * record, so a later pass finds it again and no queue is needed. The value cache joins the stages:
 * incoming and sent values are written to it, and switching a light off erases the entry of its
 * control.
 */
#include "midi/MidiFeedbackPort.h"

#include "midi/MidiOutputPort.h"
#include "midi/MidiRouter.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    bool isButtonLike (ControlKind kind) noexcept
    {
        return kind == ControlKind::trigger || kind == ControlKind::momentary || kind == ControlKind::toggle;
    }

    std::uint8_t byte (int value) noexcept { return static_cast<std::uint8_t> (juce::jlimit (0, 127, value)); }
} // namespace

// The device test ignores spaces and case, so "APC mini" and "apcmini" both match. The colour is
// trimmed and lower-cased, and a name that is neither red nor yellow takes the last value of its
// row: "Red" gives 5 on a device named "APC mini mk2" and 3 on one named "APC mini", and "blue"
// gives 21 and 1.
std::uint8_t apcLedVelocity (const juce::String& deviceName, const juce::String& colourName)
{
    const auto device = deviceName.removeCharacters (" ").toLowerCase();
    if (! device.contains ("apcmini"))
        return 127;

    const auto colour = colourName.trim().toLowerCase();
    const auto name = deviceName.toLowerCase();
    if (name.contains ("mk2") || name.contains ("mkii"))
        return colour == "red" ? 5 : colour == "yellow" ? 13
                                                        : 21;
    return colour == "red" ? 3 : colour == "yellow" ? 5
                                                    : 1;
}

MidiFeedbackPort::MidiFeedbackPort (MidiRouter& r, ControlRegistry& c, MidiOutputPort& p) : router (r), registry (c), port (p)
{
    // Room reserved once lets an ordinary pass fill both vectors without allocating, since clear()
    // keeps their capacity.
    changed.reserve (256);
    scratch.reserve (16);
    startTimer (passIntervalMs);
}

// The timer has to stop before the members go, because its callback uses all of them.
MidiFeedbackPort::~MidiFeedbackPort() { stopTimer(); }

// Switching off leaves nothing wanted, so the reconcile turns lights off. It handles up to 11 here
// and leaves the rest to the timer passes.
void MidiFeedbackPort::setBacklightMode (bool on)
{
    if (on == backlight)
        return;
    backlight = on;
    auto budget = budgetPerPass;
    reconcileLights (router.snapshot(), budget);
}

void MidiFeedbackPort::setLightValue (std::uint8_t value)
{
    if (value == lightValue)
        return;
    lightValue = value;
    // With the record empty every wanted light counts as unsent and goes out with the new value.
    // The note reservations are dropped along with it and made again one by one as the lights are
    // accepted.
    lit.clear();
    port.clearReservedNotes();
    auto budget = budgetPerPass;
    reconcileLights (router.snapshot(), budget);
}

// Storing the value as if it had been sent makes the exact comparison in runPass skip it, until
// the control reads back something different.
void MidiFeedbackPort::rememberValue (ControlAddressId handle, float value) { valueCache[handle] = value; }

//==============================================================================
void MidiFeedbackPort::reconcileLights (const RoutingSnapshot& snapshot, int& budget)
{
    // The wanted set is rebuilt from the snapshot on every call, so an unbound control or a
    // backlight that is off shows up simply as a missing key.
    wanted.clear();
    if (backlight)
        for (const auto& [handle, addresses] : snapshot.targetIndex)
        {
            const auto* descriptor = registry.controlForId (handle);
            if (descriptor == nullptr || ! isButtonLike (descriptor->kind))
                continue;
            for (const auto& address : addresses)
            {
                const auto messageClass = static_cast<MessageClass> (address.messageClass);
                if (messageClass != MessageClass::note && messageClass != MessageClass::controlChange)
                    continue;
                const auto& entry = snapshot.binding (messageClass, address.channel, address.number, address.port);
                // The low half of a 14-bit pair belongs to the controller number of its high half
                // and gets no light of its own.
                if (! entry.isPresent() || (entry.flags & BindingEntry::isLsbHalf) != 0)
                    continue;
                wanted[bindingKey (messageClass, address.channel, address.number, address.port)] = { address, handle };
            }
        }

    // Lights go on before stale ones go off, and both loops draw on the caller's budget; runPass
    // spends what remains on values.
    for (const auto& [key, light] : wanted)
    {
        if (budget <= 0)
            break;
        if (lit.count (key) > 0)
            continue;
        const auto& a = light.address;
        const auto isNote = static_cast<MessageClass> (a.messageClass) == MessageClass::note;
        // Channels count from 1 here and from 0 in the status byte: a note on channel 3 gives
        // 0x92, a controller on channel 3 gives 0xb2.
        const auto status = static_cast<std::uint8_t> ((isNote ? 0x90 : 0xb0) | (a.channel - 1));
        // Only notes carry the light value itself. A controller light is plainly on or off, so a
        // light value of 5 is sent as 127 and 0 stays 0.
        const auto value = isNote ? lightValue : (lightValue == 0 ? 0 : 127);
        const auto accepted = port.sendNow (status, byte (a.number), value);
        --budget;
        ++sentCount;
        // Recorded even when the port did not accept the message, otherwise the same light would
        // use up budget again on every pass.
        lit[key] = light;
        // Only a light that went out holds its note back from the pads: where nothing is
        // delivered (the plug-in) the pad notes must still reach the host.
        if (isNote && accepted)
            port.reserveNote (a.channel, a.number);
    }

    for (auto it = lit.begin(); it != lit.end() && budget > 0;)
    {
        if (wanted.count (it->first) > 0)
        {
            ++it;
            continue;
        }
        const auto& a = it->second.address;
        const auto isNote = static_cast<MessageClass> (a.messageClass) == MessageClass::note;
        // A note-on with velocity 0 counts as a note-off in MIDI, so one form of message switches
        // off both kinds of light.
        port.sendNow (static_cast<std::uint8_t> ((isNote ? 0x90 : 0xb0) | (a.channel - 1)), byte (a.number), 0);
        --budget;
        ++sentCount;
        // Without a cached value the control counts as changed. A toggle that leaves backlight
        // mode thus has its real state sent again, in this same pass if budget remains.
        valueCache.erase (it->second.handle);
        if (isNote)
            port.releaseReservedNote (a.channel, a.number);
        it = lit.erase (it);
    }
}

// Builds the messages without sending them or touching the cache, so runPass can measure a control
// before it decides to serve it, and can count those it puts off.
void MidiFeedbackPort::messagesFor (const RoutingSnapshot& snapshot, const Changed& entry, std::vector<Message>& out) const
{
    out.clear();
    const auto& d = *entry.descriptor;
    const auto x = entry.value;

    for (const auto& a : *entry.addresses)
    {
        const auto messageClass = static_cast<MessageClass> (a.messageClass);
        const auto& binding = snapshot.binding (messageClass, a.channel, a.number, a.port);
        if (! binding.isPresent())
            continue;
        const auto c = static_cast<std::uint8_t> (a.channel - 1);
        const auto number = byte (a.number);

        if (d.kind == ControlKind::toggle)
        {
            // The comparison is strict: with a range of 0 to 1, exactly 0.5 is off. The binding's
            // mode is not consulted for toggles.
            const auto on = x > (d.minValue + d.maxValue) * 0.5f;
            const std::uint8_t full = on ? 127 : 0;
            switch (messageClass)
            {
                case MessageClass::note:
                    out.push_back ({ static_cast<std::uint8_t> (0x90 | c), number, on ? lightValue : std::uint8_t { 0 } });
                    break;
                case MessageClass::controlChange:
                    out.push_back ({ static_cast<std::uint8_t> (0xb0 | c), number, on && lightValue != 0 ? std::uint8_t { 127 } : std::uint8_t { 0 } });
                    break;
                case MessageClass::programChange:
                    out.push_back ({ static_cast<std::uint8_t> (0xc0 | c), full, 0 });
                    break;
                case MessageClass::channelPressure:
                    out.push_back ({ static_cast<std::uint8_t> (0xd0 | c), full, 0 });
                    break;
                case MessageClass::pitchBend:
                    // Both data bytes at 127 make 16383, the top of the bend range; both at 0 make
                    // its bottom.
                    out.push_back ({ static_cast<std::uint8_t> (0xe0 | c), full, full });
                    break;
            }
            continue;
        }

        const auto mode = binding.mode;
        const auto fourteenBit = mode == static_cast<std::uint8_t> (BindingMode::absolute14Bit);
        // Raw mode values above trigger are treated as 7-bit too. A mode that is neither 7-bit nor
        // 14-bit produces no message.
        const auto sevenBit = mode == static_cast<std::uint8_t> (BindingMode::absolute7Bit) || mode > static_cast<std::uint8_t> (BindingMode::trigger);
        if (! fourteenBit && ! sevenBit)
            continue;

        auto n = d.toNormalisedValue (x);
        if ((binding.flags & BindingEntry::invert) != 0)
            n = 1.0f - n;
        // Rounds to the nearest step and clamps: a normalised 0.3 gives 38 of 127 and 4915 of
        // 16383.
        const auto v = [n] (int max)
        { return juce::jlimit (0, max, static_cast<int> (std::lround (n * static_cast<float> (max)))); };

        switch (messageClass)
        {
            case MessageClass::note:
                out.push_back ({ static_cast<std::uint8_t> (0x90 | c), number, byte (v (127)) });
                break;
            case MessageClass::controlChange:
                if (! fourteenBit)
                {
                    out.push_back ({ static_cast<std::uint8_t> (0xb0 | c), number, byte (v (127)) });
                }
                else if ((binding.flags & BindingEntry::isLsbHalf) == 0)
                {
                    // The high seven bits go to the bound number and the low seven to the number
                    // 32 above: 4915 is sent as 38 and 51. The low message needs a binding there
                    // marked as the low half, and numbers from 96 up have no such partner. An
                    // address that is itself a low half sends nothing, as its partner covers both.
                    const auto w = v (16383);
                    out.push_back ({ static_cast<std::uint8_t> (0xb0 | c), number, static_cast<std::uint8_t> (w >> 7) });
                    if (a.number + 32 <= 127)
                        if (const auto& low = snapshot.binding (messageClass, a.channel, a.number + 32, a.port);
                            low.isPresent() && (low.flags & BindingEntry::isLsbHalf) != 0)
                            out.push_back ({ static_cast<std::uint8_t> (0xb0 | c), byte (a.number + 32), static_cast<std::uint8_t> (w & 0x7f) });
                }
                break;
            case MessageClass::programChange:
                out.push_back ({ static_cast<std::uint8_t> (0xc0 | c), byte (v (127)), 0 });
                break;
            case MessageClass::channelPressure:
                out.push_back ({ static_cast<std::uint8_t> (0xd0 | c), byte (v (127)), 0 });
                break;
            case MessageClass::pitchBend:
            {
                const auto w = v (16383);
                // Pitch bend puts the low seven bits first, the reverse of the controller pair:
                // 8192 becomes 0 and 64.
                out.push_back ({ static_cast<std::uint8_t> (0xe0 | c), static_cast<std::uint8_t> (w & 0x7f), static_cast<std::uint8_t> (w >> 7) });
                break;
            }
        }
    }
}

void MidiFeedbackPort::runPass()
{
    auto budget = budgetPerPass;
    const auto& snapshot = router.snapshot();
    reconcileLights (snapshot, budget);

    changed.clear();
    for (const auto& [handle, addresses] : snapshot.targetIndex)
    {
        const auto* descriptor = registry.controlForId (handle);
        if (descriptor == nullptr || ! descriptor->getValue)
            continue;
        // In backlight mode a toggle keeps its steady light, so its state is left out here.
        if (descriptor->kind != ControlKind::continuous && ! (descriptor->kind == ControlKind::toggle && ! backlight))
            continue;
        const auto value = descriptor->getValue();
        if (const auto cached = valueCache.find (handle); cached != valueCache.end() && cached->second == value)
            continue; // a value that is not a number never matches
        // The entry borrows pointers into the snapshot and the registry, so it is used up within
        // this pass.
        changed.push_back ({ handle, value, &addresses, descriptor });
    }
    if (changed.empty())
        return;

    std::sort (changed.begin(), changed.end(), [] (const Changed& a, const Changed& b)
               { return a.handle < b.handle; });
    const auto count = static_cast<int> (changed.size());
    // Service resumes after the handle served last. With handles 2, 5 and 9 waiting and the cursor
    // at 5, the order is 9, 2, 5; with the cursor at 9 it starts again from 2.
    auto first = 0;
    while (first < count && changed[(size_t) first].handle <= cursor)
        ++first;
    if (first == count)
        first = 0;

    auto served = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto& entry = changed[(size_t) ((first + i) % count)];
        messagesFor (snapshot, entry, scratch);
        const auto n = static_cast<int> (scratch.size());
        // A control's messages are never split between passes. The first one served goes out whole
        // even if it needs more than the budget left, or it could wait forever.
        if (n > budget && served > 0)
        {
            // Counts the messages of every control left over. One that waits through several
            // passes is counted in each of them.
            for (int j = i; j < count; ++j)
            {
                messagesFor (snapshot, changed[(size_t) ((first + j) % count)], scratch);
                deferredCount += static_cast<int> (scratch.size());
            }
            break;
        }
        for (const auto& message : scratch)
            port.sendNow (message.status, message.data1, message.data2);
        // Cached only after sending, so a control that was put off still differs from its cache
        // entry on the next pass.
        valueCache[entry.handle] = entry.value;
        cursor = entry.handle;
        budget = juce::jmax (0, budget - n);
        sentCount += n;
        ++served;
    }
}
} // namespace tulo
