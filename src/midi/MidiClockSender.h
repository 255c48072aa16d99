#pragma once

#include "engine/midi/MidiClockEmitter.h"

#include <atomic>
#include <cstdint>

namespace tulo
{
class MidiOutputPort;

/** Sends MIDI beat clock for the machine's transport through the output port: 24 pulses a
    quarter note at their sample positions in each engine block, Start or Song Position and
    Continue when the transport starts or jumps, Stop when it stops or sending is switched off. */
class MidiClockSender final : public MidiClockEmitter
{
public:
    static constexpr int pulsesPerQuarter = 24;

    explicit MidiClockSender (MidiOutputPort& port);

    /** Audio thread, once per engine block before the router runs. */
    void emitForBlock (const TransportState& transport, int numSamples, double sampleRate) override;

    /** Audio thread: the start of the clock stream for a position. */
    void resync (double position);
    /** While no block runs (release, reset): Stop, sent at once, when the clock runs. */
    void stopIfRunning();

    /** Any thread: the "midiClockSendEnabled" setting. */
    void setEnabled (bool on) noexcept { enabled.store (on, std::memory_order_relaxed); }
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }
    bool isRunning() const noexcept { return running; }

private:
    MidiOutputPort& port;
    std::atomic<bool> enabled { false };
    bool running = false;
    std::int64_t pulseCounter = 0;
    double lastEnd = 0.0;
};
} // namespace tulo
