/*
 * Turns pad starts and stops into note messages and passes thru echoes on, recording what sounds
 * so that it can be ended later. padNote works on the pad's slots in the held table and sends
 * through the subclass's sendMessage; handleThru marks accepted echoes in a bitset. beginBlock
 * ends marked thru notes within the block order, while releaseHeldNotes ends both kinds through
 * sendDirect. The held table and the thru bits are plain memory, so calls that touch them must not
 * overlap.
 */
#include "midi/MidiOutputPort.h"

#include "state/IPadManager.h"
#include "state/PadParameters.h"

#include <cmath>

namespace tulo
{
namespace
{
    constexpr int gateTriggerMode = 1;
    constexpr int firstDerivedNote = 36;
} // namespace

MidiOutputPort::MidiOutputPort (IPadManager& pads) : padManager (pads) {}

MidiOutputPort::~MidiOutputPort() = default;

bool MidiOutputPort::sendNow (std::uint8_t, std::uint8_t, std::uint8_t) { return false; }

bool MidiOutputPort::isOpen() const { return true; }

PadNoteMapping MidiOutputPort::padNoteMappingFromText (const juce::String& text) noexcept
{
    return text == "bankRelative" ? PadNoteMapping::bankRelative : PadNoteMapping::absolute;
}

juce::String MidiOutputPort::padNoteMappingText (PadNoteMapping mapping)
{
    return mapping == PadNoteMapping::bankRelative ? "bankRelative" : "absolute";
}

MidiOutputPort::PadOutput MidiOutputPort::padOutputFor (int pad, float hitVelocity) const noexcept
{
    PadOutput out;
    const auto* parameters = padManager.getPadParametersByIndex (pad);
    const auto& live = parameters->getLiveSnapshot();

    const auto fixedNote = live.padMidiNote.get();
    // A negative parameter means the pad names no note. Pad 10 then gives 36 + 10 = 46 in absolute
    // mapping and 36 + 10 % 8 = 38 in bank-relative, where pads 2, 10, 18 and 26 share a note.
    if (fixedNote >= 0)
        out.note = juce::jmin (127, fixedNote);
    else
        out.note = firstDerivedNote + (getPadNoteMapping() == PadNoteMapping::bankRelative ? pad % 8 : pad);

    out.channel = juce::jlimit (1, numChannels, live.padMidiChannel.get());

    const auto fixedVelocity = live.padMidiVelocityFixed.get();
    if (fixedVelocity >= 1)
        out.velocity = juce::jmin (127, fixedVelocity);
    else
    {
        // A hit of 0.5 gives 63.5, rounded to 64. The floor is 1 because MIDI reads a note-on with
        // velocity 0 as a note-off.
        const auto scaled = std::isfinite (hitVelocity) ? std::lround (hitVelocity * 127.0f) : 1L;
        out.velocity = static_cast<int> (juce::jlimit (1L, 127L, scaled));
    }
    return out;
}

//==============================================================================
void MidiOutputPort::sendOff (int offset, HeldOutputNote& note) noexcept
{
    // Channel and note come from the slot, not from the pad's parameters, which may have changed
    // since the note began. Channel 3 gives status 0x82.
    sendMessage (offset, static_cast<std::uint8_t> (0x80 | (note.channel - 1)), static_cast<std::uint8_t> (note.note), 0, false);
    note = {};
}

void MidiOutputPort::padNote (const PadNoteEvent& event)
{
    if (event.pad < 0 || event.pad >= numPads)
        return;

    // Every way out lowers the count again, so that a closing device never waits in vain.
    const ActiveCall call { activeCalls };
    if (! isOpen())
        return;

    auto& notes = held[(size_t) event.pad];
    // The rounded pitch tells a pad's simultaneous notes apart: a stop at 2.0 ends a start at 2.4,
    // as both have key 2.
    const auto pitchKey = std::isfinite (event.pitch) ? static_cast<int> (std::lround (event.pitch)) : 0;

    HeldOutputNote* found = nullptr;
    for (auto& note : notes)
        if (note.active && note.pitchKey == pitchKey)
        {
            found = &note;
            break;
        }

    if (! event.noteOn)
    {
        if (found != nullptr)
            sendOff (event.sampleOffset, *found);
        return;
    }

    // A repeated pitch ends its old note before the reservation check below, so the old note is
    // released even when the new one is not sent.
    if (found != nullptr)
        sendOff (event.sampleOffset, *found);

    const auto output = padOutputFor (event.pad, event.velocity);
    const auto note = juce::jlimit (0, 127, output.note + pitchKey);
    if (isNoteReserved (output.channel, note))
        return;

    sendMessage (event.sampleOffset, static_cast<std::uint8_t> (0x90 | (output.channel - 1)), static_cast<std::uint8_t> (note),
                 static_cast<std::uint8_t> (output.velocity), false);

    auto* slot = &notes[0];
    for (auto& candidate : notes)
        if (! candidate.active)
        {
            slot = &candidate;
            break;
        }
    if (slot->active)
        sendOff (event.sampleOffset, *slot); // all eight sound: the first is stolen
    *slot = { note, output.channel, true, pitchKey };

    // Outside gate mode the note-off is queued right behind the note-on and the slot is free
    // again, so the pad's later stop finds nothing to end. The offset may pass the block's end:
    // 500 + 48 is 548 in a block of 512.
    const auto mode = padManager.getPadParametersByIndex (event.pad)->getLiveSnapshot().triggerMode.get();
    if (mode != gateTriggerMode)
        sendOff (event.sampleOffset + samplesPerMs, *slot); // a one-shot's note lasts a millisecond
}

void MidiOutputPort::handleThru (int sampleOffset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    const ActiveCall call { activeCalls };
    if (! isOpen())
        return;

    // A refused note-on leaves nothing to end, and a refused note-off keeps its bit, so a later
    // reset still ends the note.
    const auto accepted = sendMessage (sampleOffset, status, data1, data2, true);
    const auto kind = status & 0xf0;
    if (accepted && (kind == 0x80 || kind == 0x90) && data1 < 128)
        setThruBit (status & 0x0f, data1, kind == 0x90 && data2 > 0);
}

void MidiOutputPort::beginBlock (int numSamples)
{
    {
        const ActiveCall call { activeCalls };
        // The open check comes first, so a request made while the port is closed stays pending.
        // Clearing the flag before the scan keeps a request that arrives during it for the next
        // block.
        if (isOpen() && thruResetRequested.exchange (false, std::memory_order_acq_rel))
        {
            auto refused = false;
            for (int channel = 0; channel < numChannels; ++channel)
                for (int note = 0; note < numNotes; ++note)
                    if (thruBit (channel, note))
                    {
                        if (sendMessage (0, static_cast<std::uint8_t> (0x80 | channel), static_cast<std::uint8_t> (note), 0, true))
                            setThruBit (channel, note, false);
                        else
                            refused = true;
                    }
            if (refused)
                thruResetRequested.store (true, std::memory_order_release); // the next block retries
        }
    }
    if (numSamples > 0)
        blockBegun (numSamples);
}

void MidiOutputPort::releaseHeldNotes()
{
    std::array<bool, numChannels> used {};
    for (auto& notes : held)
        for (auto& note : notes)
            if (note.active)
            {
                sendDirect (static_cast<std::uint8_t> (0x80 | (note.channel - 1)), static_cast<std::uint8_t> (note.note), 0);
                used[(size_t) (note.channel - 1)] = true;
                note = {};
            }

    for (int channel = 0; channel < numChannels; ++channel)
        if (used[(size_t) channel])
            sendDirect (static_cast<std::uint8_t> (0xb0 | channel), 123, 0); // All Notes Off

    // Unlike the pad slots above, a thru bit is cleared only when its note-off was accepted.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int note = 0; note < numNotes; ++note)
            if (thruBit (channel, note) && sendDirect (static_cast<std::uint8_t> (0x80 | channel), static_cast<std::uint8_t> (note), 0))
                setThruBit (channel, note, false);

    thruResetRequested.store (false, std::memory_order_release);
}

void MidiOutputPort::prepare (double rate, int)
{
    sampleRate = rate > 0.0 && std::isfinite (rate) ? rate : 26040.0;
    // 48,000 gives 48 samples and 26,040 gives 26. The floor of 1 keeps a one-shot's note-off
    // after its note-on at very low rates.
    samplesPerMs = juce::jmax (1, static_cast<int> (std::lround (sampleRate * 0.001)));
    clearNotes();
}

void MidiOutputPort::reset() { clearNotes(); }

// Reserved notes are kept, so prepare and reset leave reservations in force.
void MidiOutputPort::clearNotes() noexcept
{
    for (auto& notes : held)
        notes.fill ({});
    thruNotes.fill (0);
    thruResetRequested.store (false, std::memory_order_release);
}

void MidiOutputPort::setThruBit (int channel, int note, bool on) noexcept
{
    // Channels count from 0 here, with four 32-bit words each: channel 2, note 40 is word 9, bit
    // 8.
    auto& word = thruNotes[(size_t) (channel * 4 + note / 32)];
    const auto bit = 1u << (note % 32);
    word = on ? (word | bit) : (word & ~bit);
}

//==============================================================================
void MidiOutputPort::reserveNote (int channel, int note) noexcept
{
    if (channel < 1 || channel > numChannels || note < 0 || note >= numNotes)
        return;
    // Channels count from 1 here, so channel 3, note 40 is word 9, bit 8. The atomic OR keeps
    // changes other threads make to the same word.
    reservedNotes[(size_t) ((channel - 1) * 4 + note / 32)].fetch_or (1u << (note % 32), std::memory_order_relaxed);
}

void MidiOutputPort::releaseReservedNote (int channel, int note) noexcept
{
    if (channel < 1 || channel > numChannels || note < 0 || note >= numNotes)
        return;
    reservedNotes[(size_t) ((channel - 1) * 4 + note / 32)].fetch_and (~(1u << (note % 32)), std::memory_order_relaxed);
}

void MidiOutputPort::clearReservedNotes() noexcept
{
    for (auto& word : reservedNotes)
        word.store (0, std::memory_order_relaxed);
}

bool MidiOutputPort::isNoteReserved (int channel, int note) const noexcept
{
    if (channel < 1 || channel > numChannels || note < 0 || note >= numNotes)
        return false;
    return (reservedNotes[(size_t) ((channel - 1) * 4 + note / 32)].load (std::memory_order_relaxed) >> (note % 32)) & 1u;
}
} // namespace tulo
