/*
 * Derives tempo and position from the system messages handed over by the router. Within a block
 * the messages come first, then advance moves the position to the block's end, so during handling
 * position means the block's start. Pulses are timed on sampleTime, a running sample count, and
 * update tempo, pulsePosition and correction, which advance then applies. Lock, once gained, lasts
 * until sending is switched off.
 */
#include "midi/MidiClockTransportSource.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tulo
{
namespace
{
    bool usable (double value) noexcept { return std::isfinite (value) && value > 0.0; }
} // namespace

TransportSnapshot MidiClockTransportSource::snapshot() const
{
    // The state reads as not playing until lock is gained and any awaited clock has come, although
    // running is already set by Start or Continue.
    TransportSnapshot state;
    state.playing = running && locked && ! awaitingClock;
    state.positionQuarterNotes = position;
    state.bpm = tempo;
    state.numerator = 4;
    state.denominator = 4;
    return state;
}

void MidiClockTransportSource::advance (int numSamples, double rate)
{
    sampleRate = rate;

    const auto on = isEnabled();
    if (enabledBefore && ! on)
        resetAll();
    enabledBefore = on;

    if (running && locked && ! awaitingClock && usable (rate) && numSamples > 0 && usable (tempo))
    {
        // The correction scales the speed: at 120 bpm, 48000 Hz and 480 samples the step is 0.02
        // quarters, and a correction of 0.01 makes it 0.0202.
        const auto next = position + (1.0 + correction) * tempo / 60.0 * numSamples / rate;
        if (std::isfinite (next))
            position = next;
    }
    // Counts stopped blocks too, because pulse spacing is measured on this count even while
    // nothing plays.
    sampleTime += numSamples;
}

void MidiClockTransportSource::resetAll() noexcept
{
    running = false;
    tempo = idleTempo;
    position = 0.0;
    hasLastPulse = false;
    intervalSet = false;
    pulseInterval = 0.0;
    pulseCount = 0;
    pulsePosition = 0.0;
    correction = 0.0;
    locked = false;
    awaitingClock = false;
}

void MidiClockTransportSource::handleClockMessage (std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int sampleOffset)
{
    switch (status)
    {
        case 0xf2:
            // Song position counts sixteenths in two 7-bit halves: data1 8 and data2 1 give 136
            // sixteenths, or 34 quarters.
            position = (data2 * 128 + data1) * 0.25;
            pulsePosition = position;
            correction = 0.0;
            ++repositions;
            // The gap across a jump is no pulse spacing, so the next pulse only starts a new
            // measurement.
            hasLastPulse = false;
            awaitingClock = running;
            break;
        case 0xf8:
            handlePulse (sampleOffset);
            break;
        case 0xfa:
            running = true;
            position = 0.0;
            pulsePosition = 0.0;
            correction = 0.0;
            ++repositions;
            hasLastPulse = false;
            awaitingClock = false;
            break;
        case 0xfb:
            running = true;
            pulsePosition = position;
            correction = 0.0;
            ++repositions;
            hasLastPulse = false;
            awaitingClock = true;
            break;
        case 0xfc:
            // Position is kept, so a Continue without a new song position resumes from here.
            running = false;
            hasLastPulse = false;
            awaitingClock = false;
            break;
        default:
            break;
    }
}

double MidiClockTransportSource::quartersTo (int sampleOffset) const noexcept
{
    if (! usable (sampleRate) || ! usable (tempo))
        return 0.0;
    return sampleOffset * tempo / 60.0 / sampleRate;
}

void MidiClockTransportSource::handlePulse (int sampleOffset) noexcept
{
    const auto t = sampleTime + sampleOffset;
    auto justLocked = false;

    if (hasLastPulse && t - lastPulseTime > 0 && usable (sampleRate))
    {
        // Smooths the spacing with a time constant of a quarter second: at 48000 Hz a spacing of
        // 1000 samples weighs about 0.08.
        const auto d = static_cast<double> (t - lastPulseTime);
        const auto tau = sampleRate * 0.25;
        auto alpha = 1.0 - std::exp (-d / tau);
        alpha = std::isfinite (alpha) ? juce::jlimit (0.0, 1.0, alpha) : 0.0;

        if (! intervalSet)
        {
            pulseInterval = d;
            intervalSet = true;
        }
        else
        {
            pulseInterval += alpha * (d - pulseInterval);
        }

        // With 24 pulses a quarter, bpm is 60 * rate / (24 * interval): 1000 samples at 48000 Hz
        // give 120.
        if (pulseInterval > 0.0)
            if (const auto bpm = 2.5 * sampleRate / pulseInterval; usable (bpm))
                tempo = juce::jlimit (30.0, 400.0, bpm);

        if (++pulseCount >= pulsesToLock && ! locked)
        {
            locked = true;
            correction = 0.0;
            justLocked = true;
        }
    }

    lastPulseTime = t;
    hasLastPulse = true;

    if (! running)
        return;

    // Every clock counts while running, locked or not; a clock stands for the count before it.
    const auto clockPosition = pulsePosition;
    pulsePosition += 1.0 / 24.0;
    if (! locked)
        return;

    const auto ahead = quartersTo (sampleOffset);
    if (justLocked || awaitingClock)
    {
        // The clock sits ahead of the block's start by this much; taking it off lets advance,
        // which adds the whole block, pass the clock's position at its offset.
        position = clockPosition - ahead;
        correction = 0.0;
        awaitingClock = false;
        return;
    }

    // Positive when the position runs ahead of the clock. Up to half a quarter it is steered away:
    // 0.02 gives a correction of -0.01, and from 0.04 on the limit holds. Beyond that the position
    // jumps.
    const auto e = position + ahead - clockPosition;
    if (! std::isfinite (e))
        return;
    if (std::abs (e) > 0.5)
    {
        position = clockPosition - ahead;
        correction = 0.0;
        ++repositions;
    }
    else
    {
        correction = juce::jlimit (-maxCorrection, maxCorrection, -0.5 * e);
    }
}
} // namespace tulo
