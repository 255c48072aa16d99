#pragma once

#include "engine/TransportState.h"

namespace tulo
{
/** Sends MIDI beat clock for the machine's transport. The engine calls it once per block on
    the audio thread, only while it is not rendering offline. */
class MidiClockEmitter
{
public:
    virtual ~MidiClockEmitter() = default;

    virtual void emitForBlock (const TransportState& transport, int numSamples, double sampleRate) = 0;
};
} // namespace tulo
