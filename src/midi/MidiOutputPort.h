#pragma once

#include "engine/midi/PadNoteSink.h"
#include "midi/MidiThruSink.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tulo
{
class IPadManager;

/** One output note a pad holds: free when not active. */
struct HeldOutputNote
{
    std::int32_t note = -1;
    std::int32_t channel = 1; // 1..16
    bool active = false;
    std::int32_t pitchKey = 0; // the hit's pitch in whole semitones
};

/** One queued outgoing message. The time is the port's to define (a running sample count or
    an offset into a block). */
struct OutputEvent
{
    std::uint32_t time = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint8_t isThru = 0;
};

/** How pads pick their output note when they name none. */
enum class PadNoteMapping : std::int32_t
{
    bankRelative = 0,
    absolute = 1
};

/** Where every MIDI message the machine sends leaves it: pad notes, thru echoes, clock and
    controller feedback. It turns pad starts and stops into notes, remembers what sounds and
    releases it; the subclasses deliver to a device or into the host's buffer.

    The audio-thread calls (`padNote`, `handleThru`, `beginBlock`, `sendMessage`) count
    themselves active, so that a device can be closed only once none runs. */
class MidiOutputPort : public PadNoteSink, public MidiThruSink
{
public:
    static constexpr int numPads = 32;
    static constexpr int heldPerPad = 8;
    static constexpr int numChannels = 16;
    static constexpr int numNotes = 128;

    explicit MidiOutputPort (IPadManager& pads);
    ~MidiOutputPort() override;

    /** Audio thread. */
    void padNote (const PadNoteEvent& event) override;
    /** Audio thread, first thing in every engine block: ends the thru notes a reset asked for. */
    void beginBlock (int numSamples) override;

    /** While no block runs: the rate (26,040 when not positive) and every note forgotten
        without a message. */
    virtual void prepare (double sampleRate, int maxBlock);
    /** While no block runs: every note forgotten without a message. */
    virtual void reset();
    /** Any thread: sends at once where the delivery allows it; false where it cannot. */
    virtual bool sendNow (std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    virtual bool isOpen() const;
    /** Audio thread: queues a message at an offset in the current engine block. */
    virtual bool sendMessage (int offset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, bool isThru) = 0;
    /** Any thread: sends as soon as possible, outside the block order. */
    virtual bool sendDirect (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;

    /** Audio thread, from the router. */
    void handleThru (int sampleOffset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override;
    /** Any thread. */
    void requestThruReset() override { thruResetRequested.store (true, std::memory_order_release); }

    /** While no block runs (prepare, release, reset, a device closing): note-offs for every
        held pad note and thru note, and "All Notes Off" on the channels pads held notes on. */
    void releaseHeldNotes();

    void setPadNoteMapping (PadNoteMapping mapping) noexcept { padMapping.store (mapping, std::memory_order_relaxed); }
    PadNoteMapping getPadNoteMapping() const noexcept { return padMapping.load (std::memory_order_relaxed); }
    /** "bankRelative" is bank-relative; any other text is absolute. */
    static PadNoteMapping padNoteMappingFromText (const juce::String& text) noexcept;
    static juce::String padNoteMappingText (PadNoteMapping mapping);

    /** Any thread: a pad note on a reserved channel (1..16) and note is never sent. */
    void reserveNote (int channel, int note) noexcept;
    void releaseReservedNote (int channel, int note) noexcept;
    void clearReservedNotes() noexcept;
    bool isNoteReserved (int channel, int note) const noexcept;

    /** Any thread: shown as "Outbound queue full" and "MIDI Thru echoes skipped". */
    int getDroppedOutput() const noexcept { return droppedOutput.load (std::memory_order_relaxed); }
    int getSkippedThru() const noexcept { return skippedThru.load (std::memory_order_relaxed); }
    int getActiveCalls() const noexcept { return activeCalls.load(); }
    double getSampleRate() const noexcept { return sampleRate; }
    int getSamplesPerMillisecond() const noexcept { return samplesPerMs; }

    /** The pad's output note, channel and velocity as its parameters give them. */
    struct PadOutput
    {
        int note = 36;
        int channel = 1;
        int velocity = 100;
    };
    PadOutput padOutputFor (int pad, float hitVelocity) const noexcept;

protected:
    /** Raises the active-call count for its scope, whatever way the call leaves. */
    struct ActiveCall
    {
        explicit ActiveCall (std::atomic<std::int32_t>& c) noexcept : count (c) { count.fetch_add (1); }
        ~ActiveCall() { count.fetch_sub (1); }
        std::atomic<std::int32_t>& count;
    };

    /** The standalone port adds the block to its running sample count. */
    virtual void blockBegun (int) {}

    void countDropped() noexcept { droppedOutput.fetch_add (1, std::memory_order_relaxed); }
    void countSkippedThru() noexcept { skippedThru.fetch_add (1, std::memory_order_relaxed); }
    static bool isThruNoteOff (std::uint8_t status, std::uint8_t data2) noexcept
    {
        return (status & 0xf0) == 0x80 || ((status & 0xf0) == 0x90 && data2 == 0);
    }

    double sampleRate = 26040.0;
    int samplesPerMs = 26;
    std::atomic<std::int32_t> activeCalls { 0 };

private:
    void clearNotes() noexcept;
    bool thruBit (int channel, int note) const noexcept { return (thruNotes[(size_t) (channel * 4 + note / 32)] >> (note % 32)) & 1u; }
    void setThruBit (int channel, int note, bool on) noexcept;
    void sendOff (int offset, HeldOutputNote& held) noexcept;

    IPadManager& padManager;
    std::atomic<PadNoteMapping> padMapping { PadNoteMapping::absolute };
    std::atomic<std::int32_t> droppedOutput { 0 };
    std::atomic<std::int32_t> skippedThru { 0 };

    std::array<std::array<HeldOutputNote, heldPerPad>, numPads> held {};
    // 16 channels × 128 notes, one bit each: notes thru switched on and not yet off.
    std::array<std::uint32_t, numChannels * numNotes / 32> thruNotes {};
    std::array<std::atomic<std::uint32_t>, numChannels * numNotes / 32> reservedNotes {};
    std::atomic<bool> thruResetRequested { false };

    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
    static_assert (std::atomic<PadNoteMapping>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (MidiOutputPort)
};
} // namespace tulo
