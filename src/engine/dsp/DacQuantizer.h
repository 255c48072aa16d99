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

/** `quantizeWithDacError` on each of `n` samples in place, four at a time where the processor
    can, with the same result bit for bit. Any thread; allocates nothing. */
inline void quantizeBlockWithDacError (const DacErrorTable& table, float* samples, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // Clipping after the scaling instead of before gives the same codes: the scaling by 2^15
    // is exact, and anything from 32767 up (after rounding, from 32768) is cut to code 2047.
    const auto lowest = _mm_set1_ps (-32768.0f);
    const auto highest = _mm_set1_ps (32767.0f);
    const auto scale = _mm_set1_ps (32768.0f);
    const auto offset = _mm_set1_epi32 (2048);
    const auto step = _mm_set1_ps (1.0f / 2048.0f);
    for (; i + 4 <= n; i += 4)
    {
        auto x = _mm_loadu_ps (samples + i);
        x = _mm_and_ps (x, _mm_cmpeq_ps (x, x)); // NaN gives 0
        x = _mm_min_ps (_mm_max_ps (_mm_mul_ps (x, scale), lowest), highest);
        const auto code = _mm_srai_epi32 (_mm_cvtps_epi32 (x), 4);

        alignas (16) std::int32_t index[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), _mm_add_epi32 (code, offset));
        const auto error = _mm_setr_ps (table[static_cast<size_t> (index[0])], table[static_cast<size_t> (index[1])],
                                        table[static_cast<size_t> (index[2])], table[static_cast<size_t> (index[3])]);
        _mm_storeu_ps (samples + i, _mm_mul_ps (_mm_add_ps (_mm_cvtepi32_ps (code), error), step));
    }
#endif
    for (; i < n; ++i)
        samples[i] = quantizeWithDacError (table, samples[i]);
}
} // namespace tulo
