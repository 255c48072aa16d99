#pragma once

#include <cstring>

namespace tulo::simd
{
/** Four floats in one register, through the compiler's portable vector extension. The
    arithmetic per lane is exactly the scalar arithmetic, so a vectorised loop gives the same
    bits as its plain form. */
typedef float Float4 __attribute__ ((vector_size (16)));
typedef int Lanes4 __attribute__ ((vector_size (16)));

inline Float4 load (const float* source) noexcept
{
    Float4 v;
    std::memcpy (&v, source, sizeof (v));
    return v;
}

inline void store (float* destination, Float4 v) noexcept { std::memcpy (destination, &v, sizeof (v)); }

/** Eight floats: on a processor without AVX the compiler runs each operation as two halves,
    lane for lane the same arithmetic. */
typedef float Float8 __attribute__ ((vector_size (32)));

// The baseline passes eight-float values to a call otherwise than AVX does, so a helper that
// takes or gives one is always inlined, even unoptimised: no such value ever crosses a call
// between a function built for one and a function built for the other. GCC's note about the
// two conventions is then moot.
#define TULO_SIMD_INLINE __attribute__ ((always_inline)) inline
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

template <typename V>
constexpr int lanesOf = static_cast<int> (sizeof (V) / sizeof (float));

template <typename V>
TULO_SIMD_INLINE V loadAs (const float* source) noexcept
{
    V v;
    std::memcpy (&v, source, sizeof (v));
    return v;
}

template <typename V>
TULO_SIMD_INLINE void storeFrom (float* destination, V v) noexcept
{
    std::memcpy (destination, &v, sizeof (v));
}

/** Every lane x, bit for bit (a −0 stays −0, as it would not through x + 0). */
template <typename V>
TULO_SIMD_INLINE V broadcast (float x) noexcept
{
    V v {}; // every lane is written below; the zeroing keeps GCC's uninitialised check quiet at -O1
    for (int lane = 0; lane < lanesOf<V>; ++lane)
        v[lane] = x;
    return v;
}

#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Clang spells the shuffle its own way; GCC keeps its own builtin, so its code stays as it was.
#if defined(__clang__)
inline Float4 reversed (Float4 v) noexcept
{
    return __builtin_shufflevector (v, v, 3, 2, 1, 0);
}

/** destination[2i] = re[i], destination[2i + 1] = im[i]. */
inline void storeInterleaved (float* destination, Float4 re, Float4 im) noexcept
{
    store (destination, __builtin_shufflevector (re, im, 0, 4, 1, 5));
    store (destination + 4, __builtin_shufflevector (re, im, 2, 6, 3, 7));
}

/** The even and odd floats of eight: re[i] = source[2i], im[i] = source[2i + 1]. */
inline void loadDeinterleaved (const float* source, Float4& re, Float4& im) noexcept
{
    const auto a = load (source);
    const auto b = load (source + 4);
    re = __builtin_shufflevector (a, b, 0, 2, 4, 6);
    im = __builtin_shufflevector (a, b, 1, 3, 5, 7);
}

/** destination[4i + k] = rows[k][i]: a 4 × 4 transpose on the way out. */
inline void storeTransposed (float* destination, Float4 r0, Float4 r1, Float4 r2, Float4 r3) noexcept
{
    const auto t0 = __builtin_shufflevector (r0, r1, 0, 4, 1, 5);
    const auto t1 = __builtin_shufflevector (r0, r1, 2, 6, 3, 7);
    const auto t2 = __builtin_shufflevector (r2, r3, 0, 4, 1, 5);
    const auto t3 = __builtin_shufflevector (r2, r3, 2, 6, 3, 7);
    store (destination, __builtin_shufflevector (t0, t2, 0, 1, 4, 5));
    store (destination + 4, __builtin_shufflevector (t0, t2, 2, 3, 6, 7));
    store (destination + 8, __builtin_shufflevector (t1, t3, 0, 1, 4, 5));
    store (destination + 12, __builtin_shufflevector (t1, t3, 2, 3, 6, 7));
}

/** destination[i·apart + k] = rows[k][i]: the transpose with its four rows stored apart. */
inline void storeTransposedApart (float* destination, int apart, Float4 r0, Float4 r1, Float4 r2, Float4 r3) noexcept
{
    const auto t0 = __builtin_shufflevector (r0, r1, 0, 4, 1, 5);
    const auto t1 = __builtin_shufflevector (r0, r1, 2, 6, 3, 7);
    const auto t2 = __builtin_shufflevector (r2, r3, 0, 4, 1, 5);
    const auto t3 = __builtin_shufflevector (r2, r3, 2, 6, 3, 7);
    store (destination, __builtin_shufflevector (t0, t2, 0, 1, 4, 5));
    store (destination + apart, __builtin_shufflevector (t0, t2, 2, 3, 6, 7));
    store (destination + 2 * apart, __builtin_shufflevector (t1, t3, 0, 1, 4, 5));
    store (destination + 3 * apart, __builtin_shufflevector (t1, t3, 2, 3, 6, 7));
}
#else
inline Float4 reversed (Float4 v) noexcept
{
    return __builtin_shuffle (v, Lanes4 { 3, 2, 1, 0 });
}

/** destination[2i] = re[i], destination[2i + 1] = im[i]. */
inline void storeInterleaved (float* destination, Float4 re, Float4 im) noexcept
{
    store (destination, __builtin_shuffle (re, im, Lanes4 { 0, 4, 1, 5 }));
    store (destination + 4, __builtin_shuffle (re, im, Lanes4 { 2, 6, 3, 7 }));
}

/** The even and odd floats of eight: re[i] = source[2i], im[i] = source[2i + 1]. */
inline void loadDeinterleaved (const float* source, Float4& re, Float4& im) noexcept
{
    const auto a = load (source);
    const auto b = load (source + 4);
    re = __builtin_shuffle (a, b, Lanes4 { 0, 2, 4, 6 });
    im = __builtin_shuffle (a, b, Lanes4 { 1, 3, 5, 7 });
}

/** destination[4i + k] = rows[k][i]: a 4 × 4 transpose on the way out. */
inline void storeTransposed (float* destination, Float4 r0, Float4 r1, Float4 r2, Float4 r3) noexcept
{
    const auto t0 = __builtin_shuffle (r0, r1, Lanes4 { 0, 4, 1, 5 });
    const auto t1 = __builtin_shuffle (r0, r1, Lanes4 { 2, 6, 3, 7 });
    const auto t2 = __builtin_shuffle (r2, r3, Lanes4 { 0, 4, 1, 5 });
    const auto t3 = __builtin_shuffle (r2, r3, Lanes4 { 2, 6, 3, 7 });
    store (destination, __builtin_shuffle (t0, t2, Lanes4 { 0, 1, 4, 5 }));
    store (destination + 4, __builtin_shuffle (t0, t2, Lanes4 { 2, 3, 6, 7 }));
    store (destination + 8, __builtin_shuffle (t1, t3, Lanes4 { 0, 1, 4, 5 }));
    store (destination + 12, __builtin_shuffle (t1, t3, Lanes4 { 2, 3, 6, 7 }));
}

/** destination[i·apart + k] = rows[k][i]: the transpose with its four rows stored apart. */
inline void storeTransposedApart (float* destination, int apart, Float4 r0, Float4 r1, Float4 r2, Float4 r3) noexcept
{
    const auto t0 = __builtin_shuffle (r0, r1, Lanes4 { 0, 4, 1, 5 });
    const auto t1 = __builtin_shuffle (r0, r1, Lanes4 { 2, 6, 3, 7 });
    const auto t2 = __builtin_shuffle (r2, r3, Lanes4 { 0, 4, 1, 5 });
    const auto t3 = __builtin_shuffle (r2, r3, Lanes4 { 2, 6, 3, 7 });
    store (destination, __builtin_shuffle (t0, t2, Lanes4 { 0, 1, 4, 5 }));
    store (destination + apart, __builtin_shuffle (t0, t2, Lanes4 { 2, 3, 6, 7 }));
    store (destination + 2 * apart, __builtin_shuffle (t1, t3, Lanes4 { 0, 1, 4, 5 }));
    store (destination + 3 * apart, __builtin_shuffle (t1, t3, Lanes4 { 2, 3, 6, 7 }));
}
#endif
} // namespace tulo::simd
