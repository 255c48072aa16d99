#include "effects/EffectMath.h"

#include "engine/dsp/TargetClones.h"
#include "engine/dsp/VectorMath.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && ! defined(__clang__)
// The vectors never cross a call between the versions of a cloned loop.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace tulo::effectMath
{
TULO_TARGET_CLONES void keepFinite (float* samples, int count) noexcept
{
    // A magnitude beyond 1e30 (NaN and the infinities included) becomes +0, as `finiteOrZero`
    // makes it; the magnitude's bits order as the magnitudes do, NaN above them all.
    constexpr auto largest = std::bit_cast<std::uint32_t> (1.0e30f);
    constexpr int width = 8;
    if (count < width)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto bits = std::bit_cast<std::uint32_t> (samples[i]);
            samples[i] = std::bit_cast<float> (bits & vectorMath::mask ((bits & 0x7fffffffu) <= largest));
        }
        return;
    }

    // Groups of eight, the last eight samples as one more group where the groups leave some
    // over (rather than a loop one sample at a time): a sample kept is kept again and a zero
    // stays zero, so a sample seen twice comes out the same.
    typedef std::uint32_t Group __attribute__ ((vector_size (32)));
    const auto keep = [samples] (int start) noexcept
    {
        Group bits;
        std::memcpy (&bits, samples + start, sizeof bits);
        bits &= (Group) ((bits & 0x7fffffffu) <= largest);
        std::memcpy (samples + start, &bits, sizeof bits);
    };
    int start = 0;
    for (; start + width <= count; start += width)
        keep (start);
    if (start < count)
        keep (count - width);
}
} // namespace tulo::effectMath
