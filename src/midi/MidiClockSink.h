#pragma once

#include <cstdint>

namespace tulo
{
/** Where the router hands system real-time messages and song position; the clock follower. */
class MidiClockSink
{
public:
    virtual ~MidiClockSink() = default;

    /** Audio thread, inside the router's `process`. */
    virtual void handleClockMessage (std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int sampleOffset) = 0;
};
} // namespace tulo
