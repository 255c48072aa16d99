#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace tulo
{
/** Turns one MIDI device's time-stamped messages into sample positions of the next audio
    block, as the framework's `MidiMessageCollector` places them, without its lock: the
    device thread writes records into a byte ring and the audio thread takes them out, so
    neither ever waits for the other. One device thread pushes at a time. */
class DeviceMidiCollector
{
public:
    /** Room for the records of two full blocks, each record a little larger than a MIDI
        buffer stores it. */
    static constexpr int capacityBytes = 65536;

    DeviceMidiCollector() noexcept;

    /** Sets the rate, drops what is queued and restarts the block clock. Not while a push or
        a drain runs. */
    void reset (double newSampleRate) noexcept;

    /** Device thread: queues a message stamped in seconds of the high-resolution millisecond
        counter. False when the ring is full, or the message empty or longer than a device slot
        passes on. */
    bool push (const juce::uint8* data, int numBytes, double timeStampSeconds) noexcept;

    /** Audio thread: moves every queued message into `destination` at its place among the
        `numSamples` samples of the block: positions measured from the last drain, squeezed
        into the block when more time has passed than it lasts, else set towards its end.
        Allocates nothing while the destination has room. */
    void removeNextBlockOfMessages (juce::MidiBuffer& destination, int numSamples) noexcept;

    /** As above with the clock reading given, for tests. */
    void removeNextBlockOfMessages (juce::MidiBuffer& destination, int numSamples, double nowMs) noexcept;

private:
    struct RecordHeader
    {
        double timeStampSeconds;
        int numBytes;
    };

    void read (int start1, int size1, int start2, void* out, int offset, int numBytes) const noexcept;

    juce::AbstractFifo fifo { capacityBytes };
    std::array<juce::uint8, capacityBytes> ring {};
    std::atomic<double> sampleRate { 44100.0 };
    double lastCallbackMs = 0.0;
};
} // namespace tulo
