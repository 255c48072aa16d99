#pragma once

#include "midi/ControlRegistry.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tulo
{
/** The ports of MIDI input: 0 the host's MIDI, 1..7 the device slots. */
namespace midiPorts
{
    constexpr int numPorts = 8;
    constexpr int numChannels = 16;
    constexpr int numNumbers = 128;
    constexpr int numMessageClasses = 5;
} // namespace midiPorts

/** What a port and channel do with their notes. Raw kinds 5..7 act as off. */
enum class RouteKind : std::uint8_t
{
    off = 0,
    padTrigger = 1,
    instrument = 2,
    controlBindings = 3,
    padTriggerAndControls = 4
};

/** Which messages of a route are echoed as MIDI thru. */
namespace ThruMask
{
    constexpr std::uint8_t notes = 1;
    constexpr std::uint8_t controllers = 2;
    constexpr std::uint8_t realtime = 4;
} // namespace ThruMask

/** One route, 16 bits: instrument pad in bits 0-7, kind in 8-10, thru mask in 11-13. */
struct RouteEntry
{
    static constexpr std::uint16_t defaultBits = 0x04FF; // padTriggerAndControls, no thru, no pad

    std::uint16_t bits = defaultBits;

    static RouteEntry make (std::uint8_t kind, std::uint8_t instrumentPad, std::uint8_t thru) noexcept
    {
        return { static_cast<std::uint16_t> (instrumentPad | (kind & 7) << 8 | (thru & 7) << 11) };
    }

    std::uint8_t rawKind() const noexcept { return static_cast<std::uint8_t> ((bits >> 8) & 7); }
    RouteKind kind() const noexcept { return rawKind() <= 4 ? static_cast<RouteKind> (rawKind()) : RouteKind::off; }
    int instrumentPad() const noexcept { return bits & 0xFF; }
    std::uint8_t thru() const noexcept { return static_cast<std::uint8_t> ((bits >> 11) & 7); }

    bool operator== (const RouteEntry& other) const noexcept { return bits == other.bits; }
};

/** The class of a controller message, the second coordinate of a binding. */
enum class MessageClass : std::uint8_t
{
    note = 0,
    controlChange = 1,
    programChange = 2,
    channelPressure = 3,
    pitchBend = 4
};

/** How a binding turns messages into values; any other value acts as absolute7Bit. */
enum class BindingMode : std::uint8_t
{
    absolute7Bit = 0,
    absolute14Bit = 1,
    relative = 2,
    toggle = 3,
    momentary = 4,
    trigger = 5
};

/** One binding slot, 64 bits: target handle, mode, relative encoding, flags, present. An
    empty slot is all zero; every writer sets both the handle and the present byte. */
struct BindingEntry
{
    static constexpr std::uint8_t softTakeover = 1;
    static constexpr std::uint8_t isLsbHalf = 2;
    static constexpr std::uint8_t invert = 4;

    ControlAddressId handle = 0;
    std::uint8_t mode = 0;
    std::uint8_t encoding = 0;
    std::uint8_t flags = 0;
    std::uint8_t present = 0;

    /** The 64-bit word, byte 0 the handle's lowest. */
    std::uint64_t toBits() const noexcept;
    static BindingEntry fromBits (std::uint64_t bits) noexcept;

    bool isPresent() const noexcept { return present != 0; }
    bool operator== (const BindingEntry& other) const noexcept { return toBits() == other.toBits(); }
};
static_assert (sizeof (BindingEntry) == 8);

/** The slot of a binding: port × 10,240 + class × 2,048 + (channel − 1) × 128 + number, every
    coordinate clamped; program change, channel pressure and pitch bend bind per channel. */
int bindingKey (MessageClass messageClass, int channel, int number, int port) noexcept;

/** Where a binding sits, as the target index lists it. */
struct BindingAddress
{
    std::int32_t port = 0;
    std::int32_t messageClass = 0;
    std::int32_t channel = 1;
    std::int32_t number = 0;

    bool operator== (const BindingAddress& other) const noexcept
    {
        return port == other.port && messageClass == other.messageClass && channel == other.channel && number == other.number;
    }
};

/** The route table and the binding table in one block. Filled on the message thread, never
    changed once published; the audio thread reads it without a lock. */
struct RoutingSnapshot
{
    static constexpr int numRoutes = midiPorts::numPorts * midiPorts::numChannels;
    static constexpr int bindingsPerPort = midiPorts::numMessageClasses * midiPorts::numChannels * midiPorts::numNumbers;
    static constexpr int numBindings = midiPorts::numPorts * bindingsPerPort;

    std::array<RouteEntry, numRoutes> routes {};
    std::array<BindingEntry, numBindings> bindings {};
    std::unordered_map<ControlAddressId, std::vector<BindingAddress>> targetIndex;
    bool indexed = false;

    /** The route of a port (clamped 0..7) and channel (clamped 1..16). */
    RouteEntry route (int port, int channel) const noexcept;
    const BindingEntry& binding (MessageClass messageClass, int channel, int number, int port) const noexcept;

    /** Lists, for every target handle, the slots that bind it, in port, class, channel,
        number order, and sets the indexed flag. */
    void rebuildIndex();
    /** The slots that bind a control; empty when none does. */
    const std::vector<BindingAddress>& addressesOf (ControlAddressId id) const;

    static int routeIndex (int port, int channel) noexcept;
};
} // namespace tulo
