#pragma once

#include "midi/MidiOutputPort.h"
#include "midi/SpscRing.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tulo
{
/** The plug-in's output: the messages of each engine chunk go into the host's MIDI output
    buffer at host-rate positions, late ones into the next chunk; direct sends wait in a
    ring that the next chunk empties at its first sample. */
class PluginBufferMidiOutputPort final : public MidiOutputPort
{
public:
    static constexpr int listCapacity = 512;
    /** Thru note-ons stop here, so the machine's own notes keep room. */
    static constexpr int thruLimit = 384;
    static constexpr int directCapacity = 256;

    explicit PluginBufferMidiOutputPort (IPadManager& pads) : MidiOutputPort (pads) {}

    bool isOpen() const override { return true; }
    bool sendNow (std::uint8_t, std::uint8_t, std::uint8_t) override { return false; }
    /** Audio thread. */
    bool sendMessage (int offset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, bool isThru) override;
    /** Any thread. */
    bool sendDirect (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;

    void prepare (double sampleRate, int maxBlock) override;
    /** The block and carried events go; direct messages still wait for the next block. */
    void reset() override;

    /** What one chunk was, for `fillHostBuffer`. */
    struct Chunk
    {
        bool rendered = false;
        double ratio = 1.0; // host rate ÷ engine rate
        int hostStart = 0; // where the chunk starts in the host block
        int hostSamples = 0;
        int delay = 0; // the rate converter's delay, host samples
        // Host and engine samples through the converter before the chunk: engine time t
        // sounds at (engineBefore + t) × ratio − hostBefore from the chunk's start.
        std::int64_t hostBefore = 0, engineBefore = 0;
    };

    /** Audio thread, after each chunk: the chunk's events into `out`, at `hostStart` plus
        their host position; those past the chunk wait for the next one. */
    void fillHostBuffer (juce::MidiBuffer& out, const Chunk& chunk) noexcept;

    int getQueuedCount() const noexcept { return blockCount; }

private:
    struct DirectMessage
    {
        std::uint8_t status = 0, data1 = 0, data2 = 0;
    };

    static void add (juce::MidiBuffer& out, const OutputEvent& event, int position) noexcept;

    std::array<OutputEvent, listCapacity> blockList {};
    std::array<OutputEvent, listCapacity> carryList {};
    std::array<OutputEvent, listCapacity> scratch {};
    int blockCount = 0;
    int carryCount = 0;
    SpscRing<DirectMessage, directCapacity> directRing;
};
} // namespace tulo
