#pragma once

#include <cstdint>

namespace tulo
{
/** Where the router echoes the messages a route lets through; the MIDI output port. */
class MidiThruSink
{
public:
    virtual ~MidiThruSink() = default;

    /** Audio thread, inside the router's `process`. */
    virtual void handleThru (int sampleOffset, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
    /** Any thread: the notes echoed so far should be ended, the routes behind them changed. */
    virtual void requestThruReset() = 0;
};
} // namespace tulo
