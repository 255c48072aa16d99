#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** Plain truncation of a sample to a bit depth below 16: clipped to −1..1 (NaN gives 0),
    rounded to 16 bits (ties to even), the low (16 − bits) bits cleared in two's complement
    (so negative values move down), and scaled back. At 16 bits it only rounds; callers skip
    it at 16 bits and more. Any thread. */
inline float truncateToBitDepth (float x, int bitDepth) noexcept
{
    if (! (x == x))
        x = 0.0f;
    x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);

    auto value = juce::roundToInt (x * 32768.0f); // halves to even
    value = value < -32768 ? -32768 : (value > 32767 ? 32767 : value);

    const auto dropped = 16 - (bitDepth < 1 ? 1 : (bitDepth > 16 ? 16 : bitDepth));
    value &= ~((1 << dropped) - 1);
    return static_cast<float> (value) * (1.0f / 32768.0f);
}
} // namespace tulo
