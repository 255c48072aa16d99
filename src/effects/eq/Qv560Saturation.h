#pragma once

#include <cstddef>

namespace tulo
{
/** The QV560's soft clipping at the oversampled rate, in place: clamp to ±8, scale by 1.3, add
    an even-order term 0.18 w² e^(−|w|) that bends moderate levels asymmetrically and fades out
    for large ones, tanh, and back to unity gain. Written so that it vectorises; within float
    rounding of the same formula through libm. NaN stays NaN. */
void qv560Saturate (float* samples, std::size_t numSamples) noexcept;
} // namespace tulo
