#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tulo
{
/** The integral non-linearity of a 12-bit converter: one entry per code (index code + 2048),
    each the code's deviation from the ideal line in 12-bit steps. */
using DacErrorTable = std::array<float, 4096>;

/** One sample through a 12-bit converter with the given non-linearity: clipped to −1..1
    (NaN gives 0), rounded to 16 bits (ties to even), cut to its 12-bit code, and returned as
    (code + error) / 2048. Any thread; allocates nothing. */
inline float quantizeWithDacError (const DacErrorTable& table, float x) noexcept
{
    if (! (x == x))
        x = 0.0f;
    x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);

    // Rounded as roundToInt rounds, halves to even (the default rounding mode), but by the
    // processor's own conversion rather than through a double in memory; the arithmetic shift
    // floors to the code.
#if defined(__SSE2__)
    auto code = _mm_cvtss_si32 (_mm_set_ss (x * 32768.0f)) >> 4;
#else
    auto code = juce::roundToInt (x * 32768.0f) >> 4;
#endif
    code = code < -2048 ? -2048 : (code > 2047 ? 2047 : code);
    return (static_cast<float> (code) + table[static_cast<size_t> (code + 2048)]) * (1.0f / 2048.0f);
}

/** `quantizeWithDacError` on each of `n` samples in place, eight at a time, with the same
    result bit for bit. Any thread; allocates nothing. */
void quantizeBlockWithDacError (const DacErrorTable& table, float* samples, int n) noexcept;
} // namespace tulo
