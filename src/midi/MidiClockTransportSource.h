#pragma once

#include "engine/transport/TransportSource.h"
#include "midi/MidiClockSink.h"

#include <atomic>
#include <cstdint>

namespace tulo
{
/** Lets the standalone machine follow an external MIDI clock: the tempo comes from the
    spacing of the 24-per-quarter pulses, and the position runs smoothly at that tempo, pulled
    towards where the counted pulses put it by a small speed correction, or moved there when
    it is far off. It plays once locked, at the fifth pulse after it was switched on.

    After a Song Position or Continue it waits, not playing, for the next clock: that clock
    stands exactly at the stated position, so the position is taken from it and not run ahead
    by the time the sender needs to reach its first clock. */
class MidiClockTransportSource final : public TransportSource, public MidiClockSink
{
public:
    static constexpr double idleTempo = 90.0;
    static constexpr double maxCorrection = 0.02;
    static constexpr int pulsesToLock = 4;

    /** Audio thread. */
    TransportSnapshot snapshot() const override;
    /** Audio thread, once per engine block after the router. */
    void advance (int numSamples, double sampleRate) override;
    /** The clock sets the position; a move asked for here is ignored. */
    double shiftPosition (double) override { return position; }

    /** Audio thread, from the router: song position and real-time messages at their offset. */
    void handleClockMessage (std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int sampleOffset) override;

    /** Any thread: the "midiClockSyncSource" setting is "external". Switching off resets
        everything at the next `advance`. */
    void setEnabled (bool on) noexcept { enabled.store (on, std::memory_order_relaxed); }
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }

    /** Audio thread (and tests). */
    bool isLocked() const noexcept { return locked; }
    bool isRunning() const noexcept { return running; }
    double getCorrection() const noexcept { return correction; }
    double getPulsePosition() const noexcept { return pulsePosition; }
    int getRepositions() const noexcept { return repositions; }
    bool isAwaitingClock() const noexcept { return awaitingClock; }

private:
    void handlePulse (int sampleOffset) noexcept;
    /** Quarter notes from the block's start to an offset in it, at the current tempo. */
    double quartersTo (int sampleOffset) const noexcept;
    void resetAll() noexcept;

    std::atomic<bool> enabled { false };
    bool enabledBefore = false;
    std::int64_t sampleTime = 0;
    double sampleRate = 0.0;
    bool running = false;
    double position = 0.0;
    double tempo = idleTempo;
    bool locked = false;
    std::int64_t lastPulseTime = 0;
    bool hasLastPulse = false;
    double pulseInterval = 0.0;
    bool intervalSet = false;
    std::int32_t pulseCount = 0;
    double pulsePosition = 0.0;
    double correction = 0.0;
    std::int32_t repositions = 0;
    bool awaitingClock = false;
};
} // namespace tulo
