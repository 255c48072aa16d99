#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tulo
{
/** The hardware MIDI inputs' collectors as the router and the offline render see them. The
    MIDI device manager implements it; the processor installs it. */
class MidiInputDrain
{
public:
    virtual ~MidiInputDrain() = default;

    /** Takes every pending message out of the device collectors and discards it. An offline
        render owns the engine for a while; what the devices delivered meanwhile is dropped
        instead of playing all at once afterwards. The render's thread calls it. */
    virtual void discardPendingInput() = 0;

    /** Audio thread: moves what device slot 1..7 collected for the next `numSamples` samples
        into `destination`, which has room reserved. */
    virtual void removeNextBlockOfMessages (int slot, juce::MidiBuffer& destination, int numSamples) = 0;

    /** Restarts every collector at this rate, dropping what they hold; 0 or less is ignored. */
    virtual void setSampleRate (double sampleRate) = 0;

    /** Message thread: stops and closes every device input. */
    virtual void closeAll() = 0;
};
} // namespace tulo
