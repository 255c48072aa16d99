#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tulo
{
/** The hardware MIDI inputs' collectors as the router and the offline render see them. The
    MIDI device manager implements it; the processor installs it. */
class MidiInputDrain
{
public:
    /** The longest message a device slot passes on, a system-exclusive dump from F0 to F7;
        a longer one is dropped and counted. */
    static constexpr int maxMessageBytes = 8192;
    /** What one slot hands over for one block at most, counted as a MIDI buffer stores it:
        the longest message and room for some 450 short ones besides. */
    static constexpr int blockBytes = maxMessageBytes + 4096;
    /** The room a destination needs so that a drain never grows it: what arrives while a
        drain runs counts towards the next block, so one drain may carry two blocks' worth. */
    static constexpr int destinationBytes = 2 * blockBytes;

    /** A message's size in a MIDI buffer: its position, its length and its bytes. */
    static constexpr int storedSize (int numBytes) noexcept { return 6 + numBytes; }

    virtual ~MidiInputDrain() = default;

    /** Takes every pending message out of the device collectors and discards it. An offline
        render owns the engine for a while; what the devices delivered meanwhile is dropped
        instead of playing all at once afterwards. The render's thread calls it. */
    virtual void discardPendingInput() = 0;

    /** Audio thread: moves what device slot 1..7 collected for the next `numSamples` samples
        into `destination`, which is empty and has `destinationBytes` reserved. */
    virtual void removeNextBlockOfMessages (int slot, juce::MidiBuffer& destination, int numSamples) = 0;

    /** Restarts every collector at this rate, dropping what they hold; 0 or less is ignored. */
    virtual void setSampleRate (double sampleRate) = 0;

    /** Message thread: stops and closes every device input. */
    virtual void closeAll() = 0;
};
} // namespace tulo
