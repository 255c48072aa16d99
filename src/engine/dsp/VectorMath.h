#pragma once

#include <bit>
#include <cstdint>

/* exp and log for loops that the compiler should vectorise: the Cephes single-precision
   polynomials (about 1 ulp from the exact value), written without branches or float selects
   (integer masks instead) where libm's calls would keep a loop scalar. */
// Always inlined: the loops that use them may be compiled for another processor
// (TargetClones.h), where GCC would otherwise keep them as calls.
#if defined(__GNUC__)
#define TULO_VECTOR_INLINE [[gnu::always_inline]] inline
#else
#define TULO_VECTOR_INLINE inline
#endif

namespace tulo::vectorMath
{
/** All ones where `condition` holds, else zero: for `select`. */
TULO_VECTOR_INLINE std::uint32_t mask (bool condition) noexcept
{
    return 0u - static_cast<std::uint32_t> (condition);
}

/** `whereSet` where the mask is all ones, else `otherwise`, bit for bit. */
TULO_VECTOR_INLINE float select (std::uint32_t m, float whereSet, float otherwise) noexcept
{
    return std::bit_cast<float> ((std::bit_cast<std::uint32_t> (whereSet) & m) | (std::bit_cast<std::uint32_t> (otherwise) & ~m));
}

/** e^x for −87 < x < 88. */
TULO_VECTOR_INLINE float exp (float x) noexcept
{
    // Round x / ln 2 to the nearest integer by adding and taking away 1.5 × 2^23.
    constexpr auto shifter = 12582912.0f;
    const auto n = (x * 1.44269504088896341f + shifter) - shifter;
    // x − n ln 2 in two steps, so that the reduced argument keeps its low bits.
    auto f = x - n * 0.693359375f;
    f = f + n * 2.12194440e-4f;

    auto p = 1.9875691500e-4f;
    p = p * f + 1.3981999507e-3f;
    p = p * f + 8.3334519073e-3f;
    p = p * f + 4.1665795894e-2f;
    p = p * f + 1.6666665459e-1f;
    p = p * f + 5.0000001201e-1f;
    const auto y = p * f * f + f + 1.0f;

    const auto scale = std::bit_cast<float> (static_cast<std::uint32_t> (static_cast<int> (n) + 127) << 23);
    return y * scale;
}

/** The natural logarithm of a positive, finite, normal x. */
TULO_VECTOR_INLINE float log (float x) noexcept
{
    const auto bits = std::bit_cast<std::uint32_t> (x);
    const auto mantissa = bits & 0x007fffffu;
    // Mantissa taken into [√½, √2), so that the polynomial runs around 1.
    // Below √½ × 2; compared as signed integers (one instruction where unsigned takes two).
    const auto small = static_cast<std::uint32_t> (static_cast<std::int32_t> (mantissa) < 0x003504f3);
    const auto e = static_cast<float> (static_cast<int> (bits >> 23) - 126 - static_cast<int> (small));
    const auto m = std::bit_cast<float> (mantissa | (0x3f000000u + (small << 23)));
    const auto z = m - 1.0f;

    const auto z2 = z * z;
    auto p = 7.0376836292e-2f;
    p = p * z - 1.1514610310e-1f;
    p = p * z + 1.1676998740e-1f;
    p = p * z - 1.2420140846e-1f;
    p = p * z + 1.4249322787e-1f;
    p = p * z - 1.6668057665e-1f;
    p = p * z + 2.0000714765e-1f;
    p = p * z - 2.4999993993e-1f;
    p = p * z + 3.3333331174e-1f;
    auto y = p * z * z2;
    y = y + e * -2.12194440e-4f;
    y = y - 0.5f * z2;
    return z + y + e * 0.693359375f;
}
} // namespace tulo::vectorMath
