#include "midi/MidiClockSender.h"

#include "midi/MidiOutputPort.h"

#include <cmath>

namespace tulo
{
MidiClockSender::MidiClockSender (MidiOutputPort& p) : port (p) {}

void MidiClockSender::emitForBlock (const TransportState& transport, int numSamples, double sampleRate)
{
    const auto want = transport.playing && isEnabled();
    if (! want)
    {
        if (running)
        {
            port.sendMessage (0, 0xfc, 0, 0, false);
            running = false;
        }
        return;
    }

    const auto position = transport.ppqPosition;
    const auto tempo = transport.bpm;
    if (! std::isfinite (position) || ! std::isfinite (tempo) || tempo <= 0.0 || ! std::isfinite (sampleRate) || sampleRate <= 0.0
        || numSamples <= 0)
        return;

    const auto q = tempo / 60.0 / sampleRate; // quarter notes per sample
    const auto end = position + numSamples * q;

    if (! running)
    {
        resync (position);
        running = true;
    }
    else if (std::abs (position - lastEnd) > numSamples * q)
    {
        resync (position); // a jump of more than a block: a loop or a locate
    }

    // A pulse belongs to the block its rounded sample falls in, so that every pulse sits on
    // its nearest sample and none is pulled back onto a block's last one.
    for (int sent = 0; sent < numSamples && end > static_cast<double> (pulseCounter) / pulsesPerQuarter; ++sent)
    {
        const auto offset = std::lround ((static_cast<double> (pulseCounter) / pulsesPerQuarter - position) / q);
        if (offset > numSamples - 1)
            break;
        port.sendMessage (static_cast<int> (juce::jmax (0L, offset)), 0xf8, 0, 0, false);
        ++pulseCounter;
    }

    lastEnd = end;
}

void MidiClockSender::resync (double position)
{
    if (position <= 0.0)
    {
        port.sendMessage (0, 0xfa, 0, 0, false);
        pulseCounter = 0;
        return;
    }

    // A follower puts the first clock after Continue at the stated position, which has to be
    // a sixteenth: state the next one and let the clock stream start there, so what is stated
    // is where the sender is at that clock. The tolerance keeps a position a rounding error past
    // a sixteenth on it.
    const auto sixteenths = static_cast<std::int64_t> (std::ceil (position * 4.0 - 1.0e-9));
    port.sendMessage (0, 0xf2, static_cast<std::uint8_t> (sixteenths & 0x7f), static_cast<std::uint8_t> ((sixteenths >> 7) & 0x7f), false);
    port.sendMessage (0, 0xfb, 0, 0, false);
    pulseCounter = sixteenths * (pulsesPerQuarter / 4);
}

void MidiClockSender::stopIfRunning()
{
    if (! running)
        return;
    port.sendDirect (0xfc, 0, 0);
    running = false;
}
} // namespace tulo
