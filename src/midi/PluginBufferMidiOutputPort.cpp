/*
 * Collects the MIDI messages of an engine chunk and writes them into the host's buffer, converting
 * engine time to host samples. `sendMessage` fills the block list and `fillHostBuffer` empties it
 * after the chunk, keeping events that land past its end in the carry list for the next call.
 * `sendDirect` bypasses both lists through a ring.
 */
#include "midi/PluginBufferMidiOutputPort.h"

#include <cmath>

namespace tulo
{
bool PluginBufferMidiOutputPort::sendMessage (int offset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, bool isThru)
{
    // The count includes the machine's own messages: from 384 entries on, thru is refused except
    // for note-offs, which may use the room up to 512.
    if (isThru && ! isThruNoteOff (status, data2) && blockCount >= thruLimit)
    {
        countSkippedThru();
        return false;
    }
    if (blockCount >= listCapacity)
    {
        countDropped();
        return false;
    }
    blockList[(size_t) blockCount++] = { static_cast<std::uint32_t> (juce::jmax (0, offset)), status, data1, data2,
                                         static_cast<std::uint8_t> (isThru ? 1 : 0) };
    return true;
}

bool PluginBufferMidiOutputPort::sendDirect (std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    if (directRing.push ({ status, data1, data2 }))
        return true;
    countDropped();
    return false;
}

void PluginBufferMidiOutputPort::prepare (double rate, int maxBlock)
{
    MidiOutputPort::prepare (rate, maxBlock);
    blockCount = 0;
    carryCount = 0;
}

void PluginBufferMidiOutputPort::reset()
{
    // The direct ring stays: a release or reset has just put its note-offs, All Notes Off and
    // Stop there, and the host must still get them with the next block.
    MidiOutputPort::reset();
    blockCount = 0;
    carryCount = 0;
}

void PluginBufferMidiOutputPort::add (juce::MidiBuffer& out, const OutputEvent& event, int position) noexcept
{
    const juce::uint8 bytes[] = { event.status, event.data1, event.data2 };
    // The status byte sets the length, so a program change goes out as two bytes; the limit keeps
    // the read inside `bytes`.
    const auto size = juce::MidiMessage::getMessageLengthFromFirstByte (event.status);
    out.addEvent (bytes, juce::jlimit (1, 3, size), position);
}

void PluginBufferMidiOutputPort::fillHostBuffer (juce::MidiBuffer& out, const Chunk& chunk) noexcept
{
    const auto n = chunk.hostSamples;
    if (chunk.rendered && n > 0)
    {
        // An unusable ratio, NaN included, falls back to 1.0.
        const auto ratio = chunk.ratio > 0.000001 && chunk.ratio < 1000000.0 ? chunk.ratio : 1.0;
        const auto delay = juce::jmax (0, chunk.delay);
        auto scratchCount = 0;

        const auto place = [&] (const OutputEvent& event, long position)
        {
            if (position < n)
            {
                // Positions before the chunk move to its first sample.
                add (out, event, chunk.hostStart + static_cast<int> (juce::jmax (0L, position)));
                return;
            }
            if (scratchCount < listCapacity)
            {
                auto late = event;
                // In a chunk of 512 samples, position 530 becomes time 18 of the next one. Carried
                // times are already host samples, so they get no ratio or delay again.
                late.time = static_cast<std::uint32_t> (position - n);
                scratch[(size_t) scratchCount++] = late;
            }
            else if (event.isThru != 0)
                countSkippedThru();
            else
                countDropped();
        };

        // The machine's own messages go first, then the thru echoes; each kind keeps its order.
        for (const std::uint8_t thru : { std::uint8_t { 0 }, std::uint8_t { 1 } })
        {
            for (int i = 0; i < carryCount; ++i)
                if (carryList[(size_t) i].isThru == thru)
                    place (carryList[(size_t) i], static_cast<long> (carryList[(size_t) i].time));
            // With ratio 2, engineBefore 1000, hostBefore 2000, delay 4 and time 10, the position
            // is 4 + 2020 − 2000 = 24. Rounding the running total keeps errors from adding up over
            // chunks.
            for (int i = 0; i < blockCount; ++i)
                if (blockList[(size_t) i].isThru == thru)
                    place (blockList[(size_t) i], delay + static_cast<long> (std::llround (ratio * static_cast<double> (chunk.engineBefore + blockList[(size_t) i].time)) - chunk.hostBefore));
        }

        blockCount = 0;
        // Late events were gathered in `scratch` because the loops above were still reading
        // `carryList`.
        std::copy (scratch.begin(), scratch.begin() + scratchCount, carryList.begin());
        carryCount = scratchCount;
    }
    else
    {
        // Nothing rendered: only the carried note-offs, so that no note hangs.
        for (int i = 0; i < carryCount; ++i)
            if ((carryList[(size_t) i].status & 0xf0) == 0x80)
                add (out, carryList[(size_t) i], chunk.hostStart);
        blockCount = 0;
        carryCount = 0;
    }

    // Runs for unrendered chunks too. At the same sample, direct messages come after the events
    // already added, since `addEvent` keeps insertion order.
    DirectMessage message;
    while (directRing.pop (&message, 1) > 0)
        add (out, { 0, message.status, message.data1, message.data2, 0 }, chunk.hostStart);
}
} // namespace tulo
