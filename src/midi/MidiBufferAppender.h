#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace tulo
{
/** Adds events to a MIDI buffer at its end while they come in time order. The framework's
    `addEvent` searches the buffer from its start for every event, so a busy block costs in
    the square of its events; appending costs the bytes alone. An event earlier than the last
    one goes through `addEvent`, which keeps the order. Allocates nothing while the buffer has
    room reserved. */
class MidiBufferAppender
{
public:
    explicit MidiBufferAppender (juce::MidiBuffer& destination)
        : buffer (destination),
          lastTime (destination.isEmpty() ? std::numeric_limits<int>::min() : destination.getLastEventTime())
    {
    }

    /** False for an empty message or one the buffer cannot hold (64 KB and over). */
    bool add (const juce::uint8* data, int numBytes, int samplePosition) noexcept
    {
        if (numBytes <= 0 || numBytes > std::numeric_limits<std::uint16_t>::max())
            return false;
        if (samplePosition < lastTime)
            return buffer.addEvent (data, numBytes, samplePosition);

        // The buffer's own layout: the position, the length, then the bytes.
        juce::uint8 header[sizeof (std::int32_t) + sizeof (std::uint16_t)];
        const auto position = static_cast<std::int32_t> (samplePosition);
        const auto length = static_cast<std::uint16_t> (numBytes);
        std::memcpy (header, &position, sizeof (position));
        std::memcpy (header + sizeof (position), &length, sizeof (length));
        buffer.data.addArray (static_cast<const juce::uint8*> (header), static_cast<int> (sizeof (header)));
        buffer.data.addArray (data, numBytes);
        lastTime = samplePosition;
        return true;
    }

private:
    juce::MidiBuffer& buffer;
    int lastTime;
};
} // namespace tulo
