#pragma once

#include <array>

namespace tulo::test
{
/** The windowed-sinc converter's kernel run the plain way, one channel and one output sample
    at a time: the weights are worked out from the kernel's formula in double at every output,
    with no table, and the timing is that of JUCE's interpolators (push input while the
    position has reached the next sample, silence once the input runs out). */
class PlainWindowedSinc
{
public:
    void reset() noexcept;

    /** Writes `numOutput` samples and returns how many of the `available` inputs it used. */
    int process (double ratio, const float* input, float* output, int numOutput, int available) noexcept;

private:
    std::array<float, 200> history {}; // oldest first
    double position = 1.0;
};
} // namespace tulo::test
