#pragma once

namespace tulo
{
/** JUCE's 200-point windowed-sinc kernel (its WindowedSincInterpolator) laid out as a
    polyphase filter: for each output sample the 200 tap weights come from two precomputed
    rows of 100 (the taps before and after the output's position), so one set of weights
    serves every channel and each channel's sum is a plain dot product over its 200 most recent
    input samples. The weights are worked out with the same float operations as JUCE's, so the
    output differs from it only by the order of the additions. */
namespace polyphaseSinc
{
    inline constexpr int taps = 200;
    inline constexpr float latency = 100.0f; // input samples, as JUCE's interpolator reports

    /** Builds the rows once per process; the first caller pays for it, so call it from
        `prepare` rather than leave it to the audio thread. Any thread. */
    void prepareRows() noexcept;

    /** Writes the 200 weights, oldest tap first, for an output `offset` (JUCE's sub-sample
        position, 0 ≤ offset ≤ 1) past the newest pushed input sample. Any thread. */
    void weightsAt (float offset, float* weights) noexcept;

    /** One channel through a stretch of outputs: output k is the dot product of the weights
        row k with the 200 samples of `line` from `starts[k]` on. */
    void replay (const float* line, const int* starts, const float* weights, float* out, int numOutput) noexcept;
} // namespace polyphaseSinc
} // namespace tulo
