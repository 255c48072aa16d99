#include "engine/dsp/LevelConversions.h"

#include "engine/dsp/TargetClones.h"
#include "engine/dsp/VectorMath.h"

#include <bit>
#include <cstdint>

namespace tulo::levelConversions
{
using vectorMath::mask;
using vectorMath::select;

TULO_TARGET_CLONES void meanSquaresToDecibels (float* levels, int count) noexcept
{
    constexpr auto infinity = 0x7f800000u;
    for (int i = 0; i < count; ++i)
    {
        const auto power = levels[i];
        const auto bits = std::bit_cast<std::uint32_t> (power);
        // Positive floats order as their bits do; negative ones and NaN fall outside.
        const auto usable = mask (bits > std::bit_cast<std::uint32_t> (1.0e-12f) && bits < infinity);
        const auto decibels = vectorMath::log (select (usable, power, 1.0f)) * 4.34294481903251828f; // 10 / ln 10
        const auto floored = select (mask (decibels < -120.0f), -120.0f, decibels);
        levels[i] = select (usable, floored, select (mask (bits == infinity), power, -120.0f));
    }
}

TULO_TARGET_CLONES void decibelsToGains (float* levels, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto totalDb = levels[i];
        // Kept inside the polynomial's range: past it the nearest end, NaN (after an
        // overflowing input) the bottom end, which is silence.
        auto exponent = totalDb * 0.11512925465f;
        exponent = select (mask (exponent > -80.0f), exponent, -80.0f);
        exponent = select (mask (exponent < 80.0f), exponent, 80.0f);
        levels[i] = select (mask (totalDb <= -100.0f), 0.0f, vectorMath::exp (exponent));
    }
}
} // namespace tulo::levelConversions
