#pragma once

namespace tulo
{
/** The windowed-sinc converter's kernel: a 128-tap Kaiser-windowed sinc at the input rate,
    flat to 0.42 of the input rate and some 149 dB down from its Nyquist frequency on (at
    26,040 Hz: flat to 11 kHz, images above 13,020 Hz removed). It sits 100 input samples
    behind the newest one, where the 200-point sinc it replaced had its centre, so the
    converter's delay is unchanged.

    The weights for a sub-sample position come from a polyphase table: 64 phases per input
    sample, each holding a cubic in the fraction between two phases for every tap, so one
    set of weights serves every channel and each channel's sum is a plain dot product. */
namespace polyphaseSinc
{
    inline constexpr int history = 200; // input samples a channel keeps, oldest first
    inline constexpr int taps = 128;
    inline constexpr int firstTap = 36; // the kernel's first tap within the history
    inline constexpr float latency = 100.0f; // input samples
    inline constexpr double cutoff = 0.459; // of the input rate: the kernel's half-gain point
    inline constexpr double beta = 15.5; // the Kaiser window's shape
    inline constexpr int phases = 64;

    /** The kernel itself, worked out in double: t is in input samples from its centre. The
        table is built from it; tests measure against it. Any thread. */
    double kernel (double t) noexcept;

    /** Builds the table once per process; the first caller pays for it (it allocates), so
        call it from `prepare` rather than leave it to the audio thread. Any thread. */
    void prepareTable();

    /** Writes the 128 weights, oldest tap first, for an output `offset` (0 ≤ offset < 1)
        input samples past the newest pushed input sample, the position JUCE's interpolators
        keep. Any thread, once the table is built. */
    void weightsAt (float offset, float* weights) noexcept;

    /** One channel through a stretch of outputs: output k is the dot product of the weights
        row k with the 128 samples of `line` from `starts[k]` + `firstTap` on. */
    void replay (const float* line, const int* starts, const float* weights, float* out, int numOutput) noexcept;
} // namespace polyphaseSinc
} // namespace tulo
