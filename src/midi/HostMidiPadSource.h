#pragma once

#include "engine/midi/MidiIntentSource.h"

#include <array>
#include <atomic>

namespace tulo
{
/** Turns the host's notes into pad hits until the MIDI router takes over: note 36 and up
    address the pads absolutely, or the eight pads of the active bank.

    The mapping is written by the message thread, `process` runs on the audio thread and
    allocates nothing; notes beyond the list's room in one block are dropped and counted. */
class HostMidiPadSource : public MidiIntentSource
{
public:
    static constexpr int maxIntents = 4096; // room for 2,048 note pairs in one block
    static constexpr int firstPadNote = 36;

    /** The pad a note addresses, or −1. */
    static int padForNote (int note, bool absolute, int bank) noexcept;

    void setPadMapping (bool absolute, int bank) noexcept;
    bool isAbsolute() const noexcept { return absoluteMapping.load (std::memory_order_relaxed); }
    int getBank() const noexcept { return activeBank.load (std::memory_order_relaxed); }

    MidiIntentList process (const juce::MidiBuffer& hostMidi, int numSamples) override;
    void setClock (const MidiClockState&) override {}

private:
    std::atomic<bool> absoluteMapping { false };
    std::atomic<int> activeBank { 0 };
    std::array<MidiIntent, maxIntents> intents {};
};
} // namespace tulo
