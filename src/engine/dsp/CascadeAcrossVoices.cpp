#include "engine/dsp/CascadeAcrossVoices.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TULO_CASCADE_LANES 1
#else
#define TULO_CASCADE_LANES 0
#endif

namespace tulo::cascadeAcrossVoices
{
#if TULO_CASCADE_LANES
namespace
{
// Compiled for AVX function by function (no pragma over a region, so nothing inline from a
// header is ever built for AVX and merged with the baseline's copy); chosen at run time.
#define TULO_AVX_LANES __attribute__ ((target ("avx")))
#define TULO_AVX_LANES_INLINE __attribute__ ((target ("avx"), always_inline)) inline

    /** The eight sections as `BiquadPair` keeps four: coefficients and memory lane by lane. */
    struct Lanes
    {
        __m256 b0, b1, b2, a1, a2, x1, x2, y1, y2;
    };

    TULO_AVX_LANES_INLINE void loadLanes (Lanes& s, const Voice& first, const Voice& second) noexcept
    {
        Biquad::Values v[8];
        for (int i = 0; i < 4; ++i)
        {
            v[i] = first.sections[i]->getValues();
            v[4 + i] = second.sections[i]->getValues();
        }
#define TULO_GATHER_LANES(field) _mm256_setr_ps (v[0].field, v[1].field, v[2].field, v[3].field, v[4].field, v[5].field, v[6].field, v[7].field)
        s.b0 = TULO_GATHER_LANES (b0);
        s.b1 = TULO_GATHER_LANES (b1);
        s.b2 = TULO_GATHER_LANES (b2);
        s.a1 = TULO_GATHER_LANES (a1);
        s.a2 = TULO_GATHER_LANES (a2);
        s.x1 = TULO_GATHER_LANES (x1);
        s.x2 = TULO_GATHER_LANES (x2);
        s.y1 = TULO_GATHER_LANES (y1);
        s.y2 = TULO_GATHER_LANES (y2);
#undef TULO_GATHER_LANES
    }

    TULO_AVX_LANES_INLINE void storeLanes (const Lanes& s, const Voice& first, const Voice& second) noexcept
    {
        alignas (32) float m[4][8];
        _mm256_store_ps (m[0], s.x1);
        _mm256_store_ps (m[1], s.x2);
        _mm256_store_ps (m[2], s.y1);
        _mm256_store_ps (m[3], s.y2);
        for (int i = 0; i < 4; ++i)
        {
            first.sections[i]->setMemory (m[0][i], m[1][i], m[2][i], m[3][i]);
            second.sections[i]->setMemory (m[0][4 + i], m[1][4 + i], m[2][4 + i], m[3][4 + i]);
        }
    }

    TULO_AVX_LANES_INLINE __m256 guard (Lanes& s, __m256 y) noexcept
    {
        // As BiquadPair's: y − y is 0 only where y is finite.
        const auto finite = _mm256_cmp_ps (_mm256_sub_ps (y, y), _mm256_setzero_ps(), _CMP_EQ_OQ);
        if (_mm256_movemask_ps (finite) != 0xff)
        {
            s.x1 = _mm256_and_ps (s.x1, finite);
            s.x2 = _mm256_and_ps (s.x2, finite);
            s.y1 = _mm256_and_ps (s.y1, finite);
            s.y2 = _mm256_and_ps (s.y2, finite);
            return _mm256_and_ps (y, finite);
        }
        return y;
    }

    template <bool negatedFeedback>
    TULO_AVX_LANES_INLINE __m256 sum (const Lanes& s, __m256 x, __m256 latestX, __m256 olderX, __m256 latestY, __m256 olderY) noexcept
    {
        const auto inputs = _mm256_add_ps (_mm256_mul_ps (s.b1, latestX), _mm256_mul_ps (s.b2, olderX));
        if constexpr (negatedFeedback)
            return _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (s.b0, x), _mm256_add_ps (inputs, _mm256_mul_ps (s.a2, olderY))),
                                  _mm256_mul_ps (s.a1, latestY));
        else
            return _mm256_sub_ps (_mm256_add_ps (_mm256_mul_ps (s.b0, x), _mm256_sub_ps (inputs, _mm256_mul_ps (s.a2, olderY))),
                                  _mm256_mul_ps (s.a1, latestY));
    }

    /** One step that moves the memory along, as `BiquadPair::processDirect`. */
    template <bool negatedFeedback>
    TULO_AVX_LANES_INLINE __m256 stepShifting (Lanes& s, __m256 x) noexcept
    {
        const auto y = sum<negatedFeedback> (s, x, s.x1, s.x2, s.y1, s.y2);
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return guard (s, y);
    }

    /** As `BiquadPair::processInPlace`. */
    template <bool negatedFeedback, bool swapped>
    TULO_AVX_LANES_INLINE __m256 stepInPlace (Lanes& s, __m256 x) noexcept
    {
        auto& latestX = swapped ? s.x2 : s.x1;
        auto& olderX = swapped ? s.x1 : s.x2;
        auto& latestY = swapped ? s.y2 : s.y1;
        auto& olderY = swapped ? s.y1 : s.y2;
        const auto y = sum<negatedFeedback> (s, x, latestX, olderX, latestY, olderY);
        olderX = x;
        olderY = y;
        return guard (s, y);
    }

    /** Each voice's left and right at `i` in lanes 0 and 1 of its half, beside the first
        sections' outputs of two steps before in lanes 2 and 3 (`_mm_movelh_ps` in each half). */
    TULO_AVX_LANES_INLINE __m256 input (const Voice& first, const Voice& second, int i, __m256 beforeLast) noexcept
    {
        // The right sample goes straight from memory into lane 1 (insertps).
        const auto low = _mm_insert_ps (_mm_load_ss (first.left + i), _mm_load_ss (first.right + i), 0x10);
        const auto high = _mm_insert_ps (_mm_load_ss (second.left + i), _mm_load_ss (second.right + i), 0x10);
        return _mm256_shuffle_ps (_mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1), beforeLast, 0x44);
    }

    /** The second sections' outputs times the gain, at `i` of each voice. */
    TULO_AVX_LANES_INLINE void output (__m256 y, __m256 gain, const Voice& first, const Voice& second, int i) noexcept
    {
        // Lanes 2 and 3 of each half go straight to memory (extractps), without a shuffle.
        const auto out = _mm256_mul_ps (y, gain);
        const auto low = _mm256_castps256_ps128 (out), high = _mm256_extractf128_ps (out, 1);
        const auto put = [] (float* destination, int bits) noexcept
        { std::memcpy (destination, &bits, sizeof bits); };
        put (first.left + i, _mm_extract_ps (low, 2));
        put (first.right + i, _mm_extract_ps (low, 3));
        put (second.left + i, _mm_extract_ps (high, 2));
        put (second.right + i, _mm_extract_ps (high, 3));
    }

    /** `kept` where the mask is set, else `moved`. */
    TULO_AVX_LANES_INLINE __m256 keep (__m256 mask, __m256 kept, __m256 moved) noexcept
    {
        return _mm256_or_ps (_mm256_and_ps (mask, kept), _mm256_andnot_ps (mask, moved));
    }

    /** A step of `runCascade`'s first two or last two, where one section of each channel
        idles and keeps its memory. */
    template <bool negatedFeedback>
    TULO_AVX_LANES_INLINE void partialStep (Lanes& s, const Voice& first, const Voice& second, int i, int n, __m256 gain,
                                            __m256& last, __m256& beforeLast) noexcept
    {
        const auto firstOn = i < n, secondOn = i >= 2;
        const auto firstLanes = _mm256_castsi256_ps (_mm256_setr_epi32 (-1, -1, 0, 0, -1, -1, 0, 0));
        const auto secondLanes = _mm256_castsi256_ps (_mm256_setr_epi32 (0, 0, -1, -1, 0, 0, -1, -1));
        const auto in = firstOn ? input (first, second, i, beforeLast) : _mm256_shuffle_ps (_mm256_setzero_ps(), beforeLast, 0x44);
        const auto kept = _mm256_or_ps (firstOn ? _mm256_setzero_ps() : firstLanes, secondOn ? _mm256_setzero_ps() : secondLanes);
        const auto before = s;
        const auto y = stepShifting<negatedFeedback> (s, in);
        s.x1 = keep (kept, before.x1, s.x1);
        s.x2 = keep (kept, before.x2, s.x2);
        s.y1 = keep (kept, before.y1, s.y1);
        s.y2 = keep (kept, before.y2, s.y2);
        if (secondOn)
            output (y, gain, first, second, i - 2);
        beforeLast = last;
        last = y;
    }

    /** `runCascade` on both voices at once, step for step. */
    template <bool negatedFeedback>
    TULO_AVX_LANES void runLanes (const Voice& firstVoice, const Voice& secondVoice, int n, float gainValue) noexcept
    {
        // Copies, so that no store of a sample can alias the pointers and have them read again.
        const auto first = firstVoice, second = secondVoice;
        Lanes s;
        loadLanes (s, first, second);
        const auto gain = _mm256_set1_ps (gainValue);
        auto last = _mm256_setzero_ps(), beforeLast = _mm256_setzero_ps();

        int i = 0;
        for (; i < (n < 2 ? n : 2); ++i)
            partialStep<negatedFeedback> (s, first, second, i, n, gain, last, beforeLast);
        for (; i + 2 <= n; i += 2)
        {
            const auto y = stepInPlace<negatedFeedback, false> (s, input (first, second, i, beforeLast));
            output (y, gain, first, second, i - 2);
            const auto next = stepInPlace<negatedFeedback, true> (s, input (first, second, i + 1, last));
            output (next, gain, first, second, i - 1);
            beforeLast = y;
            last = next;
        }
        for (; i < n; ++i)
        {
            const auto y = stepShifting<negatedFeedback> (s, input (first, second, i, beforeLast));
            output (y, gain, first, second, i - 2);
            beforeLast = last;
            last = y;
        }
        for (; i < n + 2; ++i)
            partialStep<negatedFeedback> (s, first, second, i, n, gain, last, beforeLast);
        storeLanes (s, first, second);
    }
} // namespace

bool available() noexcept
{
    static const bool hasAvx = __builtin_cpu_supports ("avx");
    return hasAvx;
}

void run (bool negatedFeedback, const Voice& first, const Voice& second, int n, float gain) noexcept
{
    if (n <= 0)
        return;
    if (negatedFeedback)
        runLanes<true> (first, second, n, gain);
    else
        runLanes<false> (first, second, n, gain);
}
#else
bool available() noexcept
{
    return false;
}

void run (bool, const Voice&, const Voice&, int, float) noexcept
{
}
#endif
} // namespace tulo::cascadeAcrossVoices
