#pragma once

#include <cstdint>

namespace tulo
{
class SampleRateConverter;

/** The timing of a band-limited hold converter, kept apart from it: how many input samples
    it holds pending after each call, advanced exactly as `SampleRateConverter::process`
    advances the converter's own, touching no sample. A thread that renders the input can so
    work out how much each block must hold while the converter runs on another thread.

    It follows a converter from its `prepare` or `reset`, in the band-limited hold mode below
    one input sample per output sample, with channel 0 active and output blocks within the
    prepared maximum; `follow` says whether a converter is one of those. */
class HoldConverterClock
{
public:
    /** Starts from the state of a converter just prepared or reset; false (and the clock
        meaningless) when it is not one this clock can follow. */
    bool follow (const SampleRateConverter& converter) noexcept;

    /** What `process` (input, numInput, output, numOutput, …) does to the pending count,
        with an input at least `numInput` long. */
    void advance (int numInput, int numOutput) noexcept;

    /** Input samples pending in the converter, as `getPendingCount` gives them. */
    int getPendingCount() const noexcept { return pending; }

private:
    int consumedOver (int numOutput) noexcept;

    double ratio = 1.0;
    double phase = 0.0;
    int capacity = 0;
    int pending = 0;
    // The ratio in units of 2^-53 when that is an even whole number (the device rates of 48
    // kHz and others): the converter's sums of phase and ratio are then exact, and a block's
    // outputs are counted in one step. 0 when not.
    std::uint64_t exactStep = 0;
};
} // namespace tulo
