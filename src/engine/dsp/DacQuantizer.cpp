#include "engine/dsp/DacQuantizer.h"

#include "engine/dsp/TargetClones.h"

#include <cstring>

namespace tulo
{
#if defined(__GNUC__)
namespace
{
    using Floats = float __attribute__ ((vector_size (32)));
    using Ints = std::int32_t __attribute__ ((vector_size (32)));
} // namespace

// Eight lanes as one value: two SSE registers in the baseline version, one AVX register in
// the AVX2 one. The steps are `quantizeWithDacError`'s: clipping after the scaling by 2^15
// gives the same codes (the scaling is exact, and anything from 32767 up, after rounding
// from 32768, is cut to code 2047), and adding and taking away 1.5 · 2^23 rounds a value of
// at most 2^15 to an integer by the current rounding mode, as the processor's conversion
// does. The table is read lane by lane.
TULO_TARGET_CLONES void quantizeBlockWithDacError (const DacErrorTable& table, float* samples, int n) noexcept
{
    constexpr auto rounder = 12582912.0f;
    const auto* errors = table.data() + 2048;
    const auto eight = [errors] (float* at) noexcept
    {
        Floats x;
        std::memcpy (&x, at, sizeof (x));
        x = reinterpret_cast<Floats> (reinterpret_cast<Ints> (x) & (x == x)) * 32768.0f; // NaN gives 0
        x = x < -32768.0f ? -32768.0f : x;
        x = x > 32767.0f ? 32767.0f : x;
        const auto rounded = (x + rounder) - rounder;
        const auto code = __builtin_convertvector(rounded, Ints) >> 4;
        const Floats error { errors[code[0]], errors[code[1]], errors[code[2]], errors[code[3]],
                             errors[code[4]], errors[code[5]], errors[code[6]], errors[code[7]] };
        const auto out = (__builtin_convertvector(code, Floats) + error) * (1.0f / 2048.0f);
        std::memcpy (at, &out, sizeof (out));
    };
    int i = 0;
    for (; i + 8 <= n; i += 8)
        eight (samples + i);
    // The last few as one more group, padded with silence, rather than one at a time: a
    // converted sample converted again would change, so the group cannot overlap the ones before.
    if (i < n)
    {
        float last[8] {};
        std::memcpy (last, samples + i, sizeof (float) * (size_t) (n - i));
        eight (last);
        std::memcpy (samples + i, last, sizeof (float) * (size_t) (n - i));
    }
}
#else
void quantizeBlockWithDacError (const DacErrorTable& table, float* samples, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        samples[i] = quantizeWithDacError (table, samples[i]);
}
#endif
} // namespace tulo
